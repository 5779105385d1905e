/*
 * Tests document numbering. NextDocumentNumber builds date + operator code + five-digit sequence,
 * or date + four digits when short numbers are on outside network mode. The sequence comes from
 * the GG_XZ counter row for that operator, kind and day. SaveDocumentNumber advances that row only
 * for today's numbers and never lowers it. ClaimDocumentNumber, run inside a save's transaction,
 * replaces a number already stored in the header or line table with the first free one. Unless a
 * test sets ui.fixedToday or login(), the expected numbers show the day as 20240315 and the
 * operator as 001.
 */
#include "services/document_numbers.h"
#include "support/backend_fixture.h"

#include <QSqlQuery>
#include <chrono>
#include <thread>

using namespace lanxu;
using lanxu::test::BackendTest;

namespace {

class DocumentNumbers : public BackendTest {
protected:
    // The counter rows as "YGBM/DJLX/RQ/DJSL", sorted, separated by blanks.
    std::string counters()
    {
        QStringList rows;
        QSqlQuery q = db().exec("SELECT YGBM, DJLX, RQ, DJSL FROM GG_XZ ORDER BY YGBM, DJLX, RQ");
        // A null DJSL prints as "null", so a row created without a sequence is told apart from one
        // at 0.
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4")
                        .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                             q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString());
        return rows.join(' ').toStdString();
    }
    void addCounter(const char* op, const char* kind, const char* day, int saved)
    {
        db().execute("INSERT INTO GG_XZ (YGBM, DJLX, RQ, DJSL) VALUES (?, ?, ?, ?)", {op, kind, day, saved});
    }
    // The overloads differ only in the connection, so a test can ask from a second session opened
    // with connect().
    static std::string next(const QString& kind) { return NextDocumentNumber(app().db(), Numbering::current(), kind).toStdString(); }
    static std::string next(const QString& kind, db::Database& db) { return NextDocumentNumber(db, Numbering::current(), kind).toStdString(); }
    // Takes and saves 'count' numbers; returns the last one.
    static std::string takeAndSave(const QString& kind, int count)
    {
        QString n;
        for (int i = 0; i < count; ++i) {
            // Each round saves the number it just took, so the counter rises by one per round; on
            // an empty day, count 3 yields 00001, 00002, 00003.
            n = NextDocumentNumber(app().db(), Numbering::current(), kind);
            SaveDocumentNumber(app().db(), Numbering::current(), kind, n);
        }
        return n.toStdString();
    }
};

TEST_P(DocumentNumbers, FirstNumberOfTheDayReplacesEarlierDaysOfThatOperatorAndKind)
{
    ui.fixedToday = QDate(2024, 3, 15);
    addCounter("001", "XSD", "20240314", 7);
    addCounter("001", "RKD", "20240314", 3);
    addCounter("002", "XSD", "20240314", 9);

    // The first request on the 15th replaces operator 001's XSD row of the 14th with a row for the
    // 15th at 0 and hands out sequence 1. The RKD row and operator 002's row are left alone.
    EXPECT_EQ(next("XSD"), "2024031500100001");
    EXPECT_EQ(counters(),
              "001/RKD/20240314/3 001/XSD/20240315/0 002/XSD/20240314/9");
}

TEST_P(DocumentNumbers, NumbersMoveOnlyWhenSaved)
{
    // Taking a number writes no sequence, so asking twice without saving yields the same number.
    EXPECT_EQ(next("XSD"), "2024031500100001");
    EXPECT_EQ(next("XSD"), "2024031500100001") << "an unsaved number is handed out again";

    EXPECT_EQ(takeAndSave("XSD", 3), "2024031500100003");
    // Three saves leave the counter at 3, so the next sequence is 3 + 1 = 00004.
    EXPECT_EQ(next("XSD"), "2024031500100004");
    EXPECT_EQ(counters(), "001/XSD/20240315/3");

    // Other kinds and other operators count on their own.
    EXPECT_EQ(next("RKD"), "2024031500100001");
    login().OperatorCode = "002";
    // The operator code sits between date and sequence: 20240315 + 002 + 00001.
    EXPECT_EQ(next("XSD"), "2024031500200001");
}

