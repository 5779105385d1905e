// The movement summary and the sales ranking read whole years from the ledger's totals and the
// other days from the ledger itself. Over documents on both sides of several new years, every
// range between the boundary days must give what the ledger rows give when summed directly.

#include "db/movement_ledger.h"
#include "services/reports/movement_summary.h"
#include "services/reports/sales_ranking.h"
#include "support/backend_fixture.h"
#include "support/document_builder.h"

#include <QSqlQuery>
#include <mutex>
#include <thread>

using namespace lanxu;
using lanxu::test::Doc;

namespace {

// Fixture over the ledger test base. It adds the goods G1, G2 and G3 to BM_SP and compares the
// movement summary and the sales ranking with sums taken straight from KC_JXCMX, as text rows, so
// EXPECT_EQ shows which goods and figure differ.
class LedgerReportRanges : public test::LedgerTest {
protected:
    void SetUp() override
    {
        LedgerTest::SetUp();
        // The goods are inserted only when the base set-up did not skip the test.
        if (IsSkipped())
            return;
        for (const char* goods : {"G1", "G2", "G3"})
            db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {goods, goods});
    }

    // Four decimal places, normalized, so equal quantities compare as the same text whatever scale
    // the backend returns, as in the expected "45" or "-10".
    static QString num(const QVariant& v) { return Decimal::fromVariant(v, 4).normalized().toString(); }

    // "SPBM a b c ..." of each row, the named columns read as numbers.
    QStringList read(const reports::Statement& st, const QStringList& columns)
    {
        QStringList out;
        // Column 0 of the report is taken as the goods code and the named columns follow in the
        // order given, one space-joined string per row, in the statement's own order.
        QSqlQuery q = db().exec(st.sql, st.params);
        while (q.next()) {
            QStringList row{q.value(0).toString()};
            for (const QString& c : columns)
                row << num(q.value(c));
            out << row.join(' ');
        }
        return out;
    }

    // The summary from the ledger rows alone, as the report defines it.
    QStringList summaryFromRows(const QDate& from, const QDate& to, const QString& warehouse)
    {
        // The range is half-open on ledger days: rows from f up to but not including the day after
        // 'to'. When 'to' lies before 'from', next is at most f, so the in-range sums below are
        // empty and only the opening balance remains.
        const int f = db::ledgerDay(from), next = db::ledgerDay(to.addDays(1));
        // Any warehouse other than "全部" filters on CKBM and reads moves 1 to 8. For all warehouses
        // only 1 to 6 are read, so the transfer rows (7 out, 8 in), which cancel each other there,
        // are left out.
        const bool one = warehouse != "全部";
        // QC sums every row before f, RK the moves 1, 2 and 8, CK the negated moves 3, 4, 5 and 7.
        // The stocktaking net PD goes to RK when positive and to CK by its size when negative, per
        // goods rather than per row. Rows are read below max(f, next), so a reversed range still
        // gives its opening.
        QString sql = QString("SELECT SPBM, QC, RK + CASE WHEN PD > 0 THEN PD ELSE 0 END, "
                              "CK + CASE WHEN PD < 0 THEN -PD ELSE 0 END, QC + RK - CK + PD FROM ("
                              "SELECT SPBM, SUM(CASE WHEN RQBM < %1 THEN KCSL ELSE 0 END) AS QC, "
                              "SUM(CASE WHEN RQBM >= %1 AND RQBM < %2 AND YDLX IN (1, 2, 8) THEN KCSL ELSE 0 END) AS RK, "
                              "SUM(CASE WHEN RQBM >= %1 AND RQBM < %2 AND YDLX IN (3, 4, 5, 7) THEN -KCSL ELSE 0 END) AS CK, "
                              "SUM(CASE WHEN RQBM >= %1 AND RQBM < %2 AND YDLX = 6 THEN KCSL ELSE 0 END) AS PD "
                              "FROM KC_JXCMX WHERE RQBM < %3 AND YDLX BETWEEN 1 AND %4%5 GROUP BY SPBM) d ORDER BY SPBM")
                          .arg(f)
                          .arg(next)
                          .arg(std::max(f, next))
                          .arg(one ? 8 : 6)
                          .arg(one ? QString(" AND CKBM = ?") : QString());
        QStringList out;
        QSqlQuery q = db().exec(sql, one ? QVariantList{warehouse} : QVariantList{});
        while (q.next())
            out << QStringList{q.value(0).toString(), num(q.value(1)), num(q.value(2)), num(q.value(3)),
                               num(q.value(4))}
                       .join(' ');
        return out;
    }

