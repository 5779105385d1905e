// The code-table windows through their controls.

#include "session/app_context.h"
#include "db/migrations.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_header.h"
#include "session/login_service.h"
#include "session/rights.h"
#include "masterdata/code_table_windows.h"
#include "support/code_window_test.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "support/xlsx_reader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Each test installs its own application context over a SQLite database in a temporary program
// folder, so windows built without a database argument use it.
class CodeTableWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = setApp(&ctx_);
        ctx_.setDb(db::Database::openSqlite(folder_.file(QStringLiteral("data/data.db"))));
        db::migrate(ctx_.db());
        // The client area size set here is what the windows' sizes below are checked against.
        ctx_.login().ClientAreaWidth = 994;
        ctx_.login().ClientAreaHeight = 570;
    }
    void TearDown() override
    {
        // Windows closed during the test are destroyed here, while their context is still
        // installed, before the previous context comes back.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setApp(previous_);
    }
    db::Database& db() { return ctx_.db(); }
    static void click(QWidget* w, const char* name)
    {
        // A missing button fails the test with its name rather than crashing on a null pointer.
        auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        b->click();
    }
    // "退出" with unsaved changes: the question comes, Cancel keeps the window; the second press
    // answers 'last' and the window goes.
    void exitAskedTwice(QWidget* w, Answer last)
    {
        // The guarded pointer becomes null once the window is destroyed, which is how the test
        // sees that it closed.
        QPointer<QWidget> alive(w);
        ui_.clear();
        ui_.answers = {Answer::Cancel, last};
        click(w, "BitBtn_exit");
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("当前还没有保存，是否现在保存？")});
        click(w, "BitBtn_exit");
        // The close deletes the window later; flushing deferred deletes makes that happen before
        // the check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
    static grid::DataGrid* grid(QWidget* w, const char* name = "DBGridEh1")
    {
        return w->findChild<grid::DataGrid*>(QLatin1String(name));
    }
    // Types a value into a cell as the operator would (through the grid's model).
    static void type(grid::DataGrid* g, int recordRow, const char* field, const QVariant& value)
    {
        auto* m = g->gridModel();
        // The record row is mapped to the grid's row and the field to its column, and the edit
        // must be accepted.
        ASSERT_TRUE(m->setData(m->index(m->gridRow(recordRow), g->columnOfField(QString::fromLatin1(field))), value));
    }
    static QStringList shownCodes(grid::DataGrid* g)
    {
        QStringList out;
        const int bm = g->columnOfField(u"BM");
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->gridModel()->index(r, bm).data().toString();
        return out;
    }

    // Keys as the operator types them: each one to the widget that has the focus.
    static void keys(const QString& text) { test::typeToFocus(text); }
    static void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // Pending events are processed after each key, so the grid's reaction to one key is
        // complete before the next.
        QTest::keyClick(QApplication::focusWidget(), k, m);
        QCoreApplication::processEvents();
    }
    // Types a row from its first cell: each value, then Tab (or Enter).
    static void typeRow(const QStringList& values, Qt::Key next)
    {
        for (const QString& v : values) {
            keys(v);
            key(next);
        }
    }
    static void activate(QWidget* w)
    {
        // Key events go to the focus widget, so the window must be active before any key is sent.
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    test::RecordingUi ui_;
    test::TempProgramFolder folder_;
    AppContext ctx_;
    AppContext* previous_ = nullptr;
};

