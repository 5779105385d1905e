/*
 * Tests the stock windows and their services: the stock detail TKC_KCDTB with its filters, its
 * deletion of empty rows and its average-cost reset. It also covers the grouped totals TBBKCDTBHZ
 * opened from it, the stock-limit and expiry alarms, and how the operator's rights hide the amount
 * and cost columns. The fixture grants rights, sets default warehouse 01 and seeds three goods and
 * five stock rows through stock(), which gives every row cost 3. CostResetTest posts documents
 * before and after one resetAverageCosts call and checks each goods' final stock row.
 */
#include "reports/stock_windows.h"
#include "services/reports/stock_reports.h"
#include "support/backend_fixture.h"
#include "support/document_builder.h"
#include "support/posting_checks.h"
#include "ui/category_tree.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// G1 (category 01, price 3.5, limit 5) in three rows, G2 (0101, no price) in two empty rows,
// the first holding a deposit, G3 (02, limit 5) without stock.
class StockReportsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The tests below show right 10 behind the cost reset and the cost column, 11 behind
        // amounts, and 16 unlocking the warehouse choice.
        grantOtherRights(QStringLiteral("QX-10,11,16,21,"));
        login().DefaultWarehouse = QStringLiteral("01");
        db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', '分店')");
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('01', '饮料')");
        db().execute("INSERT INTO BM_SP (BM, MC, LB, JJ, KCXX, TXM) VALUES ('G1', '可乐', '01', ?, ?, '690001')",
                     {dec("3.5"), dec("5")});
        db().execute("INSERT INTO BM_SP (BM, MC, LB) VALUES ('G2', '雪碧', '0101')");
        db().execute("INSERT INTO BM_SP (BM, MC, LB, KCXX) VALUES ('G3', '芬达', '02', ?)", {dec("5")});
        // Over every warehouse G1 sums to 2 in quantity and 7 in value, the footer figures checked
        // below. G2's rows hold nothing, and its blank-batch row holds only a deposit.
        stock("01", "G1", " ", "2", "6", "0");
        stock("02", "G1", " ", "2", "7", "0");
        stock("01", "G1", "B2", "-2", "-6", "0");
        stock("01", "G2", " ", "0", "0", "1");
        stock("01", "G2", "B1", "0", "0", "0");
    }
    // Every row gets cost 3, which is the cost the reset must keep for G2, since G2 has no price.
    void stock(const char* ck, const char* goods, const char* batch, const char* qty, const char* value,
               const char* held)
    {
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, KCJE, CBJJ, JCSL) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {ck, goods, batch, dec(qty), dec(value), dec("3"), dec(held)});
    }
    std::unique_ptr<TKC_KCDTB> openDetail()
    {
        auto w = std::make_unique<TKC_KCDTB>(nullptr, db());
        w->show();  // builds the tree, which runs the query on its root
        return w;
    }
    static QComboBox* box(QWidget& w, const char* name) { return w.findChild<QComboBox*>(QLatin1String(name)); }
    // Chooses by item data, the warehouse key. An unknown key gives findData -1, and that index
    // clears the box.
    static void chooseWarehouse(QWidget& w, const char* key)
    {
        QComboBox* b = box(w, "DBLookupComboBox_ck");
        b->setCurrentIndex(b->findData(QString::fromUtf8(key)));
    }
    // Fetches every row before counting, so the count covers the whole result.
    static int rows(ReportWindow& w)
    {
        w.query().fetchAll();
        return w.query().rows().rowCount();
    }
};

