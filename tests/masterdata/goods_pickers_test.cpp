// The goods pickers: the stock goods list by NOFKC, the category lists, the choice and the
// hand-back by caller tag, through their controls.

#include "base/settings.h"
#include "masterdata/goods_picker_windows.h"
#include "services/caller_tags.h"
#include "session/rights.h"
#include "support/backend_fixture.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace lanxu;
using namespace lanxu::masterdata;

namespace {

// Tests the goods pickers: StockGoodsList's query under the NOFKC setting and its argument, the
// category tree and filter box shared by TFormChoiceKcSP, TFormChoiceSP and TXZSP, choosing by
// double click or "+", cost columns behind a right, rewriting initials, and the tree picker's
// hand-back by caller tag. SetUp grants other right 10 and seeds three categories, "011" nested
// under "01", and four goods, one without a category. Every picker is driven through PickerWindow,
// whose grid, tree and filter box the helpers read and click.
class GoodsPickersTest : public test::BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // Right 10 shows the cost columns; the rights test switches it off.
        test::grantOtherRights(QStringLiteral("QX-10,"));
        for (const auto& [bm, mc] : {std::pair{"01", "食品"}, std::pair{"011", "糖果"}, std::pair{"02", "饮料"}})
            db().execute("insert into bm_splb (bm, mc) values (?, ?)", {bm, QString::fromUtf8(mc)});
        addGoods("010001", "面包", "01", "mb");
        addGoods("011001", "奶糖", "011", "nt");
        addGoods("020001", "可乐", "02", "kl");
        addGoods("990001", "散货", QVariant(), "sh");  // no category
    }
    void TearDown() override
    {
        // Resets the rights so no other test inherits them.
        test::grantOtherRights(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BackendTest::TearDown();
    }
    void addGoods(const char* bm, const char* mc, const QVariant& lb, const char* jp)
    {
        db().execute("insert into bm_sp (bm, mc, lb, jp, lsj, jj) values (?, ?, ?, ?, ?, ?)",
                     {bm, QString::fromUtf8(mc), lb, jp, dec("3.5"), dec("2.1")});
    }
    void addStock(const char* ck, const char* sp, const char* ph, const QDate& yxqz, const char* kcsl)
    {
        // Every stock row has cost price 2 and amount 0; only the quantity and batch vary.
        db().execute("insert into kc_kcdtb (ckbm, spbm, scph, yxqz, kcsl, kcje, cbjj) values (?, ?, ?, ?, ?, ?, ?)",
                     {ck, sp, ph, yxqz, dec(kcsl), dec("0"), dec("2")});
    }
    static QStringList shownCodes(PickerWindow& w)
    {
        QStringList out;
        grid::DataGrid* g = w.grid();
        const int bm = g->columnOfField(u"BM");
        // Reads BM in the grid's displayed order, after tree choice and filter.
        for (int r = 0; r < g->gridModel()->rowCount(); ++r)
            out << g->gridModel()->index(r, bm).data().toString();
        return out;
    }
    static void doubleClickRow(PickerWindow& w, int modelRow)
    {
        QTableView* view = w.grid()->view();
        const QRect cell = view->visualRect(view->model()->index(modelRow, 0));
        // Double-clicks the centre of the row's first cell in the viewport, as a user would.
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    }

    test::TempProgramFolder folder;
};