TEST_F(CodeTableWindowTest, EmployeesHideTheAdministratorAndThePasswordUnderTwoLevelBirthdayTitles)
{
    // The employee row carries a password value in MM, a column the grid must not show.
    db().execute("insert into bm_yg (bm, mc, mm) values (?, ?, ?)", {"001", QStringLiteral("张三"), "secret-hash"});
    TBM_YG w(nullptr);
    EXPECT_EQ(w.objectName(), "TBM_YG");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("员工资料"));
    // The client area set in SetUp is 994 by 570.
    EXPECT_EQ(w.size(), QSize(994, 596));  // the picture area (1000 x 600) less 6 and 4

    grid::DataGrid* g = grid(&w);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(shownCodes(g), QStringList{"001"});
    EXPECT_FALSE(g->isColumnVisible(g->columnOfField(u"MM")));
    const int sr = g->columnOfField(u"SR");
    const int srbz = g->columnOfField(u"SRBZ");
    // The solar and lunar birthday columns sit side by side, so one header group of two sections
    // spans them.
    EXPECT_EQ(srbz, sr + 1);
    for (int c : {sr, srbz})
        EXPECT_EQ(g->column(c).upperTitle(), QStringLiteral("生日（只能输入任意一个）"));
    EXPECT_EQ(g->column(sr).lowerTitle(), QStringLiteral("公历生日"));
    EXPECT_EQ(g->column(srbz).lowerTitle(), QStringLiteral("农历生日"));
    bool spans = false;
    for (const grid::HeaderGroup& group : g->header()->groups())
        spans |= group.text == QStringLiteral("生日（只能输入任意一个）") && group.sectionCount == 2;
    EXPECT_TRUE(spans);

    // Only insert and delete on the navigator, no export, no filter.
    EXPECT_NE(w.findChild<QAbstractButton*>("nbInsert"), nullptr);
    EXPECT_EQ(w.findChild<QAbstractButton*>("nbFirst"), nullptr);
    EXPECT_EQ(w.findChild<QAbstractButton*>("BitBtn_export"), nullptr);
    EXPECT_EQ(w.findChild<QLineEdit*>("Edit_filter"), nullptr);
}

TEST_F(CodeTableWindowTest, WarehousesInsertAtTheEndWriteOnLeavingAndDeleteAtOnce)
{
    db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"02", QStringLiteral("二店")});
    db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"03", QStringLiteral("三店")});
    // Created with new because exiting destroys the window, as the guarded pointer below shows.
    auto* w = new TBMCK(nullptr);
    w->show();
    EXPECT_EQ(w->size(), QSize(540, 345));
    grid::DataGrid* g = grid(w);
    // The cursor is placed on row 1 so the insert's position shows it goes to the end.
    g->setCurrentRow(1);

    click(w, "nbInsert");
    EXPECT_EQ(g->currentRow(), 3);
    type(g, 3, "BM", "04");
    type(g, 3, "MC", QStringLiteral("四店"));
    EXPECT_EQ(db().scalar("select count(*) from bm_ck where bm=?", {"04"}).toInt(), 0);
    g->setCurrentRow(0);
    EXPECT_EQ(db().scalar("select count(*) from bm_ck where bm=?", {"04"}).toInt(), 1);

    // A duplicate code is refused when the row is left; the cursor goes back to it.
    click(w, "nbInsert");
    type(g, 4, "BM", "02");
    g->setCurrentRow(1);
    // Events are processed so the grid has put its cursor back on the refused row before it is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(g->currentRow(), 4);
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, DuplicateCodeText + QStringLiteral("\n重复的编码：02"));
    type(g, 4, "BM", "05");
    g->setCurrentRow(1);
    EXPECT_EQ(g->currentRow(), 1);

    // Delete without a question, written at once; with nothing else pending, closing does not
    // ask.
    ui_.clear();
    // Row 1 is "02": the delete is written at once and asks nothing.
    click(w, "nbDelete");
    EXPECT_EQ(db().scalar("select count(*) from bm_ck where bm=?", {"02"}).toInt(), 0);
    EXPECT_TRUE(ui_.shown.empty()) << ui_.texts().join('|').toStdString();
    QPointer<QWidget> alive(w);
    click(w, "BitBtn_exit");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_TRUE(ui_.shown.empty()) << ui_.texts().join('|').toStdString();
}

