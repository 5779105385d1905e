// Documents that reach the tables without the posting service (the point-of-sale program, the
// table import, the SQL console): the movement summary and the sales ranking, which read the
// movement ledger, show them as the per-kind statements over the documents do, from the moment
// they are approved until they are no longer.

#include "db/movement_ledger.h"
#include "reports/movement_windows.h"
#include "reports/sales_ranking_windows.h"
#include "support/report_window_fixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSqlQuery>
#include <map>

// Rows read as text in the failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

using namespace lanxu;
using namespace lanxu::reports;
using namespace lanxu::test;

namespace {

const QDate Before(2024, 3, 1);
const QDate In(2024, 3, 12);
const QDate From(2024, 3, 10);
const QDate To(2024, 3, 15);

class LedgerCatchUpTest : public LedgerWindowTest {
protected:
    void SetUp() override
    {
        LedgerWindowTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* goods : {"G1", "G2", "G3"})
            db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {goods, QString("商品") + goods});
        addApproved(db(), {{"RKD", "R1", Before, {{"G1", "10", "20"}, {"G2", "5", "10"}}}});
    }

    static QString n(const QVariant& v) { return Decimal::fromVariant(v, 4).normalized().toString(); }

    static void range(ReportWindow& w, const QString& warehouse)
    {
        w.findChild<QDateEdit*>("DateTimePicker1")->setDate(From);
        w.findChild<QDateEdit*>("DateTimePicker2")->setDate(To);
        choose(w, "DBLookupComboboxEh_CK", warehouse);
    }

    // "SPBM QCSL RKSL CKSL JCSL" of the summary window, every row shown.
    QStringList summaryWindow(const QString& warehouse)
    {
        TBBKCHZ w(nullptr, db());
        range(w, warehouse);
        w.findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        w.SpeedButton1Click();
        QStringList out;
        db::RecordSet& r = w.query().rows();
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(i, u"SPBM"), n(r.value(i, u"QCSL")), n(r.value(i, u"RKSL")),
                               n(r.value(i, u"CKSL")), n(r.value(i, u"JCSL"))}
                       .join(' ');
        return out;
    }

    // "SPBM SXSL SXJE SXML" of the ranking window.
    QStringList rankingWindow(const QString& warehouse)
    {
        Tbbxsdmxtj w(nullptr, db());
        range(w, warehouse);
        w.SpeedButton1Click();
        QStringList out;
        db::RecordSet& r = w.query().rows();
        for (int i = 0; i < r.rowCount(); ++i)
            out << QStringList{r.text(i, u"SPBM"), n(r.value(i, u"SXSL")), n(r.value(i, u"SXJE")),
                               n(r.value(i, u"SXML"))}
                       .join(' ');
        return out;
    }

    // One grouped statement per document kind over the approved headers and their lines, as the
    // reports were first written: sums per goods of the days first..last.
    std::map<QString, Decimal> perKind(const char* kind, const char* column, const QDate& first, const QDate& last,
                                       const QString& warehouse)
    {
        QString sql = QString("SELECT M.SPBM, SUM(M.%2) FROM %1_ZB Z, %1_MX M WHERE Z.ID = M.ID AND Z.SH = 'T' "
                              "AND Z.RQ >= ? AND Z.RQ < ?")
                          .arg(kind, column);
        QVariantList params{first, last.addDays(1)};
        if (warehouse != "全部") {
            sql += " AND Z.CKBM = ?";
            params << warehouse;
        }
        std::map<QString, Decimal> out;
        for (QSqlQuery q = db().exec(sql + " GROUP BY M.SPBM", params); q.next();)
            out[q.value(0).toString()] = Decimal::fromVariant(q.value(1), 4);
        return out;
    }

    // The movement summary by the per-kind statements: receipts and sales returns in, sales and
    // purchase returns out, the net stocktaking in when positive and out otherwise; before the
    // range and in it.
    QStringList summaryPerKind(const QString& warehouse)
    {
        struct Row {
            Decimal opening, in, out;
        };
        std::map<QString, Row> rows;
        for (const auto& [first, last] : {std::pair{QDate(1905, 1, 1), From.addDays(-1)}, std::pair{From, To}}) {
            for (const auto& [kind, column, sign] : {std::tuple{"RKD", "SL", 1}, std::tuple{"XTD", "SL", 1},
                                                     std::tuple{"XSD", "SL", -1}, std::tuple{"THD", "SL", -1},
                                                     std::tuple{"PDD", "YKSL", 0}}) {
                for (const auto& [goods, sum] : perKind(kind, column, first, last, warehouse)) {
                    Row& r = rows[goods];
                    if (sign > 0 || (sign == 0 && sum.sign() > 0))
                        r.in += sum;
                    else
                        r.out += sign < 0 ? sum : -sum;
                }
            }
            if (first.year() == 1905)
                for (auto& [goods, r] : rows) {
                    r.opening = r.in - r.out;
                    r.in = r.out = Decimal();
                }
        }
        QStringList out;
        for (const auto& [goods, r] : rows)
            out << QStringList{goods, r.opening.normalized().toString(), r.in.normalized().toString(),
                               r.out.normalized().toString(), (r.opening + r.in - r.out).normalized().toString()}
                       .join(' ');
        return out;
    }

    // The ranking by the per-kind statements: sales of the range less its sales returns.
    QStringList rankingPerKind(const QString& warehouse)
    {
        std::map<QString, std::array<Decimal, 3>> rows;
        int sign = 1;
        for (const char* kind : {"XSD", "XTD"}) {
            int i = 0;
            for (const char* column : {"SL", "JE", "ML"}) {
                for (const auto& [goods, sum] : perKind(kind, column, From, To, warehouse))
                    rows[goods][std::size_t(i)] += sum * sign;
                ++i;
            }
            sign = -1;
        }
        QStringList out;
        for (const auto& [goods, v] : rows)
            out << QStringList{goods, v[0].normalized().toString(), v[1].normalized().toString(),
                               v[2].normalized().toString()}
                       .join(' ');
        return out;
    }

    void expectAsThePerKindStatements(const char* step)
    {
        SCOPED_TRACE(step);
        for (const QString warehouse : {"全部", "01"}) {
            EXPECT_EQ(summaryWindow(warehouse), summaryPerKind(warehouse)) << warehouse.toStdString();
            EXPECT_EQ(rankingWindow(warehouse), rankingPerKind(warehouse)) << warehouse.toStdString();
        }
    }

    // Writes the document and its lines, then sets its approval flag, each by plain SQL.
    void writeStraight(const Doc& d, const char* approved = "T")
    {
        insertDocument(db(), d);
        db().execute(QString("UPDATE %1_ZB SET SH = ? WHERE ID = ?").arg(d.kind), {approved, d.id});
    }
};

