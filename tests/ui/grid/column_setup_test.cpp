/*
 * Tests the column setup dialog TGGBD and the functions ApplyColumnSetup and ShowColumnSetup on
 * both SQLite and PostgreSQL. Setups are rows of GG_BD under a key (BBName): XH is the grid column
 * index, T_Name the title, T_KD the width and T_XS 'T' or 'F' for shown. The fixture opens a
 * five-column grid whose JJ column is hidden, and 'ui' records each message box shown. The tests
 * drive the dialog through its buttons: BitBtn1 saves, BitBtn2 clears the list and BitBtn3 closes,
 * applying the list to the grid. They read GG_BD directly to see what was written.
 */
#include "ui/grid/column_setup.h"
#include "session/rights.h"
#include "grid_fixture.h"
#include "support/backend_fixture.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTimer>

using namespace lanxu;
using namespace lanxu::test;
using grid::GridColumn;
using grid::TGGBD;

namespace {

// One GG_BD row as read back by stored(): XH, T_Name, T_KD and T_XS.
struct StoredRow {
    int xh;
    QString name;
    int width;
    QString shown;
};

}  // namespace

class ColumnSetupTest : public GridFixture, public ::testing::WithParamInterface<Backend> {
protected:
    Backend backend() const override { return GetParam(); }
    void SetUp() override
    {
        GridFixture::SetUp();
        // The backend may be unavailable, and GridFixture then skips the test. Opening the grid
        // must not run in that case.
        if (IsSkipped())
            return;
        // Rights are emptied before and after each test, so a test granting QX-10 cannot leak into
        // the next one.
        test::grantOtherRights(QString());
        addLine(1, "A01", "苹果", "2", "10", "6");
        GridColumn spmc = col("SPMC", QStringLiteral("商品名称"), 120);
        GridColumn jj = col("JJ", QStringLiteral("进价"), 70);
        // JJ starts hidden, so its row in a freshly built list reads 'F'. Its index 3 is the cost
        // column used below.
        jj.visible = false;
        openLines({col("SPBM", QStringLiteral("商品编码"), 90), spmc,
                   col("SL", QStringLiteral("数量|本次"), 60), jj, col("JE", QStringLiteral("金额"), 80)});
    }
    void TearDown() override
    {
        test::grantOtherRights(QString());
        GridFixture::TearDown();
    }

    // Rows come back ordered by XH, so element i is column i only while no XH is missing.
    std::vector<StoredRow> stored(const QString& key)
    {
        std::vector<StoredRow> out;
        QSqlQuery q = db().exec(QStringLiteral("SELECT XH, T_Name, T_KD, T_XS FROM GG_BD WHERE BBName=? ORDER BY XH"),
                                {key});
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toString()});
        return out;
    }
    // Writes a row behind the dialog's back, with the title "列<xh>", to set up what a later
    // opening or apply finds.
    void store(const QString& key, int xh, int width, const char* shown)
    {
        db().execute(QStringLiteral("INSERT INTO GG_BD (BBName, XH, T_Name, T_KD, T_XS) VALUES (?,?,?,?,?)"),
                     {key, xh, QStringLiteral("列%1").arg(xh), width, QString::fromLatin1(shown)});
    }
    std::vector<int> widths() const
    {
        std::vector<int> out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out.push_back(grid->columnWidth(c));
        return out;
    }
    std::vector<bool> visibility() const
    {
        std::vector<bool> out;
        for (int c = 0; c < grid->columnCount(); ++c)
            out.push_back(grid->isColumnVisible(c));
        return out;
    }
    // Changes the list's value directly rather than by clicking, so the cost-column rule of the
    // dialog's click handling does not take part.
    static void setShown(TGGBD& dlg, int row, bool on)
    {
        dlg.list()->setValue(row, QStringLiteral("T_XS"), on ? QStringLiteral("T") : QStringLiteral("F"));
    }
};

