/*
 * Tests Tbblsz and readJournal. They merge the headers of several document kinds into one list of
 * income and expense rows for a date range and take three totals: before the range, inside it, and
 * after it up to today. The fixture writes documents of several kinds around a fixed today. It
 * reads the grid's kind, ID, income and expense columns and the nine result boxes. A last test
 * compares every row and total with separate per-kind SQL statements over several ranges.
 */
#include "db/recordset.h"
#include "reports/journal_window.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTest>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

// Today T is 2024-03-15; the range T-3..T-2.
class JournalTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        // B at T-10 falls before the range; A, C, CZ, R and Z fall inside it; P at T-1 falls after
        // it; K is left out because its SH is F.
        const QDate t = ui.fixedToday;
        sale("A", t.addDays(-3), "80");
        sale("B", t.addDays(-10), "80");
        // C carries a time of day on T-2, so the last day of the range must include times after
        // midnight.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, SK, KHBM, KHMC) VALUES ('C', ?, 'T', ?, '999', '散客')",
                     {QDateTime(t.addDays(-2), QTime(14, 0)), dec("5")});
        db().execute("INSERT INTO SKD_ZB (ID, RQ, SH, SS) VALUES ('K', ?, 'F', ?)", {t.addDays(-2), dec("40")});
        db().execute("INSERT INTO ZCD_ZB (ID, RQ, XM, JE) VALUES ('Z', ?, '房租', ?)", {t.addDays(-2), dec("30")});
        db().execute("INSERT INTO XTD_ZB (ID, RQ, SH, SF, KHBM, KHMC) VALUES ('R', ?, 'T', ?, '999', '散客')",
                     {t.addDays(-3), dec("15")});
        // A zero recharge gives a row with no income and no expense, which the zero filter hides.
        db().execute("INSERT INTO CZD_ZB (ID, RQ, SH, JE, KH) VALUES ('CZ', ?, 'T', ?, '甲')", {t.addDays(-3), dec("0")});
        db().execute("INSERT INTO RKD_ZB (ID, RQ, SH, SF, GHSMC) VALUES ('P', ?, 'T', ?, '供货商')",
                     {t.addDays(-1), dec("50")});
        window = std::make_unique<Tbblsz>(nullptr, db());
        setRange(t.addDays(-3), t.addDays(-2));
    }
    void TearDown() override
    {
        window.reset();
        BackendTest::TearDown();
    }
    void sale(const char* id, const QDate& day, const char* sk)
    {
        // Only SK counts as a sale's income, as the 80.00 rows show; SS 100 and ZL 20 are not
        // summed.
        db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, SS, ZL, SK, KHBM, KHMC) VALUES (?, ?, 'T', ?, ?, ?, '999', '散客')",
                     {id, day, dec("100"), dec("20"), dec(sk)});
    }
    void setRange(const QDate& from, const QDate& to)
    {
        window->findChild<QDateEdit*>(QStringLiteral("DateTimePicker1"))->setDate(from);
        window->findChild<QDateEdit*>(QStringLiteral("DateTimePicker2"))->setDate(to);
        window->SpeedButton1Click();
    }
    // "kind ID income expense" of the rows shown.
    QStringList shown()
    {
        QStringList out;
        grid::GridModel* m = window->grid()->gridModel();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c : {0, 1, 4, 5})
                cells << m->index(r, c).data().toString();
            out << cells.join(QLatin1Char(' '));
        }
        return out;
    }
    QStringList boxes()
    {
        QStringList out;
        for (int i = 1; i <= 9; ++i)
            out << window->findChild<QLineEdit*>(QStringLiteral("LabeledEdit%1").arg(i))->text();
        return out;
    }

    std::unique_ptr<Tbblsz> window;
};

TEST_P(JournalTest, RowsAndTheThreeBalancesMeetWithoutAGap)
{
    // Amounts with two places, as every amount of the program.
    EXPECT_EQ(shown(), (QStringList{"销售出库单 A 80.00 0.00", "销售出库单 C 5.00 0.00", "充值单 CZ 0.00 0.00",
                                    "销售退货单 R 0.00 15.00", "费用支出单 Z 0.00 30.00"}));
    // Range: 80 + 5 + 0 income against 15 + 30 expense gives 85, 45 and 40. Before: B's 80 alone.
    // After: P's 50 expense gives -50.
    EXPECT_EQ(boxes(), (QStringList{"85.00", "45.00", "40.00", "80.00", "0.00", "80.00", "0.00", "50.00", "-50.00"}));

    // The report variables repeat the balances: CSYE before, YE in the range, CXYE after. CSRQ and
    // CXRQ are the range ends T-3 and T-2.
    EXPECT_EQ(window->reportVariable(QStringLiteral("CSYE")).value<Decimal>(), Decimal::fromString(QStringLiteral("80")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("YE")).value<Decimal>(), Decimal::fromString(QStringLiteral("40")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CXYE")).value<Decimal>(), Decimal::fromString(QStringLiteral("-50")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CSRQ")).toString(), QStringLiteral("2024-03-12"));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CXRQ")).toString(), QStringLiteral("2024-03-13"));
}