TEST_P(DocumentNumbers, NextDayStartsAgainAndDropsYesterday)
{
    takeAndSave("PDD", 2);
    ui.fixedToday = QDate(2024, 3, 16);
    // Saving updates only today's counter; yesterday's keeps its sequence.
    SaveDocumentNumber(app().db(), Numbering::current(), "PDD", "2024031500100003");
    // Saving 00003 of the 15th while today is the 16th leaves the 15th row at 2, not 3.
    EXPECT_EQ(counters(), "001/PDD/20240315/2");

    EXPECT_EQ(next("PDD"), "2024031600100001");
    // The first request on the 16th replaces the 15th row with one at 0.
    EXPECT_EQ(counters(), "001/PDD/20240316/0");
    EXPECT_EQ(takeAndSave("PDD", 1), "2024031600100001");
    EXPECT_EQ(next("PDD"), "2024031600100002");
}

TEST_P(DocumentNumbers, ShortNumbersAreTheDateAndFourDigits)
{
    // With ShortDocNo "T" the operator code is left out, so two-, three- and four-character codes
    // all get 20240315 + 0001. The counter row still belongs to each operator.
    login().ShortDocNo = "T";
    struct Case {
        const char* op;
    } cases[] = {{"001"}, {"07"}, {"1234"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        login().OperatorCode = c.op;
        EXPECT_EQ(next("XSD"), "202403150001");
        EXPECT_EQ(takeAndSave("XSD", 3), "202403150003");
        // Each operator's own row reaches 3, which is why every loop pass starts again at 0001.
        EXPECT_EQ(db().scalar("SELECT DJSL FROM GG_XZ WHERE YGBM = ? AND DJLX = 'XSD'", {c.op}).toInt(), 3);
        EXPECT_EQ(next("XSD"), "202403150004");
    }
}

TEST_P(DocumentNumbers, NetworkModeIgnoresShortNumbers)
{
    login().ShortDocNo = "T";
    // NetMode "TSQL" keeps the 16-character form despite ShortDocNo; twelve saves give sequence
    // 00012.
    login().NetMode = "TSQL";
    const std::string n = takeAndSave("CZD", 12);
    EXPECT_EQ(n, "2024031500100012");
    EXPECT_EQ(n.size(), 16u);
    EXPECT_EQ(counters(), "001/CZD/20240315/12");
}

TEST_P(DocumentNumbers, ATailThatIsNotASequenceStoresNothing)
{
    takeAndSave("SKD", 2);
    // A tail with a letter, a number too short for date and tail, and a text holding SQL
    // statements each leave the counter at 2 without throwing.
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "2024031500100x05");
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "123");
    SaveDocumentNumber(app().db(), Numbering::current(), "SKD", "'; DELETE FROM GG_XZ; --");
    EXPECT_EQ(counters(), "001/SKD/20240315/2");
}

TEST_P(DocumentNumbers, TwoSessionsOfOneOperatorShareTheCounter)
{
    addCounter("001", "XSD", "20240314", 5);
    auto other = connect();
    // This request has already turned the 14th row into a 15th row at 0.
    EXPECT_EQ(next("XSD"), "2024031500100001");
    // The second session's first number of the day must neither fail on the existing row nor
    // reset it.
    EXPECT_EQ(next("XSD", *other), "2024031500100001");
    SaveDocumentNumber(*other, Numbering::current(), "XSD", "2024031500100001");
    // The second session's save moves the shared row to 1, so the first session gets 00002.
    EXPECT_EQ(next("XSD"), "2024031500100002");
    EXPECT_EQ(counters(), "001/XSD/20240315/1");
}

TEST_P(DocumentNumbers, ASlowerSessionSavingAnOlderNumberDoesNotMoveTheCounterBack)
{
    auto other = connect();
    const std::string first = next("XSD", *other);
    EXPECT_EQ(takeAndSave("XSD", 4), "2024031500100004");
    // The other workstation saves the number it took before the four were saved here.
    SaveDocumentNumber(*other, Numbering::current(), "XSD", QString::fromStdString(first));
    EXPECT_EQ(counters(), "001/XSD/20240315/4");
    EXPECT_EQ(next("XSD", *other), "2024031500100005");
}