// With nothing stored under XSD, the list is built from the grid. There is one row per column with
// XH equal to the column index, and widths and shown flags taken from the grid.
TEST_P(ColumnSetupTest, FirstOpeningListsTheGridsColumnsAndClosingWithoutSavingStoresNothing)
{
    TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("表栏"));
    EXPECT_EQ(dlg.size(), QSize(520, 345));
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("保存"));
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("清空"));
    EXPECT_EQ(dlg.findChild<QPushButton*>(QStringLiteral("BitBtn3"))->text(), QStringLiteral("退出"));
    auto* listGrid = dlg.findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(listGrid, nullptr);
    EXPECT_EQ(listGrid->column(0).title, QStringLiteral("表栏"));
    EXPECT_EQ(listGrid->columnWidth(0), 138);
    EXPECT_EQ(listGrid->columnWidth(1), 74);
    EXPECT_EQ(listGrid->columnWidth(2), 45);

    db::RecordSet* list = dlg.list();
    ASSERT_EQ(list->rowCount(), 5);
    const char* names[] = {"商品编码", "商品名称", "数量|本次", "进价", "金额"};
    const int widths[] = {90, 120, 60, 70, 80};
    const char* shown[] = {"T", "T", "T", "F", "T"};
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(list->text(r, u"BBName"), QStringLiteral("XSD"));
        EXPECT_EQ(list->value(r, u"XH").toInt(), r);
        EXPECT_EQ(list->text(r, u"T_Name"), QString::fromUtf8(names[r]));
        EXPECT_EQ(list->value(r, u"T_KD").toInt(), widths[r]);
        EXPECT_EQ(list->text(r, u"T_XS"), QString::fromLatin1(shown[r]));
    }
    EXPECT_EQ(listGrid->currentRow(), 0);

    // Closing without saving must neither write GG_BD nor show a message.
    dlg.BitBtn3Click();
    EXPECT_TRUE(stored(QStringLiteral("XSD")).empty());
    EXPECT_TRUE(ui.shown.empty());
}

// Both two-level titles share the upper text, so their left parts are identical. The rendered
// title cells of rows 1 and 2 must differ in pixels, which shows the lower text is visible in
// each.
TEST_P(ColumnSetupTest, TwoLevelTitlesThatShareTheirUpperTextAreToldApartInTheList)
{
    grid::DataGrid target;
    target.setModel(model.get());
    target.setColumns({col("SPBM", QStringLiteral("编码")),
                       col("SPMC", QStringLiteral("生日（只能输入任意一个）|公历生日")),
                       col("SL", QStringLiteral("生日（只能输入任意一个）|农历生日"))});
    TGGBD dlg(&target, QStringLiteral("YG"), QString());
    dlg.show();
    QApplication::processEvents();
    QTableView* view = dlg.grid()->view();
    const QImage shot = view->viewport()->grab().toImage();
    auto titleCell = [&](int row) {
        return shot.copy(view->visualRect(dlg.grid()->gridModel()->index(row, 0)));
    };
    EXPECT_NE(titleCell(1), titleCell(2)) << "both rows show the same cut-off text";
}

