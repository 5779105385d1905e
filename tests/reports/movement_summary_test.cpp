/*
 * Tests the stock movement summary window TBBKCHZ, which gives opening, in, out and closing
 * quantities per goods code over a date range. The rows can be filtered by warehouse, by a
 * category prefix and by a box that hides zero stock. The fixture seeds categories and goods, and
 * each test posts approved documents through addApproved. It then sets the window's pickers and
 * combo boxes, runs SpeedButton1Click and compares the query's rows as formatted by rows(). The
 * second test checks that the zero box filters the result of the last run, even after the pickers
 * have moved.
 */
#include "reports/movement_windows.h"
#include "support/report_window_fixture.h"
#include "support/document_builder.h"
#include "ui/grid/data_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QTest>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// Before lies ahead of every range start, and In falls between From and To.
const QDate Before(2024, 3, 1);
const QDate In(2024, 3, 12);
const QDate From(2024, 3, 10);
const QDate To(2024, 3, 15);

class MovementSummaryTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        if (IsSkipped())
            return;
        // B1's code begins with B, which the category filter's prefix rule relies on.
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('A', '甲类'), ('B', '乙类'), ('B1', '乙一')");
        // Codes starting with 0 go to category A and the rest to B1. G5 is then moved to B itself,
        // so a filter of B must match both B and B1.
        for (const char* goods : {"01", "0101", "G1", "G2", "G3", "G4", "G5"})
            db().execute("INSERT INTO BM_SP (BM, MC, LB, XH, BZ) VALUES (?, ?, ?, 'X', '备')",
                         {goods, QString("商品") + goods, QString(goods).startsWith('0') ? "A" : "B1"});
        db().execute("UPDATE BM_SP SET LB = 'B' WHERE BM = 'G5'");
    }

    // "SPBM QCSL RKSL CKSL JCSL BZ" of the rows shown.
    static QStringList rows(TBBKCHZ& w)
    {
        QStringList out;
        db::RecordSet& r = w.query().rows();
        // Quantities are normalized before printing, so the expected rows can write 10 rather than
        // a fixed number of decimals.
        auto n = [&](int row, const char* c) { return r.decimal(row, QString::fromLatin1(c)).normalized().toString(); };
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(i, u"SPBM"), n(i, "QCSL"), n(i, "RKSL"), n(i, "CKSL"), n(i, "JCSL"),
                               r.text(i, u"BZ")}
                       .join(' ');
        return out;
    }
};

// One run of the window: its range, warehouse, and category, where null is chosen as "%" for every
// category. It also holds the zero box's state and the rows expected.
struct SummaryCase {
    const char* what;
    QDate from, to;
    const char* warehouse;
    const char* category;
    bool hideZero;
    QStringList rows;
};