TEST_P(GoodsPickersTest, StockListByNegativeStockSettingAndArgument)
{
    // Goods with two batches, with stock 0, and without a stock row in warehouse 01.
    addGoods("010002", "牛奶", "01", "nn");
    addGoods("010003", "饼干", "01", "bg");
    addStock("01", "010001", "B2", QDate(2025, 6, 1), "5");
    addStock("01", "010001", "B1", QDate(2024, 12, 1), "3");
    addStock("01", "010002", " ", QDate(), "0");
    addStock("02", "010003", " ", QDate(), "9");  // another warehouse's stock does not count

    // Expected row counts for "010001" (two batches), "010002" (stock 0) and "010003" (no stock
    // row in warehouse "01").
    const struct {
        const char* nofkc;
        int argument;
        int twoBatches, zeroStock, noStockRow;
    } cases[] = {
        {"F", 0, 2, 1, 1}, {"T", 0, 2, 0, 0}, {"X", 0, 2, 1, 0}, {"", 0, 2, 1, 0}, {"F", 1, 2, 0, 0},
    };
    StockGoodsList list(db());
    // Without CKBM the query is not run and the list stays closed.
    list.ShowMsg(0);  // no warehouse: nothing is run
    EXPECT_FALSE(list.isOpen());
    list.CKBM = "01";
    list.LB = "01";
    for (const auto& c : cases) {
        settings::write(settings::xsd::NOFKC, QString::fromLatin1(c.nofkc));
        list.ShowMsg(c.argument);
        const db::RecordSet& rows = list.list();
        int counts[3] = {};
        for (int r = 0; r < rows.rowCount(); ++r)
            for (int g = 0; g < 3; ++g)
                counts[g] += rows.text(r, u"BM") == QStringLiteral("01000%1").arg(g + 1);
        EXPECT_EQ(counts[0], c.twoBatches) << c.nofkc << c.argument;
        EXPECT_EQ(counts[1], c.zeroStock) << c.nofkc << c.argument;
        EXPECT_EQ(counts[2], c.noStockRow) << c.nofkc << c.argument;
        // The batches by expiry.
        ASSERT_GE(rows.rowCount(), 2);
        EXPECT_EQ(rows.text(0, u"SCPH"), "B1");
        EXPECT_EQ(rows.text(1, u"SCPH"), "B2");
    }

    // "F": the goods without a stock row once, with empty stock columns; no column name twice;
    // stock figures exact.
    settings::write(settings::xsd::NOFKC, QStringLiteral("F"));
    list.ShowMsg(0);
    const db::RecordSet& rows = list.list();
    const int none = rows.locate(u"BM", "010003");
    ASSERT_GE(none, 0);
    // Goods without a stock row appear once, with null stock columns.
    EXPECT_TRUE(rows.value(none, u"KCSL").isNull());
    EXPECT_TRUE(rows.value(none, u"SCPH").isNull());
    // removeDuplicates returns how many it removed; 0 means the stock columns added no second BM
    // or MC.
    EXPECT_EQ(rows.columnNames().removeDuplicates(), 0);
    EXPECT_EQ(rows.decimal(rows.locate(u"SCPH", "B2"), u"KCSL"), Decimal(5));
    EXPECT_EQ(rows.value(rows.locate(u"SCPH", "B2"), u"YXQZ").toDate(), QDate(2025, 6, 1));
}

TEST_P(GoodsPickersTest, ACategoryListsTheGoodsOfItsSubcategoriesInEveryPicker)
{
    // With "F" the stock picker also lists goods without stock, so its root holds all four goods
    // like the others.
    settings::write(settings::xsd::NOFKC, QStringLiteral("F"));
    TFormChoiceKcSP stock(nullptr);
    stock.CKBM = "01";
    stock.ShowMsg(0);
    TFormChoiceSP all(nullptr);
    TXZSP tree(nullptr);
    // TXZSP loads its goods when shown.
    tree.show();
    for (PickerWindow* w : std::initializer_list<PickerWindow*>{&stock, &all, &tree}) {
        ASSERT_NE(w->tree(), nullptr);
        // The root lists every goods, the one without a category too.
        QStringList root = shownCodes(*w);
        // Sorted because the root's order differs between pickers.
        root.sort();
        EXPECT_EQ(root, (QStringList{"010001", "011001", "020001", "990001"})) << w->objectName().toStdString();
        ASSERT_TRUE(w->tree()->choose("01"));
        EXPECT_EQ(shownCodes(*w), (QStringList{"010001", "011001"})) << w->objectName().toStdString();
        // The filter searches code, name and initials.
        w->filterBox()->setText("NT");
        EXPECT_EQ(shownCodes(*w), QStringList{"011001"});
        w->filterBox()->clear();
    }
}