// A new document claims its number inside its save: a number stored meanwhile (header or lines)
// gives way to the first free one from the counter on.
TEST_P(DocumentNumbers, ASaveClaimsTheNumberOrTheNextFreeOne)
{
    struct Case {
        const char* name;
        bool shortNumbers;
        std::vector<const char*> headers, lines;  // numbers stored already
        int counter;                              // the day's saved sequence
        const char* number;                       // the number the document holds
        const char* claimed;
    };
    // In "free above the counter", 00003 is not stored, so it is kept even though the counter is
    // 1. In "taken, counter behind", 00001 to 00003 are stored across header and lines, so the
    // claim passes 2 and 3 and settles on 00004.
    const Case cases[] = {
        {"free", false, {}, {}, 0, "2024031500100001", "2024031500100001"},
        {"free above the counter", false, {"2024031500100001"}, {}, 1, "2024031500100003", "2024031500100003"},
        {"taken, counter moved", false, {"2024031500100001"}, {}, 1, "2024031500100001", "2024031500100002"},
        {"taken by lines only", false, {}, {"2024031500100001"}, 1, "2024031500100001", "2024031500100002"},
        {"taken, counter behind", false, {"2024031500100001", "2024031500100002"}, {"2024031500100003"}, 1,
         "2024031500100001", "2024031500100004"},
        {"short numbers", true, {"202403150001"}, {}, 1, "202403150001", "202403150002"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case empties both document tables and the counter table, so no case sees another's
        // rows.
        db().execute("DELETE FROM RKD_ZB");
        db().execute("DELETE FROM RKD_MX");
        db().execute("DELETE FROM GG_XZ");
        login().ShortDocNo = c.shortNumbers ? "T" : "F";
        addCounter("001", "RKD", "20240315", c.counter);
        for (const char* id : c.headers)
            db().execute("INSERT INTO RKD_ZB (ID) VALUES (?)", {id});
        for (const char* id : c.lines)
            db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM) VALUES (?, 1, 'G1')", {id});
        // The claim is made inside an open transaction, as it would be during a save.
        db::Transaction tx(db());
        EXPECT_EQ(ClaimDocumentNumber(db(), Numbering::current(), "RKD", c.number, "RKD_ZB", "RKD_MX").toStdString(),
                  c.claimed);
    }
}

// Two workstations of one operator saving a new document with the same number at once: the
// second claim waits for the first save and takes the next number.
TEST_P(DocumentNumbers, ClaimsOfOneKindWaitForEachOther)
{
    // Only PostgreSQL is used, because the wait is observed through its advisory lock table.
    if (GetParam() != test::Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    auto first = connect();
    // The first session keeps its transaction open after claiming and saving, so the second claim
    // has to wait for it.
    db::Transaction open(*first);
    ASSERT_EQ(ClaimDocumentNumber(*first, Numbering::current(), "RKD", "2024031500100001", "RKD_ZB", "RKD_MX"),
              "2024031500100001");
    first->execute("INSERT INTO RKD_ZB (ID) VALUES ('2024031500100001')");
    SaveDocumentNumber(*first, Numbering::current(), "RKD", "2024031500100001");

    QString claimed;
    std::string error;
    std::thread second([&] {
        try {
            auto conn = connect();
            db::Transaction tx(*conn);
            claimed = ClaimDocumentNumber(*conn, Numbering::current(), "RKD", "2024031500100001", "RKD_ZB", "RKD_MX");
            conn->execute("INSERT INTO RKD_ZB (ID) VALUES (?)", {claimed});
            tx.commit();
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // The second claim waits for the first save (a bounded look at the server's lock table).
    bool waiting = false;
    for (int i = 0; i < 500 && !waiting; ++i) {
        // The loop polls up to 500 times, 10 ms apart (about five seconds), for an ungranted
        // advisory lock in this database, which shows the second thread is blocked.
        waiting = db().scalar("SELECT COUNT(*) FROM pg_locks l JOIN pg_database d ON d.oid = l.database "
                              "WHERE NOT l.granted AND l.locktype = 'advisory' AND d.datname = current_database()")
                      .toInt() > 0;
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(waiting);
    // Committing releases the wait; the second claim then finds 00001 stored and takes 00002.
    open.commit();
    second.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(claimed, "2024031500100002");
    // Both headers are stored: the first session's 00001 and the second's 00002.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM RKD_ZB").toInt(), 2);
}

LANXU_BACKENDS(DocumentNumbers);

}  // namespace
