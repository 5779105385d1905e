/*
 * Tests the profit-and-cash window Tbblr and the cash-day window Tbbrb against documents of one
 * day, and checks the moneySums computation they share against plain SUM statements per document
 * table. The fixture first grants right "10". It then seeds sales through sale() and other
 * documents with direct inserts. Only after that does a test build a window and call
 * SpeedButton1Click. Results are read back only through the windows' named boxes and report
 * variables.
 */
#include "reports/money_windows.h"
#include "services/reports/profit_cash.h"
#include "support/backend_fixture.h"

#include <QLineEdit>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

class MoneyWindowsTest : public BackendTest {
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        // A skipped backend has no database to grant rights in, so setup stops here.
        if (IsSkipped())
            return;
        grantOtherRights(QStringLiteral("QX-10,"));  // the profit figures need right "10"
    }
    // Inserts one sales header dated the fixed test day, with every amount given as a decimal
    // string for dec. sh is the approval flag: 'T' rows count and 'F' rows are left out, as S2
    // below shows. mode defaults to 1, and 2 and 3 are used below for a deposit and its
    // withdrawal.
    void sale(const char* id, const char* sh, const char* zje, const char* ss, const char* zl, const char* sk,
              const char* zml, int mode = 1)
    {
        db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, ZJE, SS, ZL, SK, ZML, MS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, ui.fixedToday, sh, dec(zje), dec(ss), dec(zl), dec(sk), dec(zml), mode});
    }
    // Reads the text of one of the window's boxes, looked up by its object name.
    static QString text(MoneyWindow& w, const char* box) { return w.box(QLatin1String(box))->text(); }
};

// With no documents at all, every box must read two-decimal zero rather than stay empty: 27 boxes
// on the profit window and 10 on the cash-day window.
TEST_P(MoneyWindowsTest, AnEmptyRangeShowsZeroEverywhere)
{
    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    for (int i = 1; i <= 27; ++i)
        EXPECT_EQ(lr.box(QStringLiteral("Edit%1").arg(i))->text(), QStringLiteral("0.00")) << i;
    Tbbrb rb(nullptr, db());
    rb.SpeedButton1Click();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(rb.box(QStringLiteral("Edit%1").arg(i))->text(), QStringLiteral("0.00")) << i;
}

TEST_P(MoneyWindowsTest, ProfitCashAndTheCashDay)
{
    sale("S1", "T", "100", "120", "20", "100", "10");
    // These are S1's recharge, card and voucher parts; 10.5 + 9.3 + 0 makes the 19.80 expected in
    // Edit27.
    db().execute("UPDATE XSD_ZB SET SS_CZ = ?, SS_SK = ?, SS_DJQ = ? WHERE ID = 'S1'", {dec("10.5"), dec("9.3"), dec("0")});
    sale("S2", "F", "999", "999", "0", "999", "999");  // not approved: nothing
    // This approved return carries only a margin of -3.5, which raises Edit22 from S1's 10 to
    // 13.50.
    db().execute("INSERT INTO XTD_ZB (ID, RQ, SH, ZJE, SF, ZML) VALUES ('R1', ?, 'T', ?, ?, ?)",
                 {ui.fixedToday, dec("0"), dec("0"), dec("-3.5")});
    db().execute("INSERT INTO ZCD_ZB (ID, RQ, JE) VALUES ('Z1', ?, ?)", {ui.fixedToday, dec("30")});
    // The recharge is stamped 18:05, so the one-day range must cover the whole day and not just
    // its start.
    db().execute("INSERT INTO CZD_ZB (ID, RQ, SH, JE) VALUES ('C1', ?, 'T', ?)", {QDateTime(ui.fixedToday, QTime(18, 5)), dec("50")});

    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    EXPECT_EQ(text(lr, "Edit8"), QStringLiteral("100.00")) << "cash paid less change";
    // S1's margin 10 less the return's -3.5 gives 13.50.
    EXPECT_EQ(text(lr, "Edit22"), QStringLiteral("13.50"));
    EXPECT_EQ(text(lr, "Edit19"), QStringLiteral("120.00")) << "sale 100 + recharge 50 - expense 30";
    EXPECT_EQ(text(lr, "Edit20"), QStringLiteral("120.00"));
    EXPECT_EQ(text(lr, "Edit24"), QStringLiteral("50.00"));
    EXPECT_EQ(text(lr, "Edit27"), QStringLiteral("19.80")) << "recharge, card and voucher payments";

    Tbbrb rb(nullptr, db());
    rb.SpeedButton1Click();
    EXPECT_EQ(text(rb, "Edit3"), QStringLiteral("100.00"));
    EXPECT_EQ(text(rb, "Edit10"), QStringLiteral("50.00"));
    EXPECT_EQ(text(rb, "Edit9"), QStringLiteral("120.00"));
    EXPECT_EQ(rb.reportVariable(QStringLiteral("TZJE")).toString(), QStringLiteral("120.00"));
    EXPECT_EQ(rb.reportVariable(QStringLiteral("kdrq1")).toDouble(), 45366.0);  // 2024-03-15
}

