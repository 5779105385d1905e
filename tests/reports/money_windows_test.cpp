#include "reports/money_windows.h"
#include "support/backend_fixture.h"

#include <QLineEdit>

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

class MoneyWindowsTest : public BackendTest {
protected:
    void sale(const char* id, const char* sh, const char* zje, const char* ss, const char* zl, const char* sk,
              const char* zml, int mode = 1)
    {
        db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, ZJE, SS, ZL, SK, ZML, MS) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {id, ui.fixedToday, sh, dec(zje), dec(ss), dec(zl), dec(sk), dec(zml), mode});
    }
    static QString text(MoneyWindow& w, const char* box) { return w.box(QLatin1String(box))->text(); }
};

TEST_P(MoneyWindowsTest, AnEmptyRangeShowsZeroEverywhere)
{
    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    for (int i = 1; i <= 26; ++i)
        EXPECT_EQ(lr.box(QStringLiteral("Edit%1").arg(i))->text(), QStringLiteral("0.00")) << i;
    EXPECT_EQ(text(lr, "Edit27"), QStringLiteral("0"));
    Tbbrb rb(nullptr, db());
    rb.SpeedButton1Click();
    for (int i = 1; i <= 10; ++i)
        EXPECT_EQ(rb.box(QStringLiteral("Edit%1").arg(i))->text(), QStringLiteral("0.00")) << i;
}

TEST_P(MoneyWindowsTest, ProfitCashAndTheCashDay)
{
    sale("S1", "T", "100", "120", "20", "100", "10");
    sale("S2", "F", "999", "999", "0", "999", "999");  // not approved: nothing
    db().execute("INSERT INTO XTD_ZB (ID, RQ, SH, ZJE, SF, ZML) VALUES ('R1', ?, 'T', ?, ?, ?)",
                 {ui.fixedToday, dec("0"), dec("0"), dec("-3.5")});
    db().execute("INSERT INTO ZCD_ZB (ID, RQ, JE) VALUES ('Z1', ?, ?)", {ui.fixedToday, dec("30")});
    db().execute("INSERT INTO CZD_ZB (ID, RQ, SH, JE) VALUES ('C1', ?, 'T', ?)", {QDateTime(ui.fixedToday, QTime(18, 5)), dec("50")});

    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    EXPECT_EQ(text(lr, "Edit8"), QStringLiteral("100.00")) << "cash paid less change";
    EXPECT_EQ(text(lr, "Edit22"), QStringLiteral("13.50"));
    EXPECT_EQ(text(lr, "Edit19"), QStringLiteral("120.00")) << "sale 100 + recharge 50 - expense 30";
    EXPECT_EQ(text(lr, "Edit20"), QStringLiteral("120.00"));
    EXPECT_EQ(text(lr, "Edit24"), QStringLiteral("50.00"));

    Tbbrb rb(nullptr, db());
    rb.SpeedButton1Click();
    EXPECT_EQ(text(rb, "Edit3"), QStringLiteral("100.00"));
    EXPECT_EQ(text(rb, "Edit10"), QStringLiteral("50.00"));
    EXPECT_EQ(text(rb, "Edit9"), QStringLiteral("120.00"));
    EXPECT_EQ(rb.reportVariable(QStringLiteral("TZJE")).toString(), QStringLiteral("120.00"));
    EXPECT_EQ(rb.reportVariable(QStringLiteral("kdrq1")).toDouble(), 45366.0);  // 2024-03-15
}

TEST_P(MoneyWindowsTest, AWithdrawalsMarginIsNotCountedAgain)
{
    sale("D1", "T", "20", "20", "0", "20", "4", 2);
    sale("W1", "T", "0", "0", "0", "0", "-6", 3);
    Tbblr lr(nullptr, db());
    lr.SpeedButton1Click();
    EXPECT_EQ(text(lr, "Edit22"), QStringLiteral("4.00"));
}

LANXU_BACKENDS(MoneyWindowsTest);

}  // namespace