// Rows typed by keyboard: Tab and Enter through every column and past the last one start a new
// row; no key reaches a stored row, and no editor opens on a cell the operator did not choose.
TEST_F(CodeTableWindowTest, KeyboardEntryPastTheLastCellStartsANewRowAndLeavesStoredRowsAlone)
{
    db().execute("delete from bm_ck");
    db().execute("insert into bm_ck (bm, mc) values (?, ?)", {"01", QStringLiteral("总仓库")});
    for (const Qt::Key next : {Qt::Key_Tab, Qt::Key_Return}) {
        SCOPED_TRACE(next == Qt::Key_Tab ? "Tab" : "Enter");
        // Each pass starts from the one warehouse "01", so the rows typed by the previous key are
        // gone.
        db().execute("delete from bm_ck where bm<>?", {"01"});
        auto* w = new TBMCK(nullptr);
        activate(w);
        grid::DataGrid* g = grid(w);
        QTableView* v = g->view();
        click(w, "nbInsert");
        // After the insert the focus is on the grid's view itself, not on an editor.
        ASSERT_EQ(QApplication::focusWidget(), v);
        // The new row is row 1; passing its last column moves the cursor to a further new row 2,
        // writing row 1.
        typeRow({"4", QStringLiteral("三分店"), QStringLiteral("三店"), QStringLiteral("人民路"), "123"}, next);
        // The first row was written when the cursor left it for a new row, not the first row.
        EXPECT_EQ(g->currentRow(), 2);
        EXPECT_EQ(g->currentColumn(), 0);
        EXPECT_EQ(QApplication::focusWidget(), v) << "no editor opens by itself";
        typeRow({"5", QStringLiteral("四分店"), "", "", ""}, next);
        EXPECT_EQ(g->currentRow(), 3);
        // Shift+Tab walks back within the rows, never around to the last row.
        g->setCurrentCell(0, 1);
        key(Qt::Key_Backtab);
        EXPECT_EQ(g->currentColumn(), 0);
        key(Qt::Key_Backtab);
        EXPECT_EQ(g->currentRow(), 0);
        EXPECT_EQ(g->currentColumn(), 0);
        // Closing leaves row 3, new and untouched, which is dropped instead of written.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        EXPECT_EQ(db().scalar("select mc from bm_ck where bm=?", {"01"}).toString(), QStringLiteral("总仓库"));
        EXPECT_EQ(db().scalar("select mc from bm_ck where bm=?", {"4"}).toString(), QStringLiteral("三分店"));
        EXPECT_EQ(db().scalar("select dh from bm_ck where bm=?", {"4"}).toString(), "123");
        EXPECT_EQ(db().scalar("select mc from bm_ck where bm=?", {"5"}).toString(), QStringLiteral("四分店"));
        EXPECT_EQ(db().scalar("select count(*) from bm_ck").toInt(), 3) << "the untouched new row is dropped";
        EXPECT_TRUE(ui_.shown.empty()) << ui_.texts().join('|').toStdString();
    }
}

TEST_F(CodeTableWindowTest, KeyboardEntryInABatchWindowKeepsEveryRowForTheSave)
{
    auto* w = new TBM_GHS(nullptr);
    activate(w);
    grid::DataGrid* g = grid(w);
    // The first supplier's name is kept to show it is not changed by the typing.
    const QString first = db().scalar("select mc from bm_ghs where bm=?", {"001"}).toString();
    g->setCurrentCell(0, 0);
    // Enter and Tab through the last cell of the last row: a new row, not the first one.
    click(w, "nbInsert");
    // The eighth value is the last column, written later as BZ; passing it starts a new row.
    typeRow({"002", QStringLiteral("华联"), QStringLiteral("王五"), "555", QStringLiteral("北街"), "", "", "x"},
            Qt::Key_Tab);
    EXPECT_EQ(g->currentRow(), 2);
    typeRow({"003", QStringLiteral("百货"), "", "", "", "", "", "y"}, Qt::Key_Return);
    EXPECT_EQ(g->currentRow(), 3);
    click(w, "BitBtn_save");
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar("select mc from bm_ghs where bm=?", {"001"}).toString(), first);
    EXPECT_EQ(db().scalar("select lxr from bm_ghs where bm=?", {"002"}).toString(), QStringLiteral("王五"));
    EXPECT_EQ(db().scalar("select bz from bm_ghs where bm=?", {"003"}).toString(), "y");
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 3);
    // A No is queued in case the close asks, so any question drops rather than saves.
    ui_.answers = {Answer::No};
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A delete alone is an unsaved change of a batch window: closing asks, Yes writes it.
TEST_F(CodeTableWindowTest, ADeleteInABatchWindowMakesClosingAsk)
{
    db().execute("insert into bm_ghs (bm, mc) values (?, ?)", {"002", QStringLiteral("华联")});
    auto* w = new TBM_GHS(nullptr);
    activate(w);
    grid::DataGrid* g = grid(w);
    // Row 1 is "002", the row the delete marks.
    g->setCurrentCell(1, 0);
    click(w, "nbDelete");
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 2) << "a batch window writes on the save";

    exitAskedTwice(w, Answer::Yes);
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 1);
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs where bm=?", {"002"}).toInt(), 0);
}

