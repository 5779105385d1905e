/*
 * Drives the print-format window TGG_DJ against a freshly migrated database and a RecordingUi that
 * records the dialogs it is asked to show and hands out queued file names and answers. The tests
 * read DZ straight from GG_DJ and compare it with the window's own record set. This separates an
 * edit that is only pending in the window from one that has been written. In every test, choosing
 * a file with the ellipsis button changes only the window's rows. The database changes only after
 * the save button, or after a Yes when closing. A parameterised suite repeats the length limits on
 * SQLite and PostgreSQL.
 */
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "ui/print/print_format_window.h"
#include "ui/print/template_designer.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::print;

namespace {

class PrintFormatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend = test::openBackend(test::Backend::SQLite);
        // Nothing else inserts into GG_DJ, so the xsd row with a non-empty DZ that the first test
        // relies on must come from the migration.
        db::migrate(*backend.db);
        // The open-file dialog is expected to start in this folder, and the designer saves
        // templates into it.
        QDir(folder.path()).mkpath(QStringLiteral("PrintFormat"));
    }

    QString storedFile(const QString& code)
    {
        // Bypasses the window so a saved value can be told from a pending one. If there is no row,
        // the null result turns into an empty string.
        return backend.db->scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE DM = ?"), {code}).toString();
    }

    // Opens the window on the code "XSD" (stored as "xsd") and picks another file with "...".
    std::unique_ptr<TGG_DJ> openAndChoose(const QString& chosen = QStringLiteral("新格式.frf"))
    {
        auto w = std::make_unique<TGG_DJ>(*backend.db);
        w->setCode(QStringLiteral("XSD"));
        w->show();
        auto* button = w->findChild<QToolButton*>(QStringLiteral("DZEllipsis"));
        EXPECT_NE(button, nullptr);
        // EXPECT_NE has already recorded the failure. The window is returned without a choice so
        // the caller's own asserts fail, instead of dereferencing null here.
        if (!button)
            return w;
        ui.fileNames.push_back(QDir(QStringLiteral("/tmp/elsewhere")).filePath(chosen));
        button->click();
        return w;
    }

    // These are declared first, so they are destroyed last, after backend and ui.
    test::TempProgramFolder folder;
    test::BackendDb backend;
    test::RecordingUi ui;
};

}  // namespace

TEST_F(PrintFormatWindowTest, ListsTheCodeAndStoresTheChosenFileNameOnly)
{
    // This is the value DZ must still hold at the end, because choosing alone writes nothing.
    const QString before = storedFile(QStringLiteral("xsd"));
    ASSERT_FALSE(before.isEmpty());
    auto w = openAndChoose();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("打印格式设置"));
    EXPECT_EQ(w->size(), QSize(502, 241));
    EXPECT_TRUE(w->isModal());

    auto* grid = w->findChild<QTableView*>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->model()->rowCount(), 1);
    const db::RecordSet& rows = w->rows();
    // The record set's column positions are reused as grid column indexes. That only holds while
    // the grid shows the record set's columns in the same order.
    const int dm = rows.columnIndex(u"DM");
    const int mc = rows.columnIndex(u"MC");
    const int dz = rows.columnIndex(u"DZ");
    EXPECT_TRUE(grid->isColumnHidden(dm));
    EXPECT_EQ(grid->model()->headerData(mc, Qt::Horizontal).toString(), QStringLiteral("名称"));
    EXPECT_EQ(grid->model()->headerData(dz, Qt::Horizontal).toString(), QStringLiteral("位置"));
    EXPECT_EQ(grid->columnWidth(mc), 122);
    EXPECT_EQ(grid->columnWidth(dz), 350);

    // The open-file dialog is the only one shown so far. For that kind of entry, caption carries
    // the start folder and args carries the filters.
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::OpenFile);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("选择打印格式"));
    EXPECT_EQ(QDir(ui.shown[0].caption), QDir(folder.file(QStringLiteral("PrintFormat"))));
    EXPECT_EQ(ui.shown[0].args, QStringList{QStringLiteral("*.frf")});
    EXPECT_EQ(rows.text(0, u"DZ"), QStringLiteral("新格式.frf"));
    EXPECT_EQ(w->findChild<QLineEdit*>(QStringLiteral("DZEdit"))->text(), QStringLiteral("新格式.frf"));
    EXPECT_TRUE(w->hasUnsavedChanges());
    EXPECT_EQ(storedFile(QStringLiteral("xsd")), before);
}