// Saving writes all five rows and reports success. Closing then applies the list, so column 1
// takes the edited width 150.
TEST_P(ColumnSetupTest, SaveStoresTheRowsAndTheNextOpeningReadsThem)
{
    {
        TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
        dlg.list()->setValue(1, QStringLiteral("T_KD"), 150);
        EXPECT_TRUE(dlg.BitBtn1Click());
        ASSERT_EQ(ui.shown.size(), 1u);
        EXPECT_EQ(ui.shown[0].text, QStringLiteral("保存成功！"));
        EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示："));
        dlg.BitBtn3Click();
    }
    auto rows = stored(QStringLiteral("XSD"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[1].width, 150);
    EXPECT_EQ(rows[3].shown, QStringLiteral("F"));
    EXPECT_EQ(rows[2].name, QStringLiteral("数量|本次"));
    EXPECT_EQ(grid->columnWidth(1), 150);  // closing applied the list

    // The grid changes; the next opening lists what was stored, not the grid.
    grid->setColumnWidth(0, 33);
    // The grid's column 0 is now 33, but the list shows the stored 90, so a stored setup takes
    // precedence over the grid's current state.
    TGGBD again(grid.get(), QStringLiteral("XSD"), QString());
    ASSERT_EQ(again.list()->rowCount(), 5);
    EXPECT_EQ(again.list()->value(0, u"T_KD").toInt(), 90);
    again.list()->setValue(0, QStringLiteral("T_KD"), 95);
    EXPECT_TRUE(again.BitBtn1Click());
    EXPECT_EQ(stored(QStringLiteral("XSD"))[0].width, 95);
    EXPECT_TRUE(stored(QStringLiteral("ChoiceKCSP")).empty());
}

// With GG_BD dropped, the save fails. The message carries a reason after the fixed prefix, the
// list keeps its unsaved edits, and no transaction is left open.
TEST_P(ColumnSetupTest, FailedSaveReportsTheReasonAndKeepsTheChanges)
{
    TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
    db().execute(QStringLiteral("DROP TABLE GG_BD"));
    EXPECT_FALSE(dlg.BitBtn1Click());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_TRUE(ui.shown[0].text.startsWith(QStringLiteral("保存失败！原因：")));
    EXPECT_GT(ui.shown[0].text.size(), QStringLiteral("保存失败！原因：").size());
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dlg.list()->hasPendingChanges());
    EXPECT_FALSE(db().inTransaction());
}

// With two frozen columns at least three rows must be shown. The list starts T,T,T,F,T, and hiding
// rows 2 and 4 leaves two, so closing is refused with a warning and the grid is left as it was.
// Showing row 4 again gives three, so the close goes through and applies T,T,F,F,T without saving.
TEST_P(ColumnSetupTest, TwoFrozenColumnsNeedThreeShownRowsToClose)
{
    grid->setFrozenColumnCount(2);
    TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
    dlg.show();
    setShown(dlg, 2, false);
    setShown(dlg, 4, false);  // two shown rows left
    dlg.BitBtn3Click();
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("显示列不能少于3！"));
    EXPECT_EQ(ui.shown[0].caption, QStringLiteral("提示："));
    EXPECT_EQ(ui.shown[0].icon, MsgIcon::Warning);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true, false, true}));  // nothing applied yet

    setShown(dlg, 4, true);
    dlg.BitBtn3Click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, false, false, true}));
    EXPECT_TRUE(stored(QStringLiteral("XSD")).empty());  // applied, not saved
}

// Five rows of width 50 are stored. Clearing empties only the list until the save deletes them
// all. Closing with an empty list leaves the widths untouched, and the next opening rebuilds from
// the grid, so row 4 shows JE's own width of 80.
TEST_P(ColumnSetupTest, ClearingDeletesEveryRowAndTheNextOpeningRebuildsTheList)
{
    for (int xh = 0; xh < 5; ++xh)
        store(QStringLiteral("XSD"), xh, 50, "T");
    grid->setFrozenColumnCount(2);  // an empty list passes the frozen-columns check
    const auto before = widths();
    {
        TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
        ASSERT_EQ(dlg.list()->rowCount(), 5);
        dlg.BitBtn2Click();
        EXPECT_EQ(dlg.list()->rowCount(), 0);
        EXPECT_EQ(stored(QStringLiteral("XSD")).size(), 5u);  // written by the save
        EXPECT_TRUE(dlg.BitBtn1Click());
        dlg.BitBtn3Click();
        EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    EXPECT_TRUE(stored(QStringLiteral("XSD")).empty());
    EXPECT_EQ(widths(), before);
    TGGBD again(grid.get(), QStringLiteral("XSD"), QString());
    EXPECT_EQ(again.list()->rowCount(), 5);
    EXPECT_EQ(again.list()->value(4, u"T_KD").toInt(), 80);
}

// Rows exist only under the empty key and ChoiceKCSP. Applying XSD, or an empty key, must change
// nothing, while ChoiceKCSP sets column 0 to width 10 and hides it.
TEST_P(ColumnSetupTest, ApplyWithAnEmptyKeyOrAKeyWithoutRowsChangesNothing)
{
    store(QStringLiteral(""), 0, 10, "F");
    store(QStringLiteral("ChoiceKCSP"), 0, 10, "F");
    const auto w = widths();
    const auto v = visibility();
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"));
    grid::ApplyColumnSetup(grid.get(), QString());
    EXPECT_EQ(widths(), w);
    EXPECT_EQ(visibility(), v);
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("ChoiceKCSP"));
    EXPECT_EQ(grid->columnWidth(0), 10);
    EXPECT_FALSE(grid->isColumnVisible(0));
}