TEST_P(GoodsPickersTest, ARowWithoutCodeIsNeverChosen)
{
    addGoods("", "无编码", "01", "wbm");
    TFormChoiceSP all(nullptr);
    all.show();
    ASSERT_TRUE(all.tree()->choose("01"));
    // The empty code sorts first, so it is model row 0.
    ASSERT_EQ(shownCodes(all), (QStringList{"", "010001", "011001"}));

    // Double-clicking a row without a code neither closes nor accepts.
    doubleClickRow(all, 0);
    EXPECT_TRUE(all.isVisible());
    EXPECT_EQ(all.result(), QDialog::Rejected);
    EXPECT_TRUE(all.SPBM.isEmpty());

    all.grid()->setCurrentRow(all.goods().list().locate(u"BM", "011001"));
    // "+" chooses the current row from any control, and the filter box does not get the character.
    QTest::keyClick(all.filterBox(), Qt::Key_Plus);  // "+" anywhere, and not typed
    EXPECT_TRUE(all.filterBox()->text().isEmpty());
    EXPECT_FALSE(all.isVisible());
    EXPECT_EQ(all.result(), QDialog::Accepted);
    EXPECT_EQ(all.SPBM, "011001");
}

TEST_P(GoodsPickersTest, CostColumnsNeedRight10)
{
    for (const bool withRight : {true, false}) {
        // "QX-21," lacks right 10, so the cost columns must hide.
        test::grantOtherRights(withRight ? QStringLiteral("QX-10,") : QStringLiteral("QX-21,"));
        TFormChoiceKcSP stock(nullptr);
        TFormChoiceSP all(nullptr);
        TXZSP tree(nullptr);
        tree.show();
        for (const char* field : {"CBJJ", "KCJE", "JJ"})
            EXPECT_EQ(stock.grid()->isColumnVisible(stock.grid()->columnOfField(QString::fromLatin1(field))),
                      withRight)
                << field;
        EXPECT_EQ(all.grid()->isColumnVisible(all.grid()->columnOfField(u"JJ")), withRight);
        EXPECT_EQ(tree.grid()->isColumnVisible(tree.grid()->columnOfField(u"JJ")), withRight);
        // The retail price shows whatever the rights.
        EXPECT_TRUE(stock.grid()->isColumnVisible(stock.grid()->columnOfField(u"LSJ")));
    }
}

TEST_P(GoodsPickersTest, TheStockPickerHandsTheChosenRowToItsCaller)
{
    addStock("01", "010001", "B1", QDate(2024, 12, 1), "3");
    TFormChoiceKcSP stock(nullptr);
    stock.CKBM = "01";
    stock.ShowMsg(0);
    stock.show();
    ASSERT_TRUE(stock.tree()->choose("01"));
    const int batch = stock.goods().list().locate(u"SCPH", "B1");
    ASSERT_GE(batch, 0);
    // The list row is mapped to the grid row before clicking.
    doubleClickRow(stock, stock.goods().model().modelRow(batch));
    EXPECT_EQ(stock.result(), QDialog::Accepted);
    const std::optional<PickedRow> chosen = stock.chosen();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->text(u"BM"), "010001");
    EXPECT_EQ(chosen->text(u"MC"), QStringLiteral("面包"));
    // CBJJ comes from the stock row, LSJ from the goods.
    EXPECT_EQ(chosen->decimal(u"CBJJ"), Decimal(2));
    EXPECT_EQ(chosen->decimal(u"LSJ"), Decimal::fromString(u"3.5"));
}