TEST_F(PrintFormatWindowTest, ClosingAsksAndSavesOnlyOnYes)
{
    const QString before = storedFile(QStringLiteral("xsd"));
    struct Case {
        Answer answer;
        bool staysOpen;
        bool saved;
    } cases[] = {
        {Answer::No, false, false},
        {Answer::Cancel, true, false},
        {Answer::Yes, false, true},
    };
    // Yes is deliberately the last case. No and Cancel leave the stored value equal to before. If
    // Yes ran first, those later cases would find the saved name instead.
    for (const Case& c : cases) {
        // Clearing each round keeps the open-file dialog at shown[0] and the close question at
        // shown[1].
        ui.clear();
        auto w = openAndChoose();
        ui.answers.push_back(c.answer);
        w->findChild<QToolButton*>(QStringLiteral("SpeedButton1"))->click();

        ASSERT_EQ(ui.shown.size(), 2u);
        EXPECT_EQ(ui.shown[1].kind, test::Shown::Question);
        EXPECT_EQ(ui.shown[1].text, QStringLiteral("当前还没有保存，是否现在保存？"));
        EXPECT_EQ(ui.shown[1].caption, QStringLiteral("提示"));
        EXPECT_EQ(ui.shown[1].buttons, Buttons::YesNoCancel);
        // Only Cancel keeps the window open. No closes it without saving, and Yes closes it after
        // saving.
        EXPECT_EQ(w->isVisible(), c.staysOpen);
        EXPECT_EQ(storedFile(QStringLiteral("xsd")), c.saved ? QStringLiteral("新格式.frf") : before);
    }
}

TEST_F(PrintFormatWindowTest, SaveButtonReportsSuccessAndFailure)
{
    auto w = openAndChoose();
    // Clearing here leaves only the save's own message in ui.shown.
    ui.clear();
    w->findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("保存成功！"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(storedFile(QStringLiteral("xsd")), QStringLiteral("新格式.frf"));
    EXPECT_FALSE(w->hasUnsavedChanges());

    // Closing after the save asks nothing.
    ui.clear();
    // The save cleared the unsaved flag, so this closes without a question.
    w->reject();
    EXPECT_TRUE(ui.shown.empty());
    EXPECT_FALSE(w->isVisible());

    // A failed save keeps the change pending in the window.
    auto again = openAndChoose(QStringLiteral("另一个.frf"));
    // The second window is opened before the first one is destroyed.
    w.reset();
    // Renaming the table makes the save's write fail. The message then starts with the failure
    // text and a newline, followed by the error detail.
    backend.db->execute(QStringLiteral("ALTER TABLE GG_DJ RENAME TO GG_DJ_OLD"));
    ui.clear();
    again->findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("保存失败！\n"))) << ui.shown[0].text.toStdString();
    EXPECT_TRUE(again->hasUnsavedChanges());
    // Both the window flag and the record set must keep the edit, so a later save can retry it.
    EXPECT_TRUE(again->rows().hasPendingChanges());
}

TEST_F(PrintFormatWindowTest, DesignerOpensPreviewsAndSavesTheTemplateFile)
{
    const QString file = folder.file(QStringLiteral("PrintFormat/销售出库单.frf"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[title height=10]\ntext x=0 y=0 w=50 h=8 text=\"旧标题\"\n");
    }
    // Points xsd at an existing template so the designer opens the text written just above.
    backend.db->execute(QStringLiteral("UPDATE GG_DJ SET DZ = ? WHERE DM = ?"),
                        {QStringLiteral("销售出库单.frf"), QStringLiteral("xsd")});
    TGG_DJ w(*backend.db);
    w.setCode(QStringLiteral("xsd"));
    w.show();

    QString openedText;
    QString damagedProblem;
    int pages = 0;
    // The designer runs modally inside the click at 184, so its checks are queued to run in its
    // event loop. reject ends that loop and lets the click return. An ASSERT failing in here
    // returns only from the lambda.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TemplateDesigner*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        openedText = d->text();
        d->setText(QStringLiteral("[title height=10]\ntext x=0 y=0 w=50 h=8 text=\"[未闭合\"\n"));
        d->refreshPreview();
        damagedProblem = d->problem();
        d->setText(QStringLiteral("[title height=10]\ntext x=0 y=0 w=50 h=8 text=\"新标题 [XSD_ZB.ID]\"\n"));
        d->refreshPreview();
        pages = d->previewPages();
        EXPECT_TRUE(d->problem().isEmpty()) << d->problem().toStdString();
        // Writes the designer text back to the file that DZ named. DZ itself is unchanged, hence
        // no unsaved changes at 193.
        EXPECT_TRUE(d->save());
        d->reject();
    });
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();

    EXPECT_EQ(openedText, QStringLiteral("[title height=10]\ntext x=0 y=0 w=50 h=8 text=\"旧标题\"\n"));
    EXPECT_TRUE(damagedProblem.startsWith(QStringLiteral("打印模板“销售出库单.frf”第 2 行有误"))) << damagedProblem.toStdString();
    EXPECT_EQ(pages, 1);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              QStringLiteral("[title height=10]\ntext x=0 y=0 w=50 h=8 text=\"新标题 [XSD_ZB.ID]\"\n"));
    EXPECT_FALSE(w.hasUnsavedChanges());

    // A row without a file: the designer starts a new template and its saved name becomes DZ.
    backend.db->execute(QStringLiteral("UPDATE GG_DJ SET DZ = NULL WHERE DM = ?"), {QStringLiteral("xsd")});
    w.reject();
    w.show();
    // The queued name has no extension. The file gets .frf added (208), and DZ gets that name
    // without the folder (209).
    ui.fileNames.push_back(folder.file(QStringLiteral("PrintFormat/我的格式")));
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TemplateDesigner*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->text(), TemplateDesigner::newTemplateText());
        EXPECT_TRUE(d->save());
        d->reject();
    });
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton2"))->click();
    EXPECT_TRUE(QFile::exists(folder.file(QStringLiteral("PrintFormat/我的格式.frf"))));
    EXPECT_EQ(w.rows().text(0, u"DZ"), QStringLiteral("我的格式.frf"));
    // The new name is only pending in the window; nothing has saved it yet.
    EXPECT_TRUE(w.hasUnsavedChanges());
}