TEST_P(StockReportsTest, DetailByWarehouseRangeCategoryAndFilter)
{
    auto w = openDetail();
    EXPECT_EQ(rows(*w), 2) << "warehouse 01, without empty rows";
    // Over every warehouse, entries 0 and 3 of ComboBox2 give all 5 rows. Entry 1 gives G1's 3
    // rows with stock, and entry 2 gives G2's 2 empty rows.
    chooseWarehouse(*w, "全部");
    box(*w, "ComboBox2")->setCurrentIndex(0);  // "全部商品" runs again
    EXPECT_EQ(rows(*w), 5);
    EXPECT_EQ(w->grid()->footerText(u"KCSL"), QStringLiteral("2"));
    EXPECT_EQ(w->grid()->footerText(u"KCJE"), QStringLiteral("7.00"));
    box(*w, "ComboBox2")->setCurrentIndex(3);  // the empty entry is "全部商品" too
    EXPECT_EQ(rows(*w), 5);
    box(*w, "ComboBox2")->setCurrentIndex(1);
    EXPECT_EQ(rows(*w), 3);
    box(*w, "ComboBox2")->setCurrentIndex(2);
    EXPECT_EQ(rows(*w), 2);
    box(*w, "ComboBox2")->setCurrentIndex(0);
    chooseWarehouse(*w, "02");
    w->SpeedButton1Click();
    EXPECT_EQ(rows(*w), 1);
    chooseWarehouse(*w, "全部");
    // Category 01 takes in G2 of 0101, so all 5 rows stay; G3 of 02 has no stock rows to add.
    w->findChild<CategoryTree*>(QStringLiteral("TV_LB"))->choose(QStringLiteral("01"));
    EXPECT_EQ(rows(*w), 5) << "a category takes its sub-categories";
    // The bar code 690001 belongs to G1 alone, which leaves its 3 rows.
    w->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("690001"));
    EXPECT_EQ(rows(*w), 3);
    EXPECT_EQ(w->grid()->footerText(0), QStringLiteral("合计:(5条)"));
}

TEST_P(StockReportsTest, DeletingEmptyRowsKeepsDepositsAndCostResetSkipsGoodsWithoutPrice)
{
    auto w = openDetail();
    // Of the two empty rows only G2's B1 goes. The blank-batch row holds a deposit of 1 and stays,
    // leaving 4 rows.
    w->Button1Click();
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_KCDTB").toInt(), 4);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_KCDTB WHERE SPBM = 'G2' AND SCPH = 'B1'").toInt(), 0);

    // Each G1 row is revalued at its price 3.5, so 2 × 3.5 = 7 and -2 × 3.5 = -7. G2 has no price
    // and keeps cost 3.
    w->HSFSClick();
    const struct {
        const char* ck;
        const char* batch;
        const char* value;
    } g1[] = {{"01", " ", "7"}, {"02", " ", "7"}, {"01", "B2", "-7"}};
    for (const auto& r : g1) {
        SCOPED_TRACE(r.ck);
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT CBJJ FROM KC_KCDTB WHERE CKBM = ? AND SPBM = 'G1' AND SCPH = ?",
                                                   {r.ck, r.batch}), 6),
                  Decimal::fromString(QStringLiteral("3.5")));
        EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT KCJE FROM KC_KCDTB WHERE CKBM = ? AND SPBM = 'G1' AND SCPH = ?",
                                                   {r.ck, r.batch}), 4),
                  Decimal::fromString(QString::fromLatin1(r.value)));
    }
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT CBJJ FROM KC_KCDTB WHERE SPBM = 'G2'"), 6),
              Decimal::fromString(QStringLiteral("3")));
}

TEST_P(StockReportsTest, CostResetNeedsRightTenOfTheOperator)
{
    // Operator 005 holds only right 11, so the reset throws and warehouse 02's cost stays at 3.
    db().execute("INSERT INTO BM_YG (BM, MC, DLMC, QXQT) VALUES ('005', '店员', 'u5', 'QX-11,')");
    EXPECT_THROW(resetAverageCosts(db(), QStringLiteral("005")), std::runtime_error);
    EXPECT_EQ(Decimal::fromVariant(db().scalar("SELECT CBJJ FROM KC_KCDTB WHERE CKBM = '02'"), 6),
              Decimal::fromString(QStringLiteral("3")));
}