// XH 3 has no row, so column 3 keeps width 70 and stays hidden, and every other column takes the
// row with its own XH. Expected: widths 91,121,61,70,81 and shown T,F,T,(unchanged F),F.
TEST_P(ColumnSetupTest, ApplyGoesByColumnIndexSoADeletedRowShiftsNothing)
{
    store(QStringLiteral("XSD"), 0, 91, "T");
    store(QStringLiteral("XSD"), 1, 121, "F");
    store(QStringLiteral("XSD"), 2, 61, "T");
    store(QStringLiteral("XSD"), 4, 81, "F");  // the row of column 3 was deleted
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"));
    EXPECT_EQ(widths(), (std::vector<int>{91, 121, 61, 70, 81}));
    EXPECT_EQ(visibility(), (std::vector<bool>{true, false, true, false, false}));

    // The dialog applies by XH as well after a row is deleted from its list.
    TGGBD dlg(grid.get(), QStringLiteral("XSD"), QString());
    // The list holds four rows. Deleting list row 1 (XH 1) moves XH 2 to list row 1, which takes
    // width 66. On close, column 1 has no row and keeps the 100 set on the grid, while column 2
    // gets 66.
    ASSERT_EQ(dlg.list()->rowCount(), 4);
    dlg.list()->deleteRow(1);  // XH 1
    dlg.list()->setValue(1, QStringLiteral("T_KD"), 66);  // XH 2
    grid->setColumnWidth(1, 100);
    dlg.BitBtn3Click();
    EXPECT_EQ(widths(), (std::vector<int>{91, 100, 66, 70, 81}));
}

// The first three columns have no field, a compute function, and a field absent from the record
// set, and all three keep their widths and stay shown. Only SPBM at index 3 takes the stored width
// 11 and 'F'.
TEST_P(ColumnSetupTest, ApplyLeavesColumnsWithoutAFieldAndCalculatedColumnsAlone)
{
    GridColumn none;
    none.title = QStringLiteral("空");
    none.width = 40;
    GridColumn calc;
    calc.title = QStringLiteral("毛利");
    calc.width = 50;
    calc.compute = [](const db::RecordSet&, int) { return QVariant(); };
    GridColumn missing = col("NOSUCH", QStringLiteral("无此列"), 30);
    grid->setColumns({none, calc, missing, col("SPBM", QStringLiteral("商品编码"), 90)});
    for (int xh = 0; xh < 4; ++xh)
        store(QStringLiteral("XSD"), xh, 11, "F");
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"));
    EXPECT_EQ(widths(), (std::vector<int>{40, 50, 30, 11}));
    EXPECT_EQ(visibility(), (std::vector<bool>{true, true, true, false}));
}

