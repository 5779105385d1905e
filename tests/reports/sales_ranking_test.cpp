/*
 * Tests two sales windows. Tbbxsdmxtj ranks goods by sales less returns per goods code, and
 * Tbbxsdhz sums each handler's sales, returns and commissions and opens the TBBTCMX detail for the
 * current row. The fixture adds goods A to E with TSL and TJE. The performance test multiplies
 * these out as a commission per unit and per amount. Documents are posted with addApproved, with
 * one unapproved document to show it is ignored. Results are read from the query's rows, keyed by
 * goods code or handler name.
 */
#include "reports/sales_ranking_windows.h"
#include "support/report_window_fixture.h"
#include "support/document_builder.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QRadioButton>
#include <QTimer>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

const QDate Day(2024, 3, 15);

class SalesRankingTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        if (IsSkipped())
            return;
        // G9 is sold but no longer in the goods table.
        for (const auto& [goods, tsl, tje] : {std::tuple{"A", "0", "0.05"}, std::tuple{"B", "0", "0"},
                                              std::tuple{"C", "0", "0"}, std::tuple{"D", "1.5", "0"},
                                              std::tuple{"E", "0", "0"}})
            db().execute("INSERT INTO BM_SP (BM, MC, TXM, XH, DW, TSL, TJE) VALUES (?, ?, ?, 'X', '个', ?, ?)",
                         {goods, QString("商品") + goods, QString("69") + goods, dec(tsl), dec(tje)});
    }

    // Both windows use the same warehouse box name, so one helper serves them.
    static void choose(ReportWindow& w, const QString& warehouse)
    {
        LedgerWindowTest::choose(w, "DBLookupComboboxEh_CK", warehouse);
    }
    // A null cell reads "-", which keeps a total row's empty columns visible in the expected
    // strings.
    static QString n(db::RecordSet& r, int row, const char* column)
    {
        const QVariant v = r.value(row, QString::fromLatin1(column));
        return v.isNull() ? QStringLiteral("-") : Decimal::fromVariant(v, 4).normalized().toString();
    }
    // "SPBM SPMC SXSL SXJE SXML MC" by code.
    static QMap<QString, QString> ranking(Tbbxsdmxtj& w)
    {
        QMap<QString, QString> out;
        db::RecordSet& r = w.query().rows();
        for (int i = 0; i < r.rowCount(); ++i)
            out[r.text(i, u"SPBM")] = QStringList{r.text(i, u"SPMC"), n(r, i, "SXSL"), n(r, i, "SXJE"),
                                                  n(r, i, "SXML"), r.text(i, u"MC")}
                                          .join(' ');
        return out;
    }
    // "XSSL XSJE THSL THJE SJSL SJJE TC_SL TC_JE HJ" by handler.
    static QMap<QString, QString> performance(Tbbxsdhz& w)
    {
        QMap<QString, QString> out;
        db::RecordSet& r = w.query().rows();
        for (int i = 0; i < r.rowCount(); ++i) {
            QStringList v;
            for (const char* c : {"XSSL", "XSJE", "THSL", "THJE", "SJSL", "SJJE", "TC_SL", "TC_JE", "HJ"})
                v << n(r, i, c);
            out[r.text(i, u"MC")] = v.join(' ');
        }
        return out;
    }
    // Opens the detail of the summary's row of 'handler' and reads "LX ID SL JE LR ZTSL ZTJE HJ"
    // of its rows.
    static QStringList detail(Tbbxsdhz& w, const QString& handler)
    {
        db::RecordSet& r = w.query().rows();
        // A handler missing from the summary yields the marker "no row", and no detail is opened.
        const int row = r.locate(u"MC", handler);
        if (row < 0)
            return {"no row"};
        w.grid()->setCurrentRow(row);
        QStringList out;
        // Button1Click shows the detail modally and returns only once it closes. The reading is
        // therefore queued on the event loop, where activeModalWidget is the open detail, and
        // reject then lets Button1Click return.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TBBTCMX*>(QApplication::activeModalWidget());
            // If no detail opened, out stays empty and the caller's comparison fails.
            if (!d)
                return;
            // The first entry records the title and size, so the dialog's geometry is checked too.
            out << d->windowTitle() + QString(" %1x%2").arg(d->width()).arg(d->height());
            db::RecordSet& rows = d->rows();
            for (int i = 0; i < rows.rowCount(); ++i)
                out << QStringList{rows.text(i, u"LX"), rows.text(i, u"ID"), n(rows, i, "SL"), n(rows, i, "JE"),
                                   n(rows, i, "LR"), n(rows, i, "ZTSL"), n(rows, i, "ZTJE"), n(rows, i, "HJ")}
                           .join(' ');
            d->reject();
        });
        w.Button1Click();
        return out;
    }
};