TEST_F(CodeTableWindowTest, EmployeesRefuseALoginNameAnotherEmployeeHolds)
{
    db().execute("insert into bm_yg (bm, mc, dlmc) values (?, ?, ?)", {"001", QStringLiteral("张三"), "zs"});
    // The administrator, "000", holds a login name although the grid does not list the row.
    const QString admin = db().scalar("select dlmc from bm_yg where bm=?", {"000"}).toString();
    ASSERT_FALSE(admin.isEmpty());
    TBM_YG w(nullptr);
    w.show();
    grid::DataGrid* g = grid(&w);
    auto* m = g->gridModel();
    const int dlmc = g->columnOfField(u"DLMC");
    click(&w, "nbInsert");
    type(g, 1, "BM", "00");
    struct Case {
        QString typed;
        bool taken;
    } cases[] = {
        {admin.toUpper(), true},  // the administrator, not listed, case ignored
        {"ZS", true},
        {"zs2", false},
    };
    for (const Case& c : cases) {
        ui_.clear();
        const QVariant before = w.table().list().value(1, u"DLMC");
        // A refused name returns false, leaves the cell's previous value and shows the taken
        // message with the name as typed.
        EXPECT_EQ(m->setData(m->index(1, dlmc), c.typed), !c.taken) << c.typed.toStdString();
        EXPECT_EQ(w.table().list().value(1, u"DLMC"), c.taken ? before : QVariant(c.typed));
        EXPECT_EQ(ui_.texts(), c.taken ? QStringList{login::loginNameTakenText(c.typed)} : QStringList());
    }
    // A row may keep its own login name, and one not yet written counts as held.
    type(g, 0, "DLMC", "zs");
    click(&w, "nbInsert");
    ui_.clear();
    EXPECT_FALSE(m->setData(m->index(2, dlmc), "ZS2"));
    EXPECT_EQ(ui_.texts(), QStringList{login::loginNameTakenText("ZS2")});
}

TEST_F(CodeTableWindowTest, SuppliersCountSaveFilterAndTheCloseQuestion)
{
    auto* w = new TBM_GHS(nullptr);
    w->show();
    // The count box shows how many suppliers are stored and cannot be edited.
    EXPECT_EQ(w->countBox()->text(), "1");
    EXPECT_TRUE(w->countBox()->isReadOnly());
    grid::DataGrid* g = grid(w);

    click(w, "nbInsert");
    type(g, 1, "BM", "002");
    type(g, 1, "MC", QStringLiteral("华联批发"));
    // Moving the cursor writes nothing in a batch window; the row reaches the table only on the
    // save.
    click(w, "nbFirst");
    EXPECT_EQ(g->currentRow(), 0);
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 1);
    click(w, "BitBtn_save");
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db().scalar("select count(*) from bm_ghs").toInt(), 2);
    // The count is read again after the save.
    EXPECT_EQ(w->countBox()->text(), "2");

    auto* filter = w->findChild<QLineEdit*>("Edit_filter");
    ASSERT_NE(filter, nullptr);
    QTest::keyClicks(filter, "002");
    EXPECT_EQ(shownCodes(g), QStringList{"002"});
    // The filter leaves one row shown, and both the grid and the controller have their cursor on
    // it.
    EXPECT_EQ(g->currentRow(), 1) << "the grid's cursor is on the row shown";
    EXPECT_EQ(w->table().currentRow(), 1);
    filter->clear();
    EXPECT_EQ(shownCodes(g), (QStringList{"001", "002"}));

    // An edit sets the flag: Cancel keeps the window, No closes it and drops the edit.
    type(g, 0, "DH", "12345");
    // Cancel first keeps the window, then No closes it and drops the phone number.
    exitAskedTwice(w, Answer::No);
    EXPECT_TRUE(db().scalar("select dh from bm_ghs where bm=?", {"001"}).toString().isEmpty());
}