TEST_P(MovementSummaryTest, QuantitiesBeforeInAndAfterTheRange)
{
    // Traced: G1 opens at 10 from R1, takes 2 in from the stocktake gain and 3 out through S1, and
    // so closes at 9. Stocktakes are netted per goods, so G2's +5 and -2 show 3 in, and G3's +2
    // and -5 show 3 out. G4's withdrawal W1 moves nothing beyond the deposit's 2. 0101 gets 1 from
    // R2 and 1 from the return X1, and loses 2 to T1.
    addApproved(db(), {
                          {"RKD", "R1", Before, {{"G1", "10", "25"}, {"G4", "5", "5"}, {"G5", "10", "10"}, {"01", "1", "1"}}},
                          {"XSD", "S1", In, {{"G1", "3", "30", "4", "2.5"}}},
                          {"PDD", "P1", In, {{"G1", "2"}, {"G2", "5"}, {"G3", "2"}}},
                          {"PDD", "P2", In, {{"G2", "-2"}, {"G3", "-5"}}},
                          {"XSD", "D1", In, {{"G4", "2", "20", "6", "1"}}, "01", {}, 2},
                          {"XSD", "W1", In, {{"G4", "2", "0", "-2", "1", "D1"}}, "01", {}, 3},
                          {"DBD", "B1", In, {{"G5", "4", "4"}}, "01", "02"},
                          {"RKD", "R2", In, {{"G9", "7", "7"}, {"0101", "1", "1"}}},
                          {"XTD", "X1", In, {{"0101", "1", "10", "1", "1"}}},
                          {"THD", "T1", In, {{"0101", "2", "2"}}},
                      });
    test::insertDocument(db(), {"RKD", "R3", In, {{"G1", "100", "100"}}});  // never approved

    // G9 is missing from the goods table, so its row carries this remark instead of a goods
    // remark.
    const QString deleted = DeletedGoodsRemark;
    // Over every warehouse the transfer B1 nets out for G5. With 01 it shows 4 out, and with 02 it
    // shows 4 in. When the end comes before the start, only goods moved before From appear. When
    // the start is after In, all of In's documents become opening stock, and 0101 still shows as a
    // row of zeros.
    const std::vector<SummaryCase> cases = {
        {"every warehouse", From, To, "全部", nullptr, false,
         {"01 1 0 0 1 备", "0101 0 2 2 0 备", "G1 10 2 3 9 备", "G2 0 3 0 3 备", "G3 0 0 3 -3 备",
          "G4 5 0 2 3 备", "G5 10 0 0 10 备", "G9 0 7 0 7 " + deleted}},
        {"zero stock hidden", From, To, "全部", nullptr, true,
         {"01 1 0 0 1 备", "G1 10 2 3 9 备", "G2 0 3 0 3 备", "G3 0 0 3 -3 备", "G4 5 0 2 3 备",
          "G5 10 0 0 10 备", "G9 0 7 0 7 " + deleted}},
        {"the source of a transfer", From, To, "01", nullptr, false,
         {"01 1 0 0 1 备", "0101 0 2 2 0 备", "G1 10 2 3 9 备", "G2 0 3 0 3 备", "G3 0 0 3 -3 备",
          "G4 5 0 2 3 备", "G5 10 0 4 6 备", "G9 0 7 0 7 " + deleted}},
        {"the destination of a transfer", From, To, "02", nullptr, false, {"G5 0 4 0 4 备"}},
        {"a category takes the goods whose category begins with it", From, To, "全部", "B", false,
         {"G1 10 2 3 9 备", "G2 0 3 0 3 备", "G3 0 0 3 -3 备", "G4 5 0 2 3 备", "G5 10 0 0 10 备"}},
        {"an end before the start counts nothing in the range", From, From.addDays(-1), "全部", nullptr, false,
         {"01 1 0 0 1 备", "G1 10 0 0 10 备", "G4 5 0 0 5 备", "G5 10 0 0 10 备"}},
        {"everything before the range", In.addDays(1), To, "全部", nullptr, false,
         {"01 1 0 0 1 备", "0101 0 0 0 0 备", "G1 9 0 0 9 备", "G2 3 0 0 3 备", "G3 -3 0 0 -3 备",
          "G4 3 0 0 3 备", "G5 10 0 0 10 备", "G9 7 0 0 7 " + deleted}},
    };
    for (const SummaryCase& c : cases) {
        // A fresh window per case keeps one run's choices from carrying into the next.
        TBBKCHZ w(nullptr, db());
        w.findChild<QDateEdit*>("DateTimePicker1")->setDate(c.from);
        w.findChild<QDateEdit*>("DateTimePicker2")->setDate(c.to);
        choose(w, "DBLookupComboboxEh_CK", QString::fromUtf8(c.warehouse));
        choose(w, "DBLookupComboBox_LB", QString::fromUtf8(c.category ? c.category : "%"));
        w.findChild<QCheckBox*>("CheckBox1")->setChecked(c.hideZero);
        w.SpeedButton1Click();
        EXPECT_EQ(rows(w), c.rows) << c.what;
    }
}

// Checks the window's defaults: zero box ticked, every category and warehouse 01. It then checks
// that the box filters only rows already computed.
TEST_P(MovementSummaryTest, TheZeroBoxFiltersTheLastComputation)
{
    addApproved(db(), {{"RKD", "R1", In, {{"G1", "2", "2"}, {"G2", "3", "3"}}}, {"THD", "T1", In, {{"G1", "2", "2"}}}});
    TBBKCHZ w(nullptr, db());
    auto* zero = w.findChild<QCheckBox*>("CheckBox1");
    EXPECT_TRUE(zero->isChecked());
    EXPECT_EQ(w.findChild<QComboBox*>("DBLookupComboBox_LB")->currentText(), "全部");
    EXPECT_EQ(w.findChild<QComboBox*>("DBLookupComboboxEh_CK")->currentData().toString(), "01");
    zero->click();  // nothing computed yet: nothing shown
    EXPECT_EQ(w.query().rows().rowCount(), 0);

    w.findChild<QDateEdit*>("DateTimePicker1")->setDate(From);
    // The click above left the box unticked, so this run also shows G1, whose 2 in and 2 out close
    // at 0.
    w.SpeedButton1Click();
    EXPECT_EQ(rows(w), (QStringList{"G1 0 2 2 0 备", "G2 0 3 0 3 备"})) << "unticked: every row";
    EXPECT_EQ(w.grid()->footerText(0), "合计:(2条)");
    // The pickers moved since: the box still filters the computation made, and the count follows.
    w.findChild<QDateEdit*>("DateTimePicker1")->setDate(To);
    QTest::mouseClick(zero, Qt::LeftButton);
    EXPECT_EQ(rows(w), QStringList{"G2 0 3 0 3 备"});
    EXPECT_EQ(w.grid()->footerText(0), "合计:(1条)");
    // Unticking again brings back the hidden row and the count of 2.
    QTest::mouseClick(zero, Qt::LeftButton);
    EXPECT_EQ(rows(w).size(), 2);
    EXPECT_EQ(w.grid()->footerText(0), "合计:(2条)");
}

LANXU_BACKENDS(MovementSummaryTest);

}  // namespace