// The deposit D1 has margin 4 and its withdrawal W1 has margin -6. Only the deposit's 4 reaches
// Edit22, so the withdrawal's margin is dropped, not subtracted.
TEST_P(MoneyWindowsTest, AWithdrawalsMarginIsNotCountedAgain)
{
    sale("D1", "T", "20", "20", "0", "20", "4", 2);
    sale("W1", "T", "0", "0", "0", "0", "-6", 3);
    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    EXPECT_EQ(text(lr, "Edit22"), QStringLiteral("4.00"));
}

// The sums of one statement against the plain sum statements of each kind, over documents with
// empty amounts, times of day, unapproved ones and a withdrawal.
TEST_P(MoneyWindowsTest, SumsEqualThePlainStatementsOfEachKind)
{
    const QDate t = ui.fixedToday;
    sale("S1", "T", "100", "120", "20", "100", "10");
    sale("S2", "F", "999", "999", "0", "999", "999");
    sale("W1", "T", "0", "0", "0", "0", "-6", 3);
    // S3 falls at 21:30 and leaves SS and SS_SK null. SUM skips nulls, so moneySums must handle
    // them the same way.
    db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, ZJE, SS, ZL, SS_CZ, SS_SK, SS_DJQ, QK, ZML) "
                 "VALUES ('S3', ?, 'T', ?, NULL, ?, ?, NULL, ?, ?, ?)",
                 {QDateTime(t, QTime(21, 30)), dec("55.5"), dec("0.5"), dec("10.1"), dec("3.3"), dec("7.25"), dec("1.1")});
    // S4 is dated the day before, so it counts only in the second range below.
    db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, ZJE, SS, ZL, SK) VALUES ('S4', ?, 'T', ?, ?, ?, ?)",
                 {t.addDays(-1), dec("40"), dec("40"), dec("0"), dec("40")});
    db().execute("INSERT INTO RKD_ZB (ID, RQ, SH, ZJE, SF, QK) VALUES ('R1', ?, 'T', ?, ?, ?)",
                 {t, dec("80"), dec("50"), dec("30")});
    db().execute("INSERT INTO THD_ZB (ID, RQ, SH, ZJE, SS, QK) VALUES ('T1', ?, 'T', ?, NULL, ?)", {t, dec("9"), dec("9")});
    db().execute("INSERT INTO XTD_ZB (ID, RQ, SH, ZJE, SF, QK, ZML) VALUES ('X1', ?, 'T', ?, ?, ?, ?)",
                 {t, dec("12"), dec("12"), dec("0"), dec("-2.5")});
    // K2 is unapproved and must stay out of the receipt sums.
    db().execute("INSERT INTO SKD_ZB (ID, RQ, SH, SS) VALUES ('K1', ?, 'T', ?), ('K2', ?, 'F', ?)",
                 {t, dec("6"), t, dec("60")});
    db().execute("INSERT INTO FKD_ZB (ID, RQ, SH, SS) VALUES ('F1', ?, 'T', ?)", {t, dec("4.4")});
    db().execute("INSERT INTO CZD_ZB (ID, RQ, SH, JE) VALUES ('C1', ?, 'T', ?)", {t, dec("50")});
    // The income and expense tables are summed without the approval condition, since their rows
    // are inserted with no SH.
    db().execute("INSERT INTO SRD_ZB (ID, RQ, JE) VALUES ('I1', ?, ?)", {t, dec("3")});
    // Z2's amount is the literal NULL, so only three values are bound.
    db().execute("INSERT INTO ZCD_ZB (ID, RQ, JE) VALUES ('Z1', ?, ?), ('Z2', ?, NULL)", {t, dec("30"), t, });

    // Builds a reference sum over one table, optionally over approved rows only. It covers dates
    // from 'from' up to but not including the day after 'to', so late times on 'to' count. An
    // empty or all-null sum becomes a default Decimal, and values are read at scale 4.
    auto sum = [&](const char* expression, const char* table, bool approved, const QDate& from, const QDate& to) {
        const QVariant v = db().scalar(QStringLiteral("SELECT SUM(%1) FROM %2 WHERE %3RQ >= ? AND RQ < ?")
                                           .arg(expression, table, approved ? "SH = 'T' AND " : ""),
                                       {from, to.addDays(1)});
        return v.isNull() ? Decimal() : Decimal::fromVariant(v, 4);
    };
    // Three ranges are compared: the day alone, the day before through the day (which adds S4),
    // and three later days holding no documents, where every pair must agree on empty sums.
    for (const auto& [from, to] : {std::pair{t, t}, std::pair{t.addDays(-1), t}, std::pair{t.addDays(1), t.addDays(3)}}) {
        SCOPED_TRACE(from.toString(Qt::ISODate).toStdString());
        auto xsd = [&](const char* e) { return sum(e, "XSD_ZB", true, from, to); };
        const Decimal rkdSf = sum("SF", "RKD_ZB", true, from, to), thdSs = sum("SS", "THD_ZB", true, from, to),
                      xtdSf = sum("SF", "XTD_ZB", true, from, to), skd = sum("SS", "SKD_ZB", true, from, to),
                      fkd = sum("SS", "FKD_ZB", true, from, to), czd = sum("JE", "CZD_ZB", true, from, to),
                      srd = sum("JE", "SRD_ZB", false, from, to), zcd = sum("JE", "ZCD_ZB", false, from, to);
        const MoneySums m = moneySums(db(), from, to, MoneyFigures::Profit);
        // The expected sales margin is all of ZML less that of mode 3 rows, so W1's -6 is left
        // out. This matches the window test above, where a withdrawal's margin is not counted
        // again.
        const std::pair<Decimal, Decimal> profit[] = {
            {m.rkd.zje, sum("ZJE", "RKD_ZB", true, from, to)}, {m.rkd.sf, rkdSf},
            {m.rkd.qk, sum("QK", "RKD_ZB", true, from, to)},   {m.thd.zje, sum("ZJE", "THD_ZB", true, from, to)},
            {m.thd.ss, thdSs},                                 {m.thd.qk, sum("QK", "THD_ZB", true, from, to)},
            {m.xsd.zje, xsd("ZJE")},                           {m.xsd.ss - m.xsd.zl, xsd("SS") - xsd("ZL")},
            {m.xsd.cz + m.xsd.card + m.xsd.voucher, xsd("SS_CZ") + xsd("SS_SK") + xsd("SS_DJQ")},
            {m.xsd.qk, xsd("QK")},                             {m.xsd.zml, xsd("ZML") - xsd("CASE WHEN MS = 3 THEN ZML END")},
            {m.xtd.zje, sum("ZJE", "XTD_ZB", true, from, to)}, {m.xtd.sf, xtdSf},
            {m.xtd.qk, sum("QK", "XTD_ZB", true, from, to)},   {m.xtd.zml, sum("ZML", "XTD_ZB", true, from, to)},
            {m.skd, skd}, {m.fkd, fkd}, {m.czd, czd}, {m.srd, srd}, {m.zcd, zcd}};
        for (size_t i = 0; i < std::size(profit); ++i)
            EXPECT_EQ(profit[i].first, profit[i].second) << "profit " << i;
        // For the cash day, only the paid or received column of each document kind and the
        // non-document sums are compared.
        const MoneySums c = moneySums(db(), from, to, MoneyFigures::CashDay);
        const std::pair<Decimal, Decimal> cash[] = {{c.rkd.sf, rkdSf}, {c.thd.ss, thdSs}, {c.xsd.sk, xsd("SK")},
                                                    {c.xtd.sf, xtdSf}, {c.skd, skd},     {c.fkd, fkd},
                                                    {c.czd, czd},      {c.srd, srd},     {c.zcd, zcd}};
        for (size_t i = 0; i < std::size(cash); ++i)
            EXPECT_EQ(cash[i].first, cash[i].second) << "cash day " << i;
    }
}

LANXU_BACKENDS(MoneyWindowsTest);

}  // namespace