TEST_F(CodeTableWindowTest, PackageContentsNeedAPackageBeforeGoodsAreAdded)
{
    db().execute("insert into bm_txlb (bm, mc) values (?, ?)", {"T1", QStringLiteral("婚纱套系")});
    db().execute("insert into bm_sp (bm, mc, lsj) values (?, ?, ?)", {"0101", QStringLiteral("相册"), "35.5"});
    TBM_TX w(nullptr);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("套系明细"));
    EXPECT_EQ(w.size(), QSize(996, 596));
    QComboBox* box = w.packageBox();
    EXPECT_EQ(box->objectName(), "xztx");
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(box->placeholderText(), QStringLiteral("请选择套系"));
    // The box starts with nothing chosen, shows a placeholder and lists the one package.
    EXPECT_EQ(box->count(), 1);

    // A double-click on a goods row before a package is chosen shows the prompt and adds nothing.
    emit w.goodsGrid()->rowDoubleClicked(0);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("请先选择套系！")});
    EXPECT_EQ(grid(&w)->gridModel()->rowCount(), 0);
    // The navigator's insert needs the package as well.
    ui_.clear();
    click(&w, "nbInsert");
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("请先选择套系！")});
    EXPECT_EQ(w.table().list().rowCount(), 0);

    box->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which only an operator's choice raises, so the
    // signal is emitted by hand.
    emit box->activated(0);
    emit w.goodsGrid()->rowDoubleClicked(0);
    grid::DataGrid* g = grid(&w);
    ASSERT_EQ(g->gridModel()->rowCount(), 1);
    EXPECT_EQ(shownCodes(g), QStringList{"0101"});
    click(&w, "BitBtn_save");
    EXPECT_EQ(db().scalar("select count(*) from bm_tx where lb=?", {"T1"}).toInt(), 1);
}

TEST_F(CodeTableWindowTest, CategoriesUpdateThePointsRuleOfTheirGoods)
{
    db().execute("insert into bm_splb (bm, mc, jfgz) values (?, ?, ?)", {"01", QStringLiteral("食品"), "10"});
    db().execute("insert into bm_sp (bm, mc, lb, jfgz) values (?, ?, ?, ?)", {"0101", "x", "01", "1"});
    TBM_SPLB w(nullptr);
    // The button copies each category's points rule to its goods and then reports success.
    click(&w, "BitBtn_jfgz");
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("修改成功！")});
    EXPECT_EQ(db().scalar("select jfgz from bm_sp where bm=?", {"0101"}).toString(), "10");

    // A failing update shows the error and no success message.
    db().execute("drop table bm_sp");
    ui_.clear();
    click(&w, "BitBtn_jfgz");
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, test::Shown::Error);
}

TEST_F(CodeTableWindowTest, ExportWritesTheListShownUnderTheCaption)
{
    db().execute("insert into bm_xm (bm, mc, sz) values (?, ?, ?)", {"01", QStringLiteral("房租"), true});
    TBMXM w(nullptr);
    const QString qx[4];
    // Rights are set from a row carrying "QX-21," around the click and reset to empty after it, so
    // later tests start without them.
    rights().setFromRow(QStringLiteral("000"), true, qx, QStringLiteral("QX-21,"));
    const QString file = folder_.file(QStringLiteral("items.xlsx"));
    // The queued file name answers the save-file dialog the export opens.
    ui_.fileNames = {file};
    click(&w, "BitBtn_export");
    rights().setFromRow(QString(), false, qx, QString());
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown[0].kind, test::Shown::SaveFile);
    EXPECT_TRUE(ui_.shown[0].caption.startsWith(QStringLiteral("收支项目资料"))) << ui_.shown[0].caption.toStdString();
    EXPECT_EQ(ui_.shown.size(), 1u) << ui_.texts().join('|').toStdString();
    // The yes/no column "支出" is a boolean cell, not the English word "true".
    const test::XlsxSheet sheet = test::readFirstSheet(file);
    int expense = 0;
    // Row 1 holds the caption and row 2 the column titles; the column titled "支出" is looked up
    // there, and row 3 holds the first item.
    for (int c = 1; c <= sheet.lastColumn(); ++c)
        if (sheet.cell(2, c) && sheet.cell(2, c)->value == QStringLiteral("支出"))
            expense = c;
    ASSERT_GT(expense, 0);
    ASSERT_TRUE(sheet.cell(3, expense));
    EXPECT_EQ(sheet.cell(3, expense)->type, QStringLiteral("b"));
    EXPECT_EQ(sheet.cell(3, expense)->value, QStringLiteral("1"));
}