TEST_P(JournalTest, ZeroFilterAndKindOrderChangeOnlyTheRows)
{
    // Hiding zero rows drops only CZ and leaves the balances as they were.
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_FALSE(shown().join(QLatin1Char(',')).contains(QStringLiteral("CZ")));
    EXPECT_EQ(boxes().at(2), QStringLiteral("40.00"));

    // A sale approved elsewhere since the run: the order buttons order the rows the balances
    // were taken with, in either order.
    sale("B2", ui.fixedToday.addDays(-3), "7");
    const QStringList before = boxes();
    // RadioButton2 orders by kind text, so Z comes first; RadioButton1 returns to number order.
    QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"费用支出单 Z 0.00 30.00", "销售出库单 A 80.00 0.00", "销售出库单 C 5.00 0.00",
                                    "销售退货单 R 0.00 15.00"}));
    EXPECT_EQ(boxes(), before);
    QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("RadioButton1")), Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{"销售出库单 A 80.00 0.00", "销售出库单 C 5.00 0.00", "销售退货单 R 0.00 15.00",
                                    "费用支出单 Z 0.00 30.00"}));
    EXPECT_EQ(boxes(), before);
    // A new run takes it, in the order chosen.
    QTest::mouseClick(window->findChild<QRadioButton*>(QStringLiteral("RadioButton2")), Qt::LeftButton);
    // A new run picks up B2 in the kind order still chosen. CheckBox1 is still set, so CZ stays
    // hidden, and the range income grows from 85 to 92.
    window->SpeedButton1Click();
    EXPECT_EQ(shown(), (QStringList{"费用支出单 Z 0.00 30.00", "销售出库单 A 80.00 0.00", "销售出库单 B2 7.00 0.00",
                                    "销售出库单 C 5.00 0.00", "销售退货单 R 0.00 15.00"}));
    EXPECT_EQ(boxes().at(0), QStringLiteral("92.00"));
}

TEST_P(JournalTest, ARangeToTodayLeavesNothingAfterIt)
{
    const QDate t = ui.fixedToday;
    // With the range ending today the after period is empty, so its three boxes are zero.
    setRange(t.addDays(-1), t);
    EXPECT_EQ(shown(), QStringList{"采购入库单 P 0.00 50.00"});
    // For this expense row MX holds the supplier name with a leading minus.
    EXPECT_EQ(window->rows().text(0, u"MX"), QStringLiteral("-供货商"));
    // Before T-1, A 80, B 80, C 5 and CZ 0 give 165, and R 15 and Z 30 give 45, for a balance of
    // 120.
    EXPECT_EQ(boxes(), (QStringList{"0.00", "50.00", "-50.00", "165.00", "45.00", "120.00", "0.00", "0.00", "0.00"}));
}