TEST_P(LedgerCatchUpTest, DocumentsWrittenIntoTheTablesCountFromApprovalUntilTheyAreNoLonger)
{
    expectAsThePerKindStatements("posted through the service only");

    // A sale of 3 from the point-of-sale program: sold 3, 7 left, and ranked.
    writeStraight({"XSD", "S9", In, {{"G1", "3", "30", "4"}}});
    EXPECT_EQ(summaryWindow("全部"), (QStringList{"G1 10 0 3 7", "G2 5 0 0 5"}));
    EXPECT_EQ(rankingWindow("全部"), QStringList{"G1 3 30 4"});
    expectAsThePerKindStatements("a sale approved in the tables");

    writeStraight({"XTD", "X9", In, {{"G1", "1", "10", "1"}}});
    writeStraight({"PDD", "P9", In, {{"G2", "2"}}});
    writeStraight({"THD", "T9", In, {{"G2", "1", "2"}}, "02"});
    writeStraight({"RKD", "R9", In, {{"G3", "4", "8"}}});
    writeStraight({"XSD", "S8", In, {{"G3", "9", "90", "9"}}}, "F");  // saved, never approved
    expectAsThePerKindStatements("every goods kind approved in the tables");

    db().execute("UPDATE XSD_ZB SET SH = 'F' WHERE ID = 'S9'");
    EXPECT_EQ(rankingWindow("全部"), QStringList{"G1 -1 -10 -1"});
    expectAsThePerKindStatements("the sale's approval taken back in the table");

    db().execute("DELETE FROM XTD_MX WHERE ID = 'X9'");
    db().execute("DELETE FROM XTD_ZB WHERE ID = 'X9'");
    expectAsThePerKindStatements("an approved return deleted");

    // The header arrives approved before its lines; a report runs in between.
    writeStraight({"XSD", "S7", In, {}});
    expectAsThePerKindStatements("an approved header without lines");
    insertRow(db(), "XSD_MX", {"ID", "DJXH", "SPBM", "SCPH", "SL", "JE", "ML"},
              {"S7", 1, "G2", " ", dec("2"), dec("24"), dec("3")});
    EXPECT_EQ(rankingWindow("01"), QStringList{"G2 2 24 3"});
    expectAsThePerKindStatements("its line written afterwards");

    db().execute("UPDATE XSD_MX SET SL = 1, JE = 12 WHERE ID = 'S7'");
    db().execute("UPDATE XSD_ZB SET SH = 'T' WHERE ID = 'S9'");
    db().execute("UPDATE RKD_ZB SET RQ = ? WHERE ID = 'R9'", {Before});
    expectAsThePerKindStatements("an approved line, date and approval changed in the tables");

    // A transfer counts for the warehouses it joins.
    writeStraight({"DBD", "B9", In, {{"G1", "2", "4"}}, "01", "02"});
    EXPECT_EQ(summaryWindow("02"), (QStringList{"G1 0 2 0 2", "G2 0 0 1 -1"}));
    EXPECT_TRUE(db::movementLedgerDifferences(db()).empty());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
}

