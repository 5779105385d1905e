#include "db/recordset.h"
#include "reports/journal_window.h"
#include "support/backend_fixture.h"
#include "ui/grid/data_grid.h"
#include "ui/grid/grid_model.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>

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
        const QDate t = ui.fixedToday;
        sale("A", t.addDays(-3), "80");
        sale("B", t.addDays(-10), "80");
        db().execute("INSERT INTO XSD_ZB (ID, RQ, SH, SK, KHBM, KHMC) VALUES ('C', ?, 'T', ?, '999', '散客')",
                     {QDateTime(t.addDays(-2), QTime(14, 0)), dec("5")});
        db().execute("INSERT INTO SKD_ZB (ID, RQ, SH, SS) VALUES ('K', ?, 'F', ?)", {t.addDays(-2), dec("40")});
        db().execute("INSERT INTO ZCD_ZB (ID, RQ, XM, JE) VALUES ('Z', ?, '房租', ?)", {t.addDays(-2), dec("30")});
        db().execute("INSERT INTO XTD_ZB (ID, RQ, SH, SF, KHBM, KHMC) VALUES ('R', ?, 'T', ?, '999', '散客')",
                     {t.addDays(-3), dec("15")});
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
    EXPECT_EQ(shown(), (QStringList{"销售出库单 A 80 0", "销售出库单 C 5 0", "充值单 CZ 0 0", "销售退货单 R 0 15",
                                    "费用支出单 Z 0 30"}));
    EXPECT_EQ(boxes(), (QStringList{"85", "45", "40", "80", "0", "80", "0", "50", "-50"}));

    EXPECT_EQ(window->reportVariable(QStringLiteral("CSYE")).value<Decimal>(), Decimal::fromString(QStringLiteral("80")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("YE")).value<Decimal>(), Decimal::fromString(QStringLiteral("40")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CXYE")).value<Decimal>(), Decimal::fromString(QStringLiteral("-50")));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CSRQ")).toString(), QStringLiteral("2024-03-12"));
    EXPECT_EQ(window->reportVariable(QStringLiteral("CXRQ")).toString(), QStringLiteral("2024-03-13"));
}

TEST_P(JournalTest, ZeroFilterAndKindOrderChangeOnlyTheRows)
{
    window->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
    EXPECT_EQ(shown().size(), 4);
    EXPECT_FALSE(shown().join(QLatin1Char(',')).contains(QStringLiteral("CZ")));
    EXPECT_EQ(boxes().at(2), QStringLiteral("40"));

    window->findChild<QRadioButton*>(QStringLiteral("RadioButton2"))->click();
    EXPECT_EQ(shown(), (QStringList{"费用支出单 Z 0 30", "销售出库单 A 80 0", "销售出库单 C 5 0", "销售退货单 R 0 15"}));
}

TEST_P(JournalTest, ARangeToTodayLeavesNothingAfterIt)
{
    const QDate t = ui.fixedToday;
    setRange(t.addDays(-1), t);
    EXPECT_EQ(shown(), QStringList{"采购入库单 P 0 50"});
    EXPECT_EQ(window->rows().text(0, u"MX"), QStringLiteral("-供货商"));
    EXPECT_EQ(boxes(), (QStringList{"0", "50", "-50", "165", "45", "120", "0", "0", "0"}));
}

LANXU_BACKENDS(JournalTest);

}  // namespace