TEST_P(StockReportsTest, GroupedTotalsByCategoryNameTheCategory)
{
    auto w = openDetail();
    chooseWarehouse(*w, "全部");
    // BitBtn1Click returns the totals window it opens. G2's category 0101 has no entry in BM_SPLB,
    // so its group reads "0101:" with an empty name. G3 has no stock rows and forms no group.
    TBBKCDTBHZ* totals = w->BitBtn1Click();
    db::RecordSet& t = totals->totals();
    // The failure message carries the texts shown, so a refusal appears when the count is wrong.
    ASSERT_EQ(t.rowCount(), 2) << ui.texts().join(QLatin1Char('\n')).toStdString();
    // In the order of the group texts.
    EXPECT_EQ(t.text(0, u"MC"), QStringLiteral("0101:"));
    EXPECT_EQ(t.decimal(0, u"KCJE"), Decimal());
    EXPECT_EQ(t.text(1, u"MC"), QStringLiteral("01:饮料"));
    EXPECT_EQ(t.decimal(1, u"KCSL"), Decimal::fromString(QStringLiteral("2")));
    EXPECT_EQ(t.decimal(1, u"KCJE"), Decimal::fromString(QStringLiteral("7")));

    // By attribute: goods without one under an empty name; an empty grouping is refused.
    box(*totals, "ComboBox1")->setCurrentText(QStringLiteral("按其他属性"));
    ASSERT_EQ(t.rowCount(), 1);
    EXPECT_EQ(t.text(0, u"MC"), QString());
    ui.clear();
    box(*totals, "ComboBox1")->setCurrentText(QString());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("请选择汇总方式！")});
}

// What the operator may see of the stock detail, the totals show and no more: the warehouse of
// the detail (an empty default warehouse locked without right "16" is a warehouse of its own, not
// every warehouse) and the amounts only with right "11".
TEST_P(StockReportsTest, TheTotalsShowOnlyWhatTheDetailMayShow)
{
    const struct {
        const char* what;
        const char* home;
        const char* rights;
        int detailRows;
        QStringList totals;  // "MC KCSL [KCJE]" as the grid shows them
    } cases[] = {
        {"an empty default warehouse without right 16", "", "QX-10,11,", 0, {}},
        {"warehouse 02 without right 11", "02", "QX-10,16,", 1, {"01:饮料 2"}},
        {"warehouse 01 with right 11", "01", "QX-10,11,16,", 2, {"0101: 0 0.00", "01:饮料 0 0.00"}},
        {"every warehouse", "全部", "QX-11,16,", 3, {"0101: 0 0.00", "01:饮料 2 7.00"}},
    };
    // In warehouse 01, G1 nets to 0 in quantity and 0.00 in value (2 and -2, 6 and -6), while
    // every warehouse adds 02's 2 and 7. The detail counts only rows with stock, but in 01 the
    // totals still show 0101 from G2's empty rows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        grantOtherRights(QString::fromLatin1(c.rights));
        login().DefaultWarehouse = QString::fromUtf8(c.home);
        auto w = openDetail();
        EXPECT_EQ(rows(*w), c.detailRows);
        // The totals window is found as a child of the detail after a real click on BitBtn1.
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        auto* totals = w->findChild<TBBKCDTBHZ*>();
        ASSERT_NE(totals, nullptr);
        grid::GridModel* m = totals->grid()->gridModel();
        QStringList shown;
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int col = 0; col < m->columnCount(); ++col)
                cells << m->index(r, col).data().toString();
            shown << cells.join(QLatin1Char(' '));
        }
        EXPECT_EQ(shown, c.totals);
        // Right 11 alone decides whether KCJE appears in the grid, in the totals' records and
        // among the export fields.
        const bool amounts = QString::fromLatin1(c.rights).contains(QStringLiteral("11"));
        EXPECT_EQ(totals->grid()->columnOfField(u"KCJE") >= 0, amounts);
        EXPECT_EQ(totals->totals().columnIndex(u"KCJE") >= 0, amounts);
        for (const ExportField& f : totals->grid()->exportFields())
            EXPECT_TRUE(amounts || totals->grid()->column(f.column).field != QStringLiteral("KCJE"));
    }
}

TEST_P(StockReportsTest, StockLimitAlarmListsGoodsBelowTheirLimit)
{
    TBBKCBJ w(nullptr, db());
    // Nothing to filter by: no filter box.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("Edit1")), nullptr);
    for (const QLabel* l : w.findChildren<QLabel*>())
        EXPECT_NE(l->text(), QStringLiteral("过滤："));
    w.SpeedButton1Click();
    w.query().fetchAll();
    db::RecordSet& r = w.query().rows();
    // G1's total of 2 is below its limit of 5, and G3 has no stock against its limit of 5. G2 has
    // no limit and is not listed.
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.text(0, u"BM"), QStringLiteral("G1"));
    EXPECT_EQ(r.decimal(0, u"KCSL"), Decimal::fromString(QStringLiteral("2")));
    EXPECT_EQ(r.text(1, u"BM"), QStringLiteral("G3"));
    EXPECT_EQ(r.decimal(1, u"KCSL"), Decimal());
}