// A sale written straight into the tables whose line another workstation is still changing:
// the summary and the ranking wait no longer than the lock time-out, then say what is being
// written and to try again, and show nothing half caught up; once the writer commits, both
// show its change.
TEST_P(LedgerCatchUpTest, TheReportsBesideAWriterSayWhatIsBeingWrittenThenShowIt)
{
    writeStraight({"XSD", "S9", In, {{"G1", "3", "30", "4"}}});
    auto writer = env.connectAgain();
    db::Transaction tx(*writer);
    writer->execute("UPDATE XSD_MX SET SL = 4, JE = 40 WHERE ID = 'S9'");
    db().setBusyTimeout(300);
    // A wait without a bound ends here rather than hanging the tests.
    if (GetParam() == Backend::PostgreSQL)
        db().execute("SET statement_timeout = 20000");
    const QString held = GetParam() == Backend::PostgreSQL ? QStringLiteral("另一个工作站正在修改销售出库单")
                                                           : QStringLiteral("正被另一个程序占用");
    for (const char* report : {"summary", "ranking"}) {
        SCOPED_TRACE(report);
        ui.clear();
        const QStringList rows = report == std::string("summary") ? summaryWindow("全部") : rankingWindow("全部");
        EXPECT_TRUE(rows.isEmpty()) << rows.join(" | ").toStdString();
        ASSERT_EQ(ui.texts().size(), 1);
        EXPECT_TRUE(ui.texts()[0].contains(held)) << ui.texts()[0].toStdString();
        EXPECT_TRUE(ui.texts()[0].contains(QStringLiteral("再试"))) << ui.texts()[0].toStdString();
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCMX WHERE ID = 'S9'").toInt(), 0);
    }
    tx.commit();
    ui.clear();
    EXPECT_EQ(summaryWindow("全部"), (QStringList{"G1 10 0 4 6", "G2 5 0 0 5"}));
    EXPECT_EQ(rankingWindow("全部"), QStringList{"G1 4 40 4"});
    EXPECT_TRUE(ui.texts().isEmpty()) << ui.texts().join('\n').toStdString();
    if (GetParam() == Backend::PostgreSQL)
        db().execute("SET statement_timeout = 0");
}

LANXU_BACKENDS(LedgerCatchUpTest);

}  // namespace
