/*
 * Exercises LabelListWindow through its buttons and grid model, as a user would, against each
 * backend. SetUp seeds goods A and B in category 01 and points the GG_DJ row 'TXM' at a small
 * template written into a temporary program folder. It then opens a barcode-list window under
 * "001". RecordingPrintOutput keeps the print jobs, so tests read the printed page texts. Printing
 * saves first and reads the print-format row once per window.
 */
#include "db/recordset_model.h"
#include "reports/label_list_window.h"
#include "support/backend_fixture.h"
#include "support/recording_print_output.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

class LabelListWindowTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* bm : {"A", "B"})
            db().execute("INSERT INTO BM_SP (BM, MC, JP, LB, TXM) VALUES (?, ?, ?, '01', ?)",
                         {bm, QStringLiteral("商品") + bm, QStringLiteral("q") + bm, QStringLiteral("69") + bm});
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '饮料')");
        db().execute("UPDATE GG_DJ SET DZ = 'codes.frf' WHERE DM = 'TXM'");
        QDir(folder.path()).mkpath("PrintFormat");
        // The template prints the SPBM of each BM_TXM row, so the printed texts list one code per
        // copy.
        writeTemplate("codes.frf", "[data height=5 dataset=BM_TXM]\ntext x=0 y=0 w=40 h=4 text=\"[BM_TXM.SPBM]\"\n");
        window = std::make_unique<LabelListWindow>(nullptr, barcodeListKind(), db(), "001");
    }
    void TearDown() override
    {
        // The window, built on db(), is destroyed before the base teardown runs.
        window.reset();
        BackendTest::TearDown();
    }
    void writeTemplate(const char* name, const QByteArray& text)
    {
        QFile f(folder.file(QStringLiteral("PrintFormat/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Types into a cell through the grid's model, as the editor does.
    bool type(int row, const char* field, const QString& text)
    {
        db::RecordSetModel* m = window->grid()->recordSetModel();
        const bool stored = m->setData(m->index(row, window->list().lines().columnIndex(QString(field))), text);
        // Lets events queued by the edit run before the test reads the lines.
        QCoreApplication::processEvents();
        return stored;
    }
    QPushButton* button(const char* name) { return window->findChild<QPushButton*>(name); }
    QStringList printedCodes()
    {
        QStringList out;
        if (const PrintedJob* job = output.last())
            for (int p = 0; p < int(job->report.pages.size()); ++p)
                out += job->report.texts(p);
        return out;
    }

    TempProgramFolder folder;
    RecordingPrintOutput output;
    std::unique_ptr<LabelListWindow> window;
};

TEST_P(LabelListWindowTest, TypedCodesFillLinesAndTypedBarcodeReachesGoods)
{
    button("btGenerate")->click();  // no stock rows: nothing
    EXPECT_EQ(window->list().lines().rowCount(), 0);
    QTest::mouseClick(window->findChild<QPushButton*>("nbInsert"), Qt::LeftButton);
    ASSERT_EQ(window->list().lines().rowCount(), 1);
    // The code is not stored as typed; instead the look-up fills the line with the goods name and
    // 1 copy, and setData returns false.
    EXPECT_FALSE(type(0, "SPBM", "A"));
    EXPECT_EQ(window->list().lines().text(0, u"SPMC"), "商品A");
    EXPECT_EQ(window->list().lines().text(0, u"SL"), "1");
    // Non-numeric copies are refused, and the old value stays.
    EXPECT_FALSE(type(0, "SL", "abc"));
    EXPECT_EQ(window->list().lines().text(0, u"SL"), "1");
    EXPECT_TRUE(type(0, "SL", "3"));
    // An unknown code shows the not-found message, and the line keeps A.
    EXPECT_FALSE(type(0, "SPBM", "nothing"));
    EXPECT_EQ(ui.texts(), QStringList{"编码不存在！"});
    EXPECT_EQ(window->list().lines().text(0, u"SPBM"), "A");

    // A typed barcode is written to the goods at once; an empty one leaves the goods barcode as it
    // was.
    type(0, "TXM", "6901234567892");
    EXPECT_EQ(db().scalar("SELECT TXM FROM BM_SP WHERE BM = 'A'").toString(), "6901234567892");
    type(0, "TXM", "");
    EXPECT_EQ(db().scalar("SELECT TXM FROM BM_SP WHERE BM = 'A'").toString(), "6901234567892");
}

TEST_P(LabelListWindowTest, PrintSavesThenHandsCopiesToTemplateReadOnce)
{
    window->list().lookup(-1, "A", {});
    window->list().lookup(-1, "B", {});
    window->list().lines().setValue(0, u"SL", 3);
    window->list().lines().setValue(1, u"SL", 2);
    // Printing first saves the two lines to BM_TXM, then prints 3 A and 2 B in list order and
    // reports completion.
    button("SpeedButton6")->click();
    EXPECT_EQ(printedCodes(), (QStringList{"A", "A", "A", "B", "B"}));
    EXPECT_EQ(ui.texts(), QStringList{"打印完成！"});
    EXPECT_EQ(ui.last()->caption, "提示：");
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_TXM WHERE ID = '001'").toInt(), 2);

    // The print-format row was read at the first print: a changed row is not seen.
    db().execute("UPDATE GG_DJ SET DZ = 'gone.frf' WHERE DM = 'TXM'");
    // The same window keeps the template read at its first print, so a second job repeats the five
    // codes.
    button("SpeedButton6")->click();
    EXPECT_EQ(output.jobs.size(), 2u);
    EXPECT_EQ(printedCodes().size(), 5);

    // A new window reads it again: no file, an empty report, which is not shown and not
    // reported as printed.
    window = std::make_unique<LabelListWindow>(nullptr, barcodeListKind(), db(), "001");
    ui.clear();
    // The new window reads gone.frf, which does not exist. No job is recorded, and the
    // nothing-to-print message is shown.
    button("SpeedButton6")->click();
    EXPECT_EQ(output.jobs.size(), 2u);
    EXPECT_EQ(ui.texts(), QStringList{"没有可打印的内容。"});
}

TEST_P(LabelListWindowTest, ShelfLabelsPrintOnTheDeliveredTemplateAndOnlyAPrintSaysDone)
{
    // QFile::copy does not overwrite, so any earlier file is removed first.
    QFile::remove(folder.file("PrintFormat/标签.frf"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LANXU_SOURCE_DIR "/resources/program/PrintFormat/标签.frf"),
                            folder.file("PrintFormat/标签.frf")));
    window = std::make_unique<LabelListWindow>(nullptr, shelfLabelListKind(), db(), "001");
    struct Case {
        const char* name;
        int copiesOfA;
        bool printsFromPreview;
        qsizetype labels;      // of goods A on the pages; -1: nothing previewed
        QStringList messages;
    } cases[] = {
        {"printed from the preview", 3, true, 3, {"打印完成！"}},
        {"preview closed with Esc", 2, false, 2, {}},
        {"no copies to print", 0, true, -1, {"没有可打印的内容。"}},
    };
    window->lookupCode("A");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->list().lines().setValue(0, u"SL", c.copiesOfA);
        output.jobs.clear();
        // Without a print from the preview, a job is still recorded, but no completion message
        // follows.
        output.printsFromPreview = c.printsFromPreview;
        ui.clear();
        button("SpeedButton6")->click();
        EXPECT_EQ(ui.texts(), c.messages);
        if (c.labels < 0) {
            EXPECT_TRUE(output.jobs.empty());
            continue;
        }
        ASSERT_EQ(output.jobs.size(), 1u);
        // Each label shows both the name and the code of A, so both counts equal the copies.
        EXPECT_EQ(printedCodes().count(QStringLiteral("商品A")), c.labels);
        EXPECT_EQ(printedCodes().count(QStringLiteral("编码：A")), c.labels);
    }
}

TEST_P(LabelListWindowTest, FailedSavePrintsNothingAndDeleteAsks)
{
    window->lookupCode("A");
    // This successful save leaves the one BM_TXM row that the delete checks count.
    ASSERT_TRUE(window->SpeedButton1Click());
    if (db().isPostgres())
        window->list().lines().setValue(0, u"SPMC", QString(60, u'x'));
    else
        db().execute("CREATE TRIGGER fail_txm BEFORE INSERT ON BM_TXM BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ui.clear();
    // Printing saves first, and the forced failure stops it before any job, with a single failure
    // message.
    button("SpeedButton6")->click();
    EXPECT_TRUE(output.jobs.empty());
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_TRUE(ui.texts()[0].startsWith("保存失败！"));

    ui.clear();
    ui.answers = {Answer::No};
    // SpeedButton3 asks before deleting: No keeps the saved row, and Yes removes it and every
    // line.
    button("SpeedButton3")->click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_TXM").toInt(), 1);
    ui.answers = {Answer::Yes};
    button("SpeedButton3")->click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_TXM").toInt(), 0);
    EXPECT_EQ(window->list().lines().rowCount(), 0);
    EXPECT_EQ(ui.texts().last(), "删除成功！");
}

TEST_P(LabelListWindowTest, LabelListHasGoodsFillAndNoTab)
{
    // The barcode window has a tab and no goods-fill button.
    EXPECT_TRUE(window->hasTab());
    EXPECT_EQ(button("BitBtn1"), nullptr);
    window = std::make_unique<LabelListWindow>(nullptr, shelfLabelListKind(), db(), "001");
    EXPECT_FALSE(window->hasTab());
    EXPECT_EQ(window->objectName(), "TBB_TXMBQ");
    auto* category = window->findChild<QComboBox*>("TSPLB");
    // The category box lists "全部" first, then the one category 01.
    ASSERT_EQ(category->count(), 2);
    EXPECT_EQ(category->itemText(0), "全部");
    category->setCurrentIndex(1);
    // A fill by category 01 adds goods A and B with 1 copy each.
    button("BitBtn1")->click();
    EXPECT_EQ(window->list().lines().rowCount(), 2);
    EXPECT_EQ(window->list().lines().text(1, u"SL"), "1");
    // existing finds the open window by its object name.
    EXPECT_EQ(LabelListWindow::existing("TBB_TXMBQ"), window.get());
}

LANXU_BACKENDS(LabelListWindowTest);

}  // namespace