TEST_P(StockReportsTest, ExpiryAlarmCountsTodayInBothLists)
{
    db().execute("DELETE FROM KC_KCDTB");
    const QDate today = ui.fixedToday;
    const std::pair<const char*, int> expiring[] = {{"Y", -1}, {"T", 0}, {"P30", 30}, {"P31", 31}};
    for (const auto& [batch, days] : expiring)
        db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH, KCSL, YXQZ) VALUES ('01', 'G1', ?, ?, ?)",
                     {batch, dec("1"), today.addDays(days)});
    auto batches = [](TYXQ& w) {
        QStringList out;
        for (int i = 0; i < w.rows().rowCount(); ++i)
            out << w.rows().text(i, u"SCPH");
        out.sort();
        return out;
    };
    // The window runs its default query when it is built.
    TYXQ w(db());
    // The default list takes batches expiring from today through 30 days ahead, so T and P30, but
    // not P31 or Y.
    EXPECT_EQ(batches(w), (QStringList{"P30", "T"}));
    w.findChild<QRadioButton*>(QStringLiteral("CX2"))->setChecked(true);
    // CX2 lists what has expired up to and including today: Y and T.
    w.SpeedButton1Click();
    EXPECT_EQ(batches(w), (QStringList{"T", "Y"}));
    w.findChild<QRadioButton*>(QStringLiteral("CX1"))->setChecked(true);
    // A window of 0 days keeps only today's batch.
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("0"));
    w.SpeedButton1Click();
    EXPECT_EQ(batches(w), QStringList{"T"});
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("abc"));
    ui.clear();
    // A day count that is not a number shows an error and leaves the previous rows in place.
    w.SpeedButton1Click();
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.back().kind, Shown::Error);
    EXPECT_EQ(batches(w), QStringList{"T"}) << "nothing queried";
}

TEST_P(StockReportsTest, RightElevenWithoutTenShowsTheAmountButNotTheCost)
{
    // With right 11 but not 10, the amount shows while CBJJ is gone from the grid, the records and
    // the export, and the HSFS reset button is hidden. With 10 but not 11, KCJE is gone instead.
    grantOtherRights(QStringLiteral("QX-11,16,"));
    auto w = openDetail();
    EXPECT_GE(w->grid()->columnOfField(u"KCJE"), 0);
    EXPECT_EQ(w->grid()->columnOfField(u"CBJJ"), -1);
    EXPECT_EQ(w->query().rows().columnIndex(u"CBJJ"), -1);
    EXPECT_FALSE(w->findChild<QPushButton*>(QStringLiteral("HSFS"))->isVisible());
    for (const ExportField& f : w->grid()->exportFields())
        EXPECT_NE(w->grid()->column(f.column).field, QStringLiteral("CBJJ"));

    grantOtherRights(QStringLiteral("QX-10,16,"));
    auto noAmount = openDetail();
    EXPECT_EQ(noAmount->grid()->columnOfField(u"KCJE"), -1);
    EXPECT_EQ(noAmount->query().rows().columnIndex(u"KCJE"), -1);
}

LANXU_BACKENDS(StockReportsTest);

// The cost reset values a stock row by the units that carry value, as the average cost counts
// them: units on deposit left the value with their sale, so the reset does not give it back, and
// the receipts and withdrawals after it keep the goods' price as the cost.
class CostResetTest : public LedgerTest {};