// JJ counts as a cost column: its stored 'T' is not honoured without right QX-10, though its width
// of 75 still is. Row 1's 'F' hides SPMC.
TEST_P(ColumnSetupTest, CostColumnsStayHiddenWithoutRightTen)
{
    store(QStringLiteral("XSD"), 3, 75, "T");  // JJ
    store(QStringLiteral("XSD"), 1, 125, "F");
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"));
    EXPECT_FALSE(grid->isColumnVisible(3));
    EXPECT_EQ(grid->columnWidth(3), 75);
    EXPECT_FALSE(grid->isColumnVisible(1));

    // A field named by the caller counts as a cost column too.
    grid->setColumnVisible(4, false);
    db().execute(QStringLiteral("UPDATE GG_BD SET T_XS='T'"));
    // The caller adds ML and JE as cost fields. After every row is set to 'T', SPMC is shown again
    // but JJ stays hidden.
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"), QStringLiteral("ML,JE,"));
    EXPECT_TRUE(grid->isColumnVisible(1));
    EXPECT_FALSE(grid->isColumnVisible(3));

    test::grantOtherRights(QStringLiteral("QX-10,"));
    grid::ApplyColumnSetup(grid.get(), QStringLiteral("XSD"));
    EXPECT_TRUE(grid->isColumnVisible(3));
}

// The list's third column (index 2) is the shown flag, and the caller names SL as a cost field.
// Without right ten a click cannot tick the hidden cost column JJ. An ordinary column can be
// unticked, and SL can be hidden but a second click does not bring it back. Closing applies the
// result to the grid.
TEST_P(ColumnSetupTest, TheDialogCannotTickACostColumnWithoutRightTen)
{
    TGGBD dlg(grid.get(), QStringLiteral("XSD"), QStringLiteral("SL"));
    dlg.resize(520, 345);
    dlg.show();
    QApplication::processEvents();
    grid::DataGrid* list = dlg.grid();
    QTableView* v = list->view();
    auto click = [&](int row) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(list->gridModel()->index(row, 2)).center());
    };
    click(3);  // JJ, hidden
    EXPECT_EQ(dlg.list()->text(3, u"T_XS"), QStringLiteral("F"));
    click(0);  // an ordinary column
    EXPECT_EQ(dlg.list()->text(0, u"T_XS"), QStringLiteral("F"));
    // A cost column that is shown may be hidden, and then not shown again.
    click(2);  // SL, named by the caller
    EXPECT_EQ(dlg.list()->text(2, u"T_XS"), QStringLiteral("F"));
    click(2);
    EXPECT_EQ(dlg.list()->text(2, u"T_XS"), QStringLiteral("F"));
    dlg.close();
    EXPECT_FALSE(grid->isColumnVisible(2));

    // With QX-10 granted, the same click on JJ's row ticks it, and closing shows column 3.
    test::grantOtherRights(QStringLiteral("QX-10,"));
    TGGBD withRight(grid.get(), QStringLiteral("XSD"), QString());
    withRight.resize(520, 345);
    withRight.show();
    QApplication::processEvents();
    QTableView* v2 = withRight.grid()->view();
    QTest::mouseClick(v2->viewport(), Qt::LeftButton, {},
                      v2->visualRect(withRight.grid()->gridModel()->index(3, 2)).center());
    EXPECT_EQ(withRight.list()->text(3, u"T_XS"), QStringLiteral("T"));
    withRight.close();
    EXPECT_TRUE(grid->isColumnVisible(3));
}

TEST_P(ColumnSetupTest, ShowColumnSetupRunsTheDialogModally)
{
    bool seen = false;
    // The zero-delay timer fires inside the dialog's modal event loop, where it finds the visible
    // TGGBD. If none is found, 'seen' stays false and the test fails.
    QTimer::singleShot(0, [&] {
        TGGBD* dlg = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<TGGBD*>(w); d && d->isVisible())
                dlg = d;
        if (!dlg)
            return;
        seen = dlg->list()->rowCount() == 5;
        dlg->list()->setValue(0, QStringLiteral("T_KD"), 44);
        dlg->BitBtn3Click();
    });
    // The call returns only after the timer's close. That close applied width 44 to column 0
    // without saving anything.
    grid::ShowColumnSetup(grid.get(), QStringLiteral("XSD"), QString());
    EXPECT_TRUE(seen);
    EXPECT_EQ(grid->columnWidth(0), 44);
    EXPECT_TRUE(stored(QStringLiteral("XSD")).empty());
}

// Each instance is named after its backend, for example in test filters.
INSTANTIATE_TEST_SUITE_P(Backends, ColumnSetupTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(backendName(info.param)); });