TEST_F(CodeTableWindowTest, SupplierExportHoldsTheFilteredRowsUnderTheGridTitles)
{
    db().execute("insert into bm_ghs (bm, mc, ljje, zhqk) values (?, ?, ?, ?)",
                 {"002", QStringLiteral("华联批发"), test::dec("1234.5"), test::dec("-20")});
    db().execute("insert into bm_ghs (bm, mc) values (?, ?)", {"003", QStringLiteral("华润万家")});
    db().execute("insert into bm_ghs (bm, mc, ljje) values (?, ?, ?)",
                 {"004", QStringLiteral("联合采购"), test::dec("123456789012.3456")});
    TBM_GHS w(nullptr);
    // The filter "联" keeps "华联批发" and "联合采购" and hides "华润万家", so the sheet holds two data rows
    // under two title rows.
    w.findChild<QLineEdit*>("Edit_filter")->setText(QStringLiteral("联"));
    const QString qx[4];
    rights().setFromRow(QStringLiteral("001"), true, qx, QStringLiteral("QX-21,"));
    const QString file = folder_.file(QStringLiteral("suppliers.xlsx"));
    ui_.fileNames = {file};
    click(&w, "BitBtn_export");
    rights().setFromRow(QString(), false, qx, QString());
    ASSERT_EQ(ui_.texts(), QStringList());

    const test::XlsxSheet sheet = test::readFirstSheet(file);
    // The caption cell is merged across the eight columns, A to H.
    EXPECT_EQ(sheet.merged, QStringList{QStringLiteral("A1:H1")});
    EXPECT_EQ(sheet.cell(1, 1)->value, QStringLiteral("供货商信息"));
    EXPECT_EQ(sheet.cell(1, 1)->fontName, QStringLiteral("黑体"));
    EXPECT_EQ(sheet.cell(1, 1)->fontSize, 18);
    const QStringList labels{QStringLiteral("编码"),   QStringLiteral("名称"),     QStringLiteral("联系人"),
                             QStringLiteral("电话"),   QStringLiteral("地址"),     QStringLiteral("累计金额"),
                             QStringLiteral("合计欠款"), QStringLiteral("备注")};
    for (int c = 0; c < labels.size(); ++c)
        EXPECT_EQ(sheet.cell(2, c + 1)->value, labels[c]) << c;
    // Only the suppliers the filter shows.
    EXPECT_EQ(sheet.lastRow(), 4);
    EXPECT_EQ(sheet.cell(3, 1)->value, "002");
    // The code cell uses the text format "@", so the leading zeros of "002" stay.
    EXPECT_EQ(sheet.cell(3, 1)->numFmt, "@");
    EXPECT_EQ(sheet.cell(3, 6)->type, "n");
    EXPECT_DOUBLE_EQ(sheet.cell(3, 6)->value.toDouble(), 1234.5);
    // Amounts are number cells with two decimals, and a negative balance keeps its sign.
    EXPECT_EQ(sheet.cell(3, 6)->numFmt, "0.00");
    EXPECT_DOUBLE_EQ(sheet.cell(3, 7)->value.toDouble(), -20);
    // 16 significant digits: a number cell would show 123456789012.346, so the exact text.
    EXPECT_EQ(sheet.cell(4, 1)->value, "004");
    EXPECT_EQ(sheet.cell(4, 6)->type, "s");
    EXPECT_EQ(sheet.cell(4, 6)->value, "123456789012.3456");
}

}  // namespace
