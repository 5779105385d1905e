/*
 * Tests LineQueryWindow, which lists document lines for a named line query, against each backend.
 * SetUp grants rights, sets the default warehouse and seeds three sales documents of one day. Each
 * test sets the window's filter controls, runs the query with SpeedButton1Click, then reads the
 * fully fetched rows or the grid's footer totals and columns. The tests cover the warehouse, debt
 * and category filters, the text filter with its field selector, cost columns that depend on a
 * right, receipt lines, and every defined line query on an empty date range.
 */
#include "reports/document_lists.h"
#include "reports/line_queries.h"
#include "session/rights.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// Sale A (01, no debt): G1 2 for 10 and G9 (deleted goods) 1 for 6; sale C (02, debt 5): G1 1
// for 5; sale B not approved: G1 5. All today (2024-03-15).
class LineQueriesTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // The rights include 10; the sales-return test takes it away to hide the cost columns.
        grantOtherRights(QStringLiteral("QX-10,16,21,"));
        login().DefaultWarehouse = QStringLiteral("01");
        // Category '0' is a prefix of '01', so a case can tell exact matching from prefix
        // matching.
        db().execute("INSERT INTO BM_SPLB (BM, MC) VALUES ('0', '零'), ('01', '饮料')");
        db().execute("INSERT INTO BM_SP (BM, MC, LB) VALUES ('G1', '可乐', '01')");
        header("A", "01", "T", "0");
        header("C", "02", "T", "5");
        header("B", "01", "F", "0");
        line("A", 1, "G1", "2", "10", "3", "4");
        // G9 has no BM_SP row.
        line("A", 2, "G9", "1", "6", "4", "2");
        line("C", 1, "G1", "1", "5", "3", "2");
        line("B", 1, "G1", "5", "25", "3", "10");
    }
    void header(const char* id, const char* ck, const char* sh, const char* qk)
    {
        db().execute("INSERT INTO XSD_ZB (ID, RQ, CKBM, SH, QK, KHMC) VALUES (?, ?, ?, ?, ?, ?)",
                     {id, QDate(2024, 3, 15), ck, sh, dec(qk), QStringLiteral("客户") + id});
    }
    void line(const char* id, int n, const char* goods, const char* sl, const char* je, const char* jj, const char* ml)
    {
        db().execute("INSERT INTO XSD_MX (ID, DJXH, SPBM, SL, JE, JJ, ML, BZ) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, n, goods, dec(sl), dec(je), dec(jj), dec(ml), QStringLiteral("备注%1").arg(n)});
    }
    // "ID/SPBM" of the lines listed.
    static QStringList lines(ReportWindow& w)
    {
        // Fetches every row first, since the query may hold only part of them.
        w.query().fetchAll();
        QStringList out;
        for (int i = 0; i < w.query().rows().rowCount(); ++i)
            out << w.query().rows().text(i, u"ID") + QLatin1Char('/') + w.query().rows().text(i, u"SPBM");
        return out;
    }
};