TEST_P(SalesRankingTest, RankingOfSalesLessReturnsPerGoodsCode)
{
    // Traced for warehouse 01: A sums S1 and S2 to 11, 55 and 22. C is S1's 5, 25 and 5 less X1's
    // 2, 10 and 2. E has only a return and goes negative. B's S3 lies in warehouse 02 and joins
    // only over every warehouse, giving 14, 70 and 9.
    addApproved(db(), {
                          {"XSD", "S1", Day, {{"A", "10", "50", "20"}, {"B", "10", "30", "5"}, {"C", "5", "25", "5"}}},
                          {"XSD", "S2", Day, {{"A", "1", "5", "2"}, {"G9", "3", "30", "9"}}},
                          {"XTD", "X1", Day, {{"C", "2", "10", "2"}, {"E", "1", "4", "1"}}},
                          {"XSD", "D1", Day, {{"D", "2", "20", "6", "7"}}, "01", {}, 2},
                          {"XSD", "W1", Day, {{"D", "2", "0", "-14", "7", "D1"}}, "01", {}, 3},
                          {"XSD", "S3", Day, {{"B", "4", "40", "4"}}, "02"},
                      });
    insertDocument(db(), {"XSD", "S4", Day, {{"B", "100", "1000", "100"}}});  // never approved
    // Renamed between two sales: still one row, under the goods' own name.
    db().execute("UPDATE XSD_MX SET SPMC = '旧名' WHERE ID = 'S2' AND SPBM = 'A'");

    Tbbxsdmxtj w(nullptr, db());
    choose(w, "01");
    w.SpeedButton1Click();
    EXPECT_EQ(ranking(w), (QMap<QString, QString>{{"A", "商品A 11 55 22 "},
                                                  {"B", "商品B 10 30 5 "},
                                                  {"C", "商品C 3 15 3 "},
                                                  {"D", "商品D 2 20 6 "},
                                                  {"E", "商品E -1 -4 -1 "},
                                                  {"G9", "品名G9 3 30 9 "}}))
        << "a withdrawal adds nothing; deleted goods keep the line's texts";

    // With neither ranking button checked, the place column MC stays empty, hence the trailing
    // space in the expected strings.
    auto* byQuantity = w.findChild<QRadioButton*>("RadioButton1");
    auto* byAmount = w.findChild<QRadioButton*>("RadioButton2");
    EXPECT_FALSE(byQuantity->isChecked() || byAmount->isChecked());
    // By amount the order is A 55, B 30, G9 30, D 20, C 15 and E -4, and at the tie of 30, B comes
    // before G9.
    byAmount->click();
    QStringList order;
    for (int i = 0; i < w.query().rows().rowCount(); ++i)
        order << w.query().rows().text(i, u"SPBM") + ":" + w.query().rows().text(i, u"MC");
    EXPECT_EQ(order, (QStringList{"A:1", "B:2", "G9:3", "D:4", "C:5", "E:6"}));
    // By quantity A's 11 leads and E's -1 is last; only the places change, never the sums.
    byQuantity->click();
    EXPECT_EQ(ranking(w)["A"], "商品A 11 55 22 1");
    EXPECT_EQ(ranking(w)["B"], "商品B 10 30 5 2");
    EXPECT_EQ(ranking(w)["E"], "商品E -1 -4 -1 6");

    // A new run clears the places; the button already chosen ranks nothing until another is.
    choose(w, "全部");
    w.SpeedButton1Click();
    EXPECT_EQ(ranking(w)["B"], "商品B 14 70 9 ");
    // Clicking the button that is already checked does not toggle it, so no places are written.
    byQuantity->click();
    EXPECT_EQ(ranking(w)["B"], "商品B 14 70 9 ");
    byAmount->click();
    // Over every warehouse, B's 70 ranks first by amount.
    EXPECT_EQ(ranking(w)["B"], "商品B 14 70 9 1");
}