// The rows and the three balances against the plain statements they replace: each kind's
// headers of a period read alone, each kind summed alone per period.
TEST_P(JournalTest, RowsAndBalancesEqualThePerKindStatements)
{
    const QDate t = ui.fixedToday;
    // N has a NULL SK and still gives a row; U is unapproved and gives none.
    db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, SK, KHBM) VALUES ('N', ?, 'T', NULL, '7')", {t.addDays(-3)});
    db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, SK) VALUES ('U', ?, 'F', ?)", {t.addDays(-3), dec("9")});
    // T1 lies 20 days back with a time, so it counts in the rows of the 30-day range and in the
    // before totals of the others.
    db().execute("INSERT INTO THD_ZB (ID, RQ, SH, SS) VALUES ('T1', ?, 'T', ?)",
                 {QDateTime(t.addDays(-20), QTime(9, 0)), dec("12.3")});
    db().execute("INSERT INTO FKD_ZB (ID, RQ, SH, SS) VALUES ('F1', ?, 'T', ?)", {t.addDays(-2), dec("4.25")});
    db().execute("INSERT INTO SKD_ZB (ID, RQ, SH, SS) VALUES ('K2', ?, 'T', ?)", {t, dec("6")});
    // S1 is dated after today; it counts only in the range that reaches it, because the after
    // period stops at today.
    db().execute("INSERT INTO SRD_ZB (ID, RQ, XM, JE) VALUES ('S1', ?, '利息', ?)", {t.addDays(2), dec("3")});
    db().execute("INSERT INTO CZD_ZB (ID, RQ, SH, JE, KH) VALUES ('C9', ?, 'F', ?, '乙')", {t.addDays(-1), dec("8")});
    // Same number in two kinds.
    db().execute("INSERT INTO ZCD_ZB (ID, RQ, XM, JE) VALUES ('A', ?, '水电', ?)", {t.addDays(-3), dec("2")});

    struct Row {
        QString kind, id;
        Decimal income, expense;
        bool operator==(const Row&) const = default;
    };
    struct Kind {
        const char *name, *table, *income, *expense;
        bool approved;
    };
    // Each kind has one money column, counted as income or as expense; the last two kinds need no
    // SH.
    const Kind kinds[] = {{"采购入库单", "RKD_ZB", nullptr, "SF", true}, {"采购退货单", "THD_ZB", "SS", nullptr, true},
                          {"销售出库单", "XSD_ZB", "SK", nullptr, true}, {"销售退货单", "XTD_ZB", nullptr, "SF", true},
                          {"付款单", "FKD_ZB", nullptr, "SS", true},     {"收款单", "SKD_ZB", "SS", nullptr, true},
                          {"充值单", "CZD_ZB", "JE", nullptr, true},     {"其他收入单", "SRD_ZB", "JE", nullptr, false},
                          {"费用支出单", "ZCD_ZB", nullptr, "JE", false}};
    auto where = [](const Kind& k) {
        return QString::fromLatin1(k.approved ? " WHERE SH = 'T' AND RQ >= ? AND RQ < ?" : " WHERE RQ >= ? AND RQ < ?");
    };
    // A NULL amount, such as N's SK, counts as zero in rows and totals alike.
    auto money = [](const QVariant& v) { return v.isNull() ? Decimal() : Decimal::fromVariant(v, 4); };
    // The days [a, b).
    auto totals = [&](const QDate& a, const QDate& b) {
        // Each kind's column is summed by its own statement and added to income or expense.
        JournalTotals out;
        for (const Kind& k : kinds)
            (k.income ? out.income : out.expense) +=
                money(db().scalar(QStringLiteral("SELECT SUM(%1) FROM %2").arg(k.income ? k.income : k.expense, k.table) +
                                      where(k),
                                  {a, b}));
        return out;
    };
    auto plainRows = [&](const QDate& a, const QDate& b) {
        std::vector<Row> out;
        for (const Kind& k : kinds) {
            QSqlQuery q = db().exec(QStringLiteral("SELECT ID, %1, %2 FROM %3")
                                        .arg(k.income ? k.income : "0", k.expense ? k.expense : "0", k.table) +
                                        where(k),
                                    {a, b});
            while (q.next())
                out.push_back({QString::fromUtf8(k.name), q.value(0).toString(), money(q.value(1)), money(q.value(2))});
        }
        // Orders by ID, then by kind for the two documents numbered A; ByNumber must give the same
        // order.
        std::sort(out.begin(), out.end(), [](const Row& x, const Row& y) {
            return x.id != y.id ? x.id < y.id : x.kind < y.kind;
        });
        return out;
    };
    auto same = [](const JournalTotals& x, const JournalTotals& y) {
        return x.income == y.income && x.expense == y.expense;
    };
    const QDate early(1900, 1, 1);
    // A normal pair, one range reaching today, one with from after to, one wholly after today, and
    // a single day.
    const std::pair<QDate, QDate> ranges[] = {
        {t.addDays(-3), t.addDays(-2)}, {t.addDays(-30), t}, {t.addDays(-2), t.addDays(-5)},
        {t.addDays(1), t.addDays(5)},   {t.addDays(-1), t.addDays(-1)}};
    for (const auto& [from, to] : ranges) {
        SCOPED_TRACE((from.toString(Qt::ISODate) + QStringLiteral("..") + to.toString(Qt::ISODate)).toStdString());
        db::RecordSet rows(db());
        // to is inclusive, so the rows and range totals are compared with statements that end the
        // day after it.
        const JournalBalances b = readJournal(rows, from, to, t, JournalOrder::ByNumber);
        std::vector<Row> read;
        for (int r = 0; r < rows.rowCount(); ++r)
            read.push_back({rows.text(r, u"DJLX"), rows.text(r, u"ID"), rows.decimal(r, u"SRJE"), rows.decimal(r, u"ZCJE")});
        EXPECT_TRUE(read == plainRows(from, to.addDays(1)));
        // Before runs from 1900-01-01 up to from. For T-2..T-5 there are no rows and no range
        // totals, and after starts at T-4.
        EXPECT_TRUE(same(b.before, totals(early, from)));
        EXPECT_TRUE(same(b.range, totals(from, to.addDays(1))));
        // After runs from the day after to through today and is empty once to reaches today; for
        // T-3..T-2 it is [T-1, T+1), which leaves out S1 at T+2.
        EXPECT_TRUE(same(b.after, totals(to.addDays(1), std::max(to.addDays(1), t.addDays(1)))));
    }
}

LANXU_BACKENDS(JournalTest);

}  // namespace