TEST_P(CostResetTest, TheResetValuesOnlyTheUnitsNotOnDeposit)
{
    grantOtherRights(QStringLiteral("QX-10,12,"));
    const QDate day(2024, 5, 6);
    struct Case {
        const char* what;
        const char* goods;
        std::vector<DocLine> before;  // a receipt (SL JE) or a sale (SL JE ML JJ, mode by 'modes')
        std::vector<int> modes;       // per line: 0 receipt, else the sales mode
        std::vector<DocLine> after;
        std::vector<int> afterModes;
        const char* stock;  // "KCSL KCJE CBJJ JCSL" in the end
    };
    // Traced at price 5: G2 keeps 10 units with 4 on deposit, so the reset values 6 × 5 = 30, and
    // G3, with every unit on deposit, gets 0. G4's receipt of 1 for 5 brings it to 35. G5's
    // withdrawal takes the 4 deposit units out at no value, leaving 6 units still worth 30. G8,
    // sold 2 below zero, is valued -2 × 5 = -10.
    const Case cases[] = {
        {"no deposit", "G1", {{"G1", "10", "30"}}, {0}, {}, {}, "10 50 5 0"},
        {"units on deposit", "G2", {{"G2", "10", "30"}, {"G2", "4", "0", "0", "3"}}, {0, 2}, {}, {}, "10 30 5 4"},
        {"every unit on deposit", "G3", {{"G3", "4", "12"}, {"G3", "4", "0", "0", "3"}}, {0, 2}, {}, {}, "4 0 5 4"},
        {"a receipt after the reset", "G4", {{"G4", "10", "30"}, {"G4", "4", "0", "0", "3"}}, {0, 2},
         {{"G4", "1", "5"}}, {0}, "11 35 5 4"},
        {"the withdrawal after the reset", "G5", {{"G5", "10", "30"}, {"G5", "4", "0", "0", "3"}}, {0, 2},
         {{"G5", "4", "0", "0", "3", "D-G5-2"}}, {3}, "6 30 5 0"},
        {"a receipt and the withdrawal after the reset", "G6", {{"G6", "10", "30"}, {"G6", "4", "0", "0", "3"}},
         {0, 2}, {{"G6", "1", "5"}, {"G6", "4", "0", "0", "3", "D-G6-2"}}, {0, 3}, "7 35 5 0"},
        {"withdrawn before the reset", "G7", {{"G7", "10", "30"}, {"G7", "4", "0", "0", "3"},
                                               {"G7", "4", "0", "0", "3", "D-G7-2"}},
         {0, 2, 3}, {}, {}, "6 30 5 0"},
        {"sold below zero", "G8", {{"G8", "2", "6", "0", "3"}}, {1}, {}, {}, "-2 -10 5 0"},
    };
    // Each line is a document of its own: R-, S-, D- or W- with the goods and the line's place.
    auto post = [&](const std::vector<DocLine>& lines, const std::vector<int>& modes, int from) {
        // Mode 0 posts a receipt RKD, and any other mode posts a sale XSD with that mode, where
        // std::max turns 0 into 1. IDs follow prefix, goods and place, so a withdrawal naming
        // D-G5-2 points at its goods' second document, the deposit.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const int mode = modes[i];
            const QString prefix = mode == 0 ? "R" : mode == 1 ? "S" : mode == 2 ? "D" : "W";
            addApproved(db(), {{mode == 0 ? "RKD" : "XSD", QString("%1-%2-%3").arg(prefix, lines[i].goods).arg(from + int(i)),
                                day, {lines[i]}, "01", {}, std::max(mode, 1)}});
        }
    };
    // Every goods is set up and posted before the single reset, so that one call covers all cases.
    for (const Case& c : cases) {
        db().execute("INSERT INTO BM_SP (BM, MC, JJ) VALUES (?, ?, ?)", {c.goods, c.what, dec("5")});
        post(c.before, c.modes, 1);
    }
    resetAverageCosts(db(), QStringLiteral("001"));
    // The later documents are numbered on from the earlier ones, so the IDs they take do not
    // repeat those of the earlier documents.
    for (const Case& c : cases)
        post(c.after, c.afterModes, int(c.before.size()) + 1);
    // A null deposit reads 0 through COALESCE, so the expected strings can always list four
    // figures.
    for (const Case& c : cases)
        EXPECT_EQ(numbersOfRow(db(), "SELECT KCSL, KCJE, CBJJ, COALESCE(JCSL, 0) FROM KC_KCDTB WHERE SPBM = ?", {c.goods}),
                  c.stock)
            << c.what;
}

LANXU_BACKENDS(CostResetTest);

}  // namespace