TEST_P(SalesRankingTest, PerformanceAndCommissionsPerHandler)
{
    // Traced for warehouse 01: the handler of S1 sells 8 for 100 and takes back 2 for 20, a net of
    // 6 and 80. A's TJE of 0.05 gives 5 less 1, a commission of 4, while S2 lies in warehouse 02.
    // The deposit of 2 D earns 2 × 1.5 = 3 by quantity. G9 is not in the goods table and earns
    // nothing.
    addApproved(db(), {
                          {"XSD", "S1", Day, {{"A", "8", "100", "30", {}, {}, "12.5"}}, "01", {}, 1, "张三"},
                          {"XTD", "X1", Day, {{"A", "2", "20", "6", {}, {}, "10"}}, "01", {}, 1, "张三"},
                          {"XSD", "S2", Day, {{"A", "1", "40", "10"}}, "02", {}, 1, "张三"},
                          {"XTD", "X2", Day, {{"B", "1", "8", "2"}}, "01", {}, 1, "李四"},
                          {"XSD", "D1", Day, {{"D", "2", "20", "6", "7"}}, "01", {}, 2, "王五"},
                          {"XSD", "W1", Day, {{"D", "2", "0", "-14", "7", "D1"}}, "01", {}, 3, "王五"},
                          {"XSD", "S3", Day, {{"G9", "3", "30", "9"}}, "01", {}, 1, "赵六"},
                      });
    insertDocument(db(), {"XSD", "S4", Day, {{"A", "100", "1000", "100"}}, "01", {}, 1, "张三"});  // unapproved

    Tbbxsdhz w(nullptr, db());
    EXPECT_EQ(w.grid()->column(0).title, "经办人名称");
    choose(w, "01");
    w.SpeedButton1Click();
    EXPECT_EQ(w.grid()->currentRow(), 0) << "the first row is shown";
    EXPECT_EQ(performance(w), (QMap<QString, QString>{
                                  {"张三", "8 100 2 20 6 80 0 4 4"},
                                  {"李四", "0 0 1 8 -1 -8 0 0 0"},
                                  {"王五", "2 20 0 0 2 20 3 0 3"},
                                  {"赵六", "3 30 0 0 3 30 0 0 0"},
                              }))
        << "the withdrawal pays nothing again; deleted goods count without commission";

    // The detail takes the summary's range and warehouse: its total is the handler's row.
    EXPECT_EQ(detail(w, "张三"), (QStringList{"明细查询 901x408", "合  计  - - - 0 4 4",
                                             "销售出库单 S1 8 100 30 0 5 5", "销售退货单 X1 -2 -20 -6 0 -1 -1"}));
    // Only the deposit D1 appears here: the withdrawal W1 adds neither a line nor a second
    // commission.
    EXPECT_EQ(detail(w, "王五"), (QStringList{"明细查询 901x408", "合  计  - - - 3 0 3",
                                             "销售出库单 D1 2 20 6 3 0 3"}));

    // A handler without lines: the total alone, at 0.
    TBBTCMX nobody(nullptr, SalesRangeOptions{Day, Day, "全部"}, "无人", db());
    ASSERT_EQ(nobody.rows().rowCount(), 1);
    EXPECT_EQ(nobody.rows().text(0, u"LX"), "合  计");
    EXPECT_EQ(n(nobody.rows(), 0, "HJ"), "0");

    // On a day without documents the summary is empty, so detail() finds no row and opens nothing.
    choose(w, "全部");
    w.findChild<QDateEdit*>("DateTimePicker1")->setDate(Day.addDays(1));
    w.findChild<QDateEdit*>("DateTimePicker2")->setDate(Day.addDays(1));
    w.SpeedButton1Click();
    EXPECT_TRUE(performance(w).isEmpty());
    EXPECT_EQ(detail(w, "张三"), QStringList{"no row"});
}

LANXU_BACKENDS(SalesRankingTest);

}  // namespace