TEST_P(GoodsPickersTest, PinyinInitialsWriteOnlyTheInitials)
{
    TFormChoiceSP all(nullptr);
    all.show();
    ASSERT_TRUE(all.tree()->choose("01"));
    // Another workstation changes a price while the picker is open.
    connect()->execute("update bm_sp set lsj=? where bm=?", {dec("9.9"), "010001"});
    db().execute("update bm_sp set mc=? where bm=?", {QStringLiteral("面包"), "010001"});
    ui.answers = {Answer::Yes};
    all.findChild<QPushButton*>("BitBtn_jp")->click();
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("您确定要重新生成简拼吗？")});
    // Regenerated from the name in capitals, replacing the seeded "mb".
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"010001"}).toString(), "MB");
    // Only goods shown under the chosen category are rewritten.
    EXPECT_EQ(db().scalar("select jp from bm_sp where bm=?", {"020001"}).toString(), "kl");  // not shown
    // Only jp is written, so the other connection's price survives.
    EXPECT_EQ(Decimal::fromVariant(db().scalar("select lsj from bm_sp where bm=?", {"010001"}), 4),
              Decimal::fromString(u"9.9"));
    EXPECT_FALSE(all.goods().list().hasPendingChanges());
}

TEST_P(GoodsPickersTest, TheTreePickerHandsTheCodeBackByCallerTag)
{
    QStringList handed;
    // Callbacks registered under the picker's name by tag; "TXSD" gets none.
    callerTags("TXZSP").set("tTXM", [&](const PickedRow& row) { handed << "tTXM:" + row.text(u"BM"); });
    callerTags("TXZSP").set("tTXMBQ", [&](const PickedRow& row) { handed << "tTXMBQ:" + row.text(u"BM"); });
    TXZSP tree(nullptr);

    for (const char* tag : {"tTXMBQ", "tTXM", "TXSD"}) {
        tree.CallerTag = tag;
        tree.show();
        // Each showing starts with an empty filter and the same size.
        EXPECT_TRUE(tree.filterBox()->text().isEmpty());
        EXPECT_EQ(tree.size(), QSize(900, 565));
        tree.filterBox()->setText("kl");
        // Return moves on in the grid without choosing.
        QTest::keyClick(tree.grid()->view(), Qt::Key_Return);  // Enter moves on, chooses nothing
        EXPECT_TRUE(tree.isVisible());
        QTest::keyClick(tree.grid()->view(), Qt::Key_Plus);
        EXPECT_FALSE(tree.isVisible());
        // A tag without a callback closes the window rejected.
        EXPECT_EQ(tree.result(), QString::fromLatin1(tag) == "TXSD" ? QDialog::Rejected : QDialog::Accepted);
    }
    // One hand-back per tag with a callback, in the order shown.
    EXPECT_EQ(handed, (QStringList{"tTXMBQ:020001", "tTXM:020001"}));
    // Unregistered so later tests see no callbacks.
    callerTags("TXZSP").set("tTXM", {});
    callerTags("TXZSP").set("tTXMBQ", {});
}

TEST_P(GoodsPickersTest, TheTreePickerReadsTheConnectionOfEachShowing)
{
    TXZSP tree(nullptr);
    tree.show();
    EXPECT_EQ(shownCodes(tree).size(), 4);
    tree.hide();
    // Hiding drops the goods list, so the next showing builds it on the connection current then.
    EXPECT_EQ(tree.goods(), nullptr);
    // The context gets a new connection, as after a reconnect.
    ctx->setDb(connect());  // reconnected: the old connection is gone
    addGoods("020002", "雪碧", "02", "xb");
    tree.show();
    EXPECT_EQ(shownCodes(tree).size(), 5);
    EXPECT_EQ(&tree.goods()->database(), &db());
}

// Instantiates the parameterized tests once per backend.
LANXU_BACKENDS(GoodsPickersTest);

}  // namespace