    // Sales (move 3) add and returns (move 2) subtract their SL, JE and ML over the same half-open
    // range; KCSL is not read. Without the summary's max, a reversed range yields no rows.
    QStringList rankingFromRows(const QDate& from, const QDate& to, const QString& warehouse)
    {
        const bool one = warehouse != "全部";
        QString sql = QString("SELECT SPBM, SUM(CASE WHEN YDLX = 3 THEN SL ELSE -SL END), "
                              "SUM(CASE WHEN YDLX = 3 THEN JE ELSE -JE END), SUM(CASE WHEN YDLX = 3 THEN ML ELSE -ML END) "
                              "FROM KC_JXCMX WHERE RQBM >= %1 AND RQBM < %2 AND YDLX IN (2, 3)%3 "
                              "GROUP BY SPBM ORDER BY SPBM")
                          .arg(db::ledgerDay(from))
                          .arg(db::ledgerDay(to.addDays(1)))
                          .arg(one ? QString(" AND CKBM = ?") : QString());
        QStringList out;
        QSqlQuery q = db().exec(sql, one ? QVariantList{warehouse} : QVariantList{});
        while (q.next())
            out << QStringList{q.value(0).toString(), num(q.value(1)), num(q.value(2)), num(q.value(3))}.join(' ');
        return out;
    }

    // Every ordered pair of the days, reversed and one-day ranges included, for all warehouses and
    // for 01 and 02: with nine boundaries that is 81 pairs times three warehouses, each checked on
    // both reports.
    void expectEveryRangeAsTheRows(const std::vector<QDate>& days)
    {
        for (const QString& warehouse : {QString("全部"), QString("01"), QString("02")})
            for (const QDate& from : days)
                for (const QDate& to : days) {
                    SCOPED_TRACE((warehouse + " " + from.toString(Qt::ISODate) + " .. " + to.toString(Qt::ISODate))
                                     .toStdString());
                    reports::MovementSummaryOptions o;
                    o.from = from;
                    o.to = to;
                    o.warehouse = warehouse;
                    EXPECT_EQ(read(reports::movementSummary(o, db().dialect()), {"QCSL", "RKSL", "CKSL", "JCSL"}),
                              summaryFromRows(from, to, warehouse));
                    EXPECT_EQ(read(reports::salesRanking({from, to, warehouse}, db().dialect()),
                                   {"SXSL", "SXJE", "SXML"}),
                              rankingFromRows(from, to, warehouse));
                }
    }
};

// Documents dated on both sides of the new years 2023, 2024 and 2025: a transfer B1 from 01 to 02,
// a stocktaking on the leap day, D1 and W1 of the modes 2 and 3 with W1 naming D1, and documents
// in warehouse 02, so every move code and both single-warehouse filters have rows in several
// years.
const std::vector<Doc> AcrossYears = {
    {"RKD", "R1", QDate(2022, 12, 31), {{"G1", "50", "100"}, {"G2", "40", "80"}}},
    {"XSD", "S1", QDate(2023, 1, 1), {{"G1", "3", "30", "4"}}},
    {"DBD", "B1", QDate(2023, 6, 15), {{"G1", "10", "20"}}, "01", "02"},
    {"XSD", "S2", QDate(2023, 12, 31), {{"G1", "2", "20", "3"}}, "02"},
    {"XSD", "S5", QDate(2023, 12, 31), {{"G2", "1", "9", "2"}}},
    {"XTD", "X1", QDate(2024, 1, 1), {{"G1", "1", "10", "1"}}, "02"},
    {"PDD", "P1", QDate(2024, 2, 29), {{"G2", "-4"}, {"G3", "6"}}},
    {"XSD", "D1", QDate(2024, 7, 1), {{"G2", "5", "50", "6"}}, "01", {}, 2},
    {"XSD", "W1", QDate(2024, 7, 2), {{"G2", "5", "0", "-5", "1", "D1"}}, "01", {}, 3},
    {"THD", "T1", QDate(2024, 12, 31), {{"G1", "4", "8"}}},
    {"XSD", "S3", QDate(2025, 1, 1), {{"G3", "2", "24", "5"}}},
    {"XSD", "S4", QDate(2025, 3, 10), {{"G1", "1", "12", "2"}, {"G3", "1", "12", "2"}}},
};