TEST_P(LineQueriesTest, SalesLinesOfApprovedDocumentsWithExactPurchaseTotals)
{
    LineQueryWindow w(nullptr, QStringLiteral("Tbbxsdmx"), db());
    auto* warehouse = w.findChild<QComboBox*>(QStringLiteral("DBLookupComboboxEh_CK"));
    auto* debt = w.findChild<QComboBox*>(QStringLiteral("ComboBox2"));
    auto* category = w.findChild<QComboBox*>(QStringLiteral("DBLookupComboBox_ck"));
    ASSERT_TRUE(warehouse && debt && category);
    // The category box starts on "%", all categories.
    EXPECT_EQ(category->currentData().toString(), QStringLiteral("%"));

    struct Case {
        const char* name;
        const char* warehouse;
        const char* debt;
        const char* category;
        QStringList lines;
    };
    // G9 has no category, so it is listed only while the category is "%". Unapproved B never
    // appears.
    const Case cases[] = {
        {"all, deleted goods kept", "全部", "全部", "%", {"A/G1", "A/G9", "C/G1"}},
        {"in debt", "全部", "欠款单据", "%", {"C/G1"}},
        {"not in debt", "全部", "未欠款单据", "%", {"A/G1", "A/G9"}},
        {"warehouse 01", "01", "全部", "%", {"A/G1", "A/G9"}},
        {"category of G1", "全部", "全部", "01", {"A/G1", "C/G1"}},
        {"a category is matched exactly", "全部", "全部", "0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        warehouse->setCurrentIndex(warehouse->findData(QString::fromUtf8(c.warehouse)));
        debt->setCurrentText(QString::fromUtf8(c.debt));
        category->setCurrentIndex(category->findData(QString::fromUtf8(c.category)));
        w.SpeedButton1Click();
        EXPECT_EQ(lines(w), c.lines);
    }

    warehouse->setCurrentIndex(warehouse->findData(QStringLiteral("全部")));
    debt->setCurrentText(QStringLiteral("全部"));
    category->setCurrentIndex(category->findData(QStringLiteral("%")));
    w.SpeedButton1Click();
    // The totals cover only A and C: SL 2+1+1 = 4, JE 10+6+5 = 21.00 and ML 4+2+2 = 8.00. JJZE
    // sums SL times JJ: 2x3 + 1x4 + 1x3 = 13.00.
    EXPECT_EQ(w.grid()->footerText(u"SL"), QStringLiteral("4"));
    EXPECT_EQ(w.grid()->footerText(u"JE"), QStringLiteral("21.00"));
    EXPECT_EQ(w.grid()->footerText(u"JJZE"), QStringLiteral("13.00"));
    EXPECT_EQ(w.grid()->footerText(u"ML"), QStringLiteral("8.00"));
    // Per row too: 2 x 3 and 1 x 4.
    const int jjze = w.grid()->columnOfField(u"JJZE");
    EXPECT_EQ(w.grid()->gridModel()->index(0, jjze).data().toString(), QStringLiteral("6.00"));
    EXPECT_EQ(w.grid()->gridModel()->index(1, jjze).data().toString(), QStringLiteral("4.00"));
}

TEST_P(LineQueriesTest, TheFieldSelectorIsReadWhenTheTextChanges)
{
    LineQueryWindow w(nullptr, QStringLiteral("Tbbxsdmx"), db());
    w.findChild<QComboBox*>(QStringLiteral("DBLookupComboboxEh_CK"))->setCurrentIndex(
        w.findChild<QComboBox*>(QStringLiteral("DBLookupComboboxEh_CK"))->findData(QStringLiteral("全部")));
    w.SpeedButton1Click();
    auto* selector = w.findChild<QComboBox*>(QStringLiteral("ComboBox3"));
    auto* filter = w.findChild<QLineEdit*>(QStringLiteral("Edit1"));
    // A new filter is built from the selected field only when the filter text changes.
    selector->setCurrentText(QStringLiteral("单号"));
    filter->setText(QStringLiteral("A"));
    EXPECT_EQ(lines(w), (QStringList{"A/G1", "A/G9"}));
    selector->setCurrentText(QStringLiteral("备注"));
    EXPECT_EQ(lines(w), (QStringList{"A/G1", "A/G9"})) << "no new text, no new filter";
    // New text now searches remarks, and only G9's line has remark 2.
    filter->setText(QStringLiteral("备注2"));
    EXPECT_EQ(lines(w), (QStringList{"A/G9"}));
    selector->setCurrentText(QStringLiteral("客户名称"));
    filter->setText(QStringLiteral("客户C"));
    EXPECT_EQ(lines(w), (QStringList{"C/G1"}));
}

TEST_P(LineQueriesTest, CostColumnsOfSalesReturnsFollowRightTen)
{
    // An approved sales return with purchase price 3 and margin 2.
    db().execute("INSERT INTO XTD_ZB (ID, RQ, CKBM, SH) VALUES ('R', ?, '01', 'T')", {QDate(2024, 3, 15)});
    db().execute("INSERT INTO XTD_MX (ID, DJXH, SPBM, SL, JE, JJ, ML) VALUES ('R', 1, 'G1', ?, ?, ?, ?)",
                 {dec("1"), dec("5"), dec("3"), dec("2")});
    {
        // Scoped so this window is gone before the rights change.
        LineQueryWindow w(nullptr, QStringLiteral("Tbbxtdmx"), db());
        w.SpeedButton1Click();
        EXPECT_EQ(w.grid()->footerText(u"JJ"), QStringLiteral("3.00"));
        EXPECT_EQ(w.grid()->footerText(u"ML"), QStringLiteral("2.00"));
    }
    // Without right 10, JJ and ML are dropped from both the grid and the fetched rows, while the
    // line itself is still listed.
    grantOtherRights(QStringLiteral("QX-16,21,"));
    LineQueryWindow w(nullptr, QStringLiteral("Tbbxtdmx"), db());
    w.SpeedButton1Click();
    EXPECT_EQ(lines(w), QStringList{"R/G1"});
    EXPECT_EQ(w.grid()->columnOfField(u"JJ"), -1);
    EXPECT_EQ(w.grid()->columnOfField(u"ML"), -1);
    EXPECT_EQ(w.query().rows().columnIndex(u"JJ"), -1);
    EXPECT_EQ(w.query().rows().columnIndex(u"ML"), -1);
}

TEST_P(LineQueriesTest, ReceiptLinesListTheSettledDocumentsOfApprovedReceipts)
{
    // K2 is unapproved, so its line for C is not listed.
    db().execute("INSERT INTO SKD_ZB (ID, RQ, SH) VALUES ('K1', ?, 'T'), ('K2', ?, 'F')",
                 {QDate(2024, 3, 15), QDate(2024, 3, 15)});
    db().execute("INSERT INTO SKD_MX (ID, DJ_ID, DJLX, RQ, BCSK) VALUES ('K1', 'R', '销售退货单', ?, ?), "
                 "('K1', 'A', '销售出库单', ?, ?), ('K2', 'C', '销售出库单', ?, ?)",
                 {QDate(2024, 3, 10), dec("-30"), QDate(2024, 3, 12), dec("100"), QDate(2024, 3, 12), dec("5")});
    LineQueryWindow w(nullptr, QStringLiteral("Tbbskdmx"), db());
    w.SpeedButton1Click();
    w.query().fetchAll();
    ASSERT_EQ(w.query().rows().rowCount(), 2);
    EXPECT_EQ(w.query().rows().text(0, u"DJ_ID"), QStringLiteral("R")) << "in the order of the lines' own dates";
    // Only K1's lines are summed: -30 + 100 = 70.00.
    EXPECT_EQ(w.grid()->footerText(u"BCSK"), QStringLiteral("70.00"));
    // The text matches the DJLX of R's line only, which leaves K1's single row.
    w.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("销售退货单"));
    w.query().fetchAll();
    ASSERT_EQ(w.query().rows().rowCount(), 1);
    EXPECT_EQ(w.query().rows().text(0, u"ID"), QStringLiteral("K1"));
    EXPECT_EQ(w.spec().openItem, QStringLiteral("CD_SKD"));
}

TEST_P(LineQueriesTest, EveryLineQueryRunsOnAnEmptyRange)
{
    for (const DocumentList& list : lineQueries()) {
        SCOPED_TRACE(list.name.toStdString());
        ui.clear();
        LineQueryWindow w(nullptr, list.name, db());
        EXPECT_EQ(w.objectName(), list.name);
        // A range with no documents: each query still runs with no message, and the footer counts
        // zero rows.
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(QDate(2020, 1, 1));
        w.findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(QDate(2020, 1, 2));
        w.SpeedButton1Click();
        EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(w.grid()->footerText(0), QStringLiteral("合计:(0条)"));
    }
}

LANXU_BACKENDS(LineQueriesTest);

}  // namespace