namespace {

// 名称 and 位置 stop at what their columns hold (50 and 100 characters), typed or chosen; a file
// name chosen longer is refused at the save, naming the field and why, with nothing written.
class PrintFormatBoundsTest : public ::testing::TestWithParam<test::Backend> {
protected:
    void SetUp() override
    {
        backend = test::openBackend(GetParam());
        // openBackend gives no database when a PostgreSQL server cannot be reached, so that
        // instance is skipped.
        if (!backend.db)
            GTEST_SKIP() << "no PostgreSQL server";
        db::migrate(*backend.db);
    }
    QString stored(const char* column)
    {
        // The column name is put into the query text because placeholders bind values, not
        // identifiers. It is only called with fixed literals.
        return backend.db->scalar(QStringLiteral("SELECT %1 FROM GG_DJ WHERE DM = 'xsd'").arg(QLatin1String(column))).toString();
    }

    test::TempProgramFolder folder;
    test::BackendDb backend;
    test::RecordingUi ui;
};

TEST_P(PrintFormatBoundsTest, NameAndFileStopAtTheirColumnsAndALongerFileIsRefusedByName)
{
    TGG_DJ w(*backend.db);
    w.setCode(QStringLiteral("XSD"));
    w.show();
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    const QModelIndex name = grid->model()->index(0, w.rows().columnIndex(u"MC"));
    grid->setCurrentIndex(name);
    grid->edit(name);
    QLineEdit* nameEditor = nullptr;
    // The grid's cell editor has no fixed name. Any visible line edit in the viewport other than
    // DZEdit is taken to be it.
    for (auto* e : grid->viewport()->findChildren<QLineEdit*>())
        if (e->objectName() != QLatin1String("DZEdit") && e->isVisible())
            nameEditor = e;
    ASSERT_NE(nameEditor, nullptr);
    nameEditor->selectAll();
    // 300 characters are typed, and the editor keeps 50. The 位置 box below keeps 100 of 300 the
    // same way.
    QTest::keyClicks(nameEditor, QString(300, QLatin1Char('n')));
    EXPECT_EQ(nameEditor->text().size(), 50);
    // The cell hands its text to the grid, as leaving it does.
    emit grid->itemDelegateForColumn(name.column())->commitData(nameEditor);
    auto* file = w.findChild<QLineEdit*>(QStringLiteral("DZEdit"));
    ASSERT_NE(file, nullptr);
    QTest::mouseClick(file, Qt::LeftButton);
    file->selectAll();
    QTest::keyClicks(file, QString(300, QLatin1Char('f')));
    EXPECT_EQ(file->text().size(), 100);

    w.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    // Both limited values fit their columns, so the save succeeds and stores exactly 50 and 100
    // characters.
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("MC"), QString(50, QLatin1Char('n')));
    EXPECT_EQ(stored("DZ"), QString(100, QLatin1Char('f')));

    // A file chosen with "..." whose name is longer than 位置 holds.
    ui.clear();
    // A 150-character stem plus ".frf" is 154 characters once the folder is dropped. That is the
    // count the failure message reports.
    ui.fileNames.push_back(QStringLiteral("/tmp/elsewhere/") + QString(150, QLatin1Char('g')) + QStringLiteral(".frf"));
    w.findChild<QToolButton*>(QStringLiteral("DZEllipsis"))->click();
    w.findChild<QToolButton*>(QStringLiteral("SpeedButton4"))->click();
    // shown[0] is the open-file dialog and shown[1] is the refused save.
    ASSERT_EQ(ui.shown.size(), 2u);
    EXPECT_EQ(ui.shown[1].text,
              QStringLiteral("保存失败！\n“位置”最多只能保存100个字符，现在有154个，请缩短后再保存。"));
    EXPECT_EQ(ui.shown[1].icon, MsgIcon::Warning);
    EXPECT_EQ(stored("DZ"), QString(100, QLatin1Char('f')));
    EXPECT_TRUE(w.hasUnsavedChanges());
    // After the refusal, the grid's current cell moves to the DZ column.
    EXPECT_EQ(grid->currentIndex().column(), w.rows().columnIndex(u"DZ"));
}

// The bounds test runs once for each backend. The PostgreSQL instance skips itself without a
// server.
INSTANTIATE_TEST_SUITE_P(Backends, PrintFormatBoundsTest,
                         ::testing::Values(test::Backend::SQLite, test::Backend::PostgreSQL));

}  // namespace