// The last and first days of each year, a mid-year transfer day and the day after the leap-day
// stocktaking, so ranges begin and end inside whole years, at their edges and across them.
const std::vector<QDate> Boundaries = {QDate(2022, 12, 31), QDate(2023, 1, 1), QDate(2023, 6, 15),
                                       QDate(2023, 12, 31), QDate(2024, 1, 1),  QDate(2024, 3, 1),
                                       QDate(2024, 12, 31), QDate(2025, 1, 1),  QDate(2025, 12, 31)};

TEST_P(LedgerReportRanges, EveryRangeGivesWhatTheLedgerRowsGive)
{
    test::addApproved(db(), AcrossYears);
    // The totals must agree with the ledger first, so a mismatch below belongs to the reports.
    ASSERT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    expectEveryRangeAsTheRows(Boundaries);

    // A whole year and the days around it, for one known figure each.
    reports::MovementSummaryOptions year;
    year.from = QDate(2024, 1, 1);
    year.to = QDate(2024, 12, 31);
    year.warehouse = "全部";
    // G2 in 2024 traced: the opening 39 is R1's 40 less S5's 1. The stocktaking of -4 goes to CK,
    // D1 adds no stock quantity and W1 takes 5, so CK is 9 and closing is 39 - 9 = 30. G1 gets RK
    // 1 from the return X1 and CK 4 from T1.
    EXPECT_EQ(read(reports::movementSummary(year, db().dialect()), {"QCSL", "RKSL", "CKSL", "JCSL"}),
              (QStringList{"G1 45 1 4 42", "G2 39 0 9 30", "G3 0 6 0 6"}));
    // The return X1 counts against G1, giving -1 -10 -1. D1 counts as a sale of G2 with its 5, 50
    // and 6, while W1 (move 4) and T1 (move 5) are not sales.
    EXPECT_EQ(read(reports::salesRanking({year.from, year.to, "全部"}, db().dialect()), {"SXSL", "SXJE", "SXML"}),
              (QStringList{"G1 -1 -10 -1", "G2 5 50 6"}));
}

// Cancelling, re-dating into another year and approving again keep the totals with the ledger.
TEST_P(LedgerReportRanges, TotalsFollowCancellationsAndNewDates)
{
    test::addApproved(db(), AcrossYears);
    // Cancels S2 of 2023 in warehouse 02 and S3 of 2025. It then moves S4 from 2025 back to 2023
    // and B1 from 2023 into 2025; each date written to a header is followed by
    // redateMovementLedger, so the ledger rows follow it.
    test::postDoc(db(), AcrossYears[3], PostingOperation::Cancel);
    test::postDoc(db(), AcrossYears[10], PostingOperation::Cancel);
    db().execute("UPDATE XSD_ZB SET RQ = ? WHERE ID = 'S4'", {QDate(2023, 3, 10)});
    db::redateMovementLedger(db(), u"XSD_ZB", "S4");
    db().execute("UPDATE DBD_ZB SET RQ = ? WHERE ID = 'B1'", {QDate(2025, 1, 1)});
    db::redateMovementLedger(db(), u"DBD_ZB", "B1");
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    // G3's sales of 2025 are gone or moved: no totals row of them remains for that year.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_JXCHZ WHERE ND = 2025 AND SPBM = 'G3' AND YDLX = 3").toInt(), 0);
    expectEveryRangeAsTheRows(Boundaries);

    // Approving S3 again brings G3's 2025 sale back; only ranges around the new year 2025 are
    // checked.
    test::postDoc(db(), AcrossYears[10]);
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    expectEveryRangeAsTheRows({QDate(2024, 12, 31), QDate(2025, 1, 1), QDate(2025, 6, 30)});
}

// A totals row changed behind the ledger's back is a difference, both ways; the rebuild mends it.
TEST_P(LedgerReportRanges, DifferencesFindATotalsRowThatLeftTheLedger)
{
    test::addApproved(db(), AcrossYears);
    // Raises the stored 2024 stocktaking quantity of G3 from 6 to 7 and removes a stored sales row
    // the ledger still stands for. One difference then has a row on both sides, the other only on
    // the ledger side.
    db().execute("UPDATE KC_JXCHZ SET KCSL = KCSL + 1 WHERE ND = 2024 AND CKBM = '' AND YDLX = 6 AND SPBM = 'G3'");
    db().execute("DELETE FROM KC_JXCHZ WHERE ND = 0 AND CKBM = '02' AND YDLX = 3 AND SPBM = 'G1'");
    QStringList found;
    for (const db::LedgerTotalsDifference& d : db::ledgerTotalsDifferences(db()))
        found << QString("%1 [%2] %3 %4 rows %5/%6 KCSL %7/%8")
                     .arg(d.year)
                     .arg(d.warehouse)
                     .arg(d.move)
                     .arg(d.goods)
                     .arg(d.storedRows)
                     .arg(d.ledgerRows)
                     .arg(d.storedQuantity.normalized().toString(), d.ledgerQuantity.normalized().toString());
    // Each difference gives stored against ledger rows and KCSL. The deleted row is 0/1, with S2's
    // -2 of G1 missing; the altered one is 1/1, with 7 against 6.
    EXPECT_EQ(found, (QStringList{"0 [02] 3 G1 rows 0/1 KCSL 0/-2", "2024 [] 6 G3 rows 1/1 KCSL 7/6"}));
    db::rebuildMovementLedger(db());
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
}

// Two workstations posting the same goods from two warehouses at once share the totals of every
// warehouse: neither loses the other's rows, neither is stopped by the other.
TEST_P(LedgerReportRanges, TwoWorkstationsPostingTheSameGoodsKeepTheTotalsExact)
{
    const QDate day(2024, 5, 6);
    test::addApproved(db(), {{"RKD", "R1", day, {{"G1", "100", "100"}, {"G2", "100", "100"}}},
                             {"RKD", "R2", day, {{"G2", "100", "100"}, {"G1", "100", "100"}}, "02"}});
    // The two sales list G1 and G2 in opposite orders and post from different warehouses, each
    // backed by its own receipt of 100.
    const std::vector<Doc> sales = {{"XSD", "S1", day, {{"G1", "1", "10", "1"}, {"G2", "1", "10", "1"}}},
                                    {"XSD", "S2", day, {{"G2", "1", "10", "1"}, {"G1", "1", "10", "1"}}, "02"}};
    for (const Doc& d : sales)
        test::insertDocument(db(), d);
    std::mutex m;
    QStringList failures;
    // Each workstation uses its own connection and approves and cancels its sale fifteen times,
    // then approves it once more, so both end approved. A refused posting is recorded with its
    // reason under the mutex.
    auto workstation = [&](const Doc& d) {
        auto c = connect();
        std::vector<PostingOperation> ops;
        for (int i = 0; i < 15; ++i)
            ops.insert(ops.end(), {PostingOperation::Approve, PostingOperation::Cancel});
        ops.push_back(PostingOperation::Approve);
        for (const PostingOperation op : ops) {
            const PostingResult r = postDocument(*c, "001", *findPostingKind(d.kind), d.id, op, PostingSettings{});
            if (!r.posted()) {
                std::lock_guard lock(m);
                failures << d.id + ": " + r.reason;
            }
        }
    };
    // std::cref passes the Doc by reference; std::thread would otherwise copy it.
    std::thread a(workstation, std::cref(sales[0])), b(workstation, std::cref(sales[1]));
    a.join();
    b.join();
    EXPECT_TRUE(failures.isEmpty()) << failures.join('\n').toStdString();
    EXPECT_TRUE(db::ledgerTotalsDifferences(db()).empty());
    // With both sales approved at the end, HS of G1's sales totals row with empty CKBM is 2, one
    // row from each warehouse.
    EXPECT_EQ(db().scalar("SELECT HS FROM KC_JXCHZ WHERE ND = 0 AND CKBM = '' AND YDLX = 3 AND SPBM = 'G1'").toInt(), 2);
}

LANXU_BACKENDS(LedgerReportRanges);

}  // namespace
