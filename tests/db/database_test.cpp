#include "db/database.h"
#include "base/decimal.h"
#include "support/test_env.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::db;
using lanxu::test::Backend;

using lanxu::test::dec;

class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
        const bool pg = GetParam() == Backend::PostgreSQL;
        env.db->execute(pg ? "CREATE TABLE acct (bm citext PRIMARY KEY, je NUMERIC(18,4), rq timestamp)"
                           : "CREATE TABLE acct (bm TEXT COLLATE NOCASE PRIMARY KEY, je NUMERIC(18,4), rq TEXT)");
        env.db->execute("INSERT INTO acct (bm, je) VALUES (?, ?)", {"A1", dec("0")});
    }
    Decimal balance(Database& db)
    {
        return Decimal::fromVariant(db.scalar("SELECT je FROM acct WHERE bm = ?", {"a1"}), 4);
    }
    test::BackendDb env;
};

TEST_P(DatabaseTest, GuardRollsBackUnlessCommitted)
{
    {
        Transaction t(*env.db);
        env.db->execute("UPDATE acct SET je = je + ? WHERE bm = ?", {dec("1.25"), "A1"});
    }
    EXPECT_EQ(balance(*env.db), Decimal(0));
    {
        Transaction t(*env.db);
        env.db->execute("UPDATE acct SET je = je + ? WHERE bm = ?", {dec("1.25"), "A1"});
        t.commit();
    }
    EXPECT_EQ(balance(*env.db), Decimal::fromString(u"1.25"));
    EXPECT_FALSE(env.db->inTransaction());
}

TEST_P(DatabaseTest, InnerRollbackDoomsOuterTransaction)
{
    Transaction outer(*env.db);
    env.db->execute("UPDATE acct SET je = 5 WHERE bm = 'A1'");
    {
        Transaction inner(*env.db);
        env.db->execute("UPDATE acct SET je = 7 WHERE bm = 'A1'");
    }
    EXPECT_THROW(outer.commit(), DbError);
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(balance(*env.db), Decimal(0));
}

TEST_P(DatabaseTest, NothingRunsOutsideTheTransactionAfterAnInnerRollback)
{
    {
        Transaction outer(*env.db);
        env.db->execute("UPDATE acct SET je = 5 WHERE bm = 'A1'");
        try {
            Transaction inner(*env.db);
            throw std::runtime_error("step failed");
        } catch (const std::runtime_error&) {
            // The caller goes on with the rest of its work.
        }
        // The transaction is gone: a further write would be committed on its own at once.
        EXPECT_THROW(env.db->execute("UPDATE acct SET je = 9 WHERE bm = 'A1'"), DbError);
        EXPECT_THROW(env.db->scalar("SELECT je FROM acct"), DbError);
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(balance(*env.db), Decimal(0));
    env.db->execute("UPDATE acct SET je = 1 WHERE bm = 'A1'");  // usable again afterwards
    EXPECT_EQ(balance(*env.db), Decimal(1));
}

TEST_P(DatabaseTest, FailedStatementThrowsWithDatabaseReason)
{
    try {
        env.db->execute("INSERT INTO acct (bm) VALUES (?)", {"a1"});  // same key, other case
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.sql().contains("INSERT"));
        EXPECT_TRUE(e.isDuplicateKey()) << e.nativeCode().toStdString();
    }
    try {
        env.db->exec("SELECT nosuchcolumn FROM acct");
        FAIL() << "unknown column accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.isDuplicateKey()) << e.nativeCode().toStdString();
    }
}

TEST_P(DatabaseTest, DecimalsAreNumbersWhereverTheyAreBound)
{
    // Outside a column's context: compared with a literal, as an operand, as a default.
    const struct {
        const char* sql;
        const char* value;
        const char* expected;
    } cases[] = {
        {"SELECT CASE WHEN ? > 0 THEN 'up' ELSE 'down' END", "-5", "down"},
        {"SELECT CASE WHEN ? > 0 THEN 'up' ELSE 'down' END", "12.5", "up"},
        {"SELECT CASE WHEN ? < 10 THEN 'small' ELSE 'big' END", "9.99", "small"},
        {"SELECT ? * 2", "12.5", "25"},
        {"SELECT COALESCE(?, 0) + 1", "0.25", "1.25"},
        {"SELECT CASE WHEN ? > 0 THEN 'why?' ELSE 'no' END", "1", "why?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " with " + c.value);
        const QVariant got = env.db->scalar(QString::fromLatin1(c.sql), {dec(c.value)});
        if (got.typeId() == QMetaType::QString && !Decimal::parse(got.toString()))
            EXPECT_EQ(got.toString().toStdString(), c.expected);
        else
            EXPECT_EQ(Decimal::fromVariant(got, 4), Decimal::fromString(QString::fromLatin1(c.expected)));
    }
    // Into a text column and an integer column as well.
    env.db->execute("CREATE TABLE mixed (t TEXT, n INTEGER)");
    env.db->execute("INSERT INTO mixed (t, n) VALUES (?, ?)", {dec("12.5"), dec("7")});
    EXPECT_EQ(env.db->scalar("SELECT t FROM mixed").toString(), "12.5");
    EXPECT_EQ(env.db->scalar("SELECT n FROM mixed").toInt(), 7);
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM mixed WHERE ? < n", {dec("6.5")}).toInt(), 1);
}

TEST_P(DatabaseTest, DatesBindAndCompareAsDates)
{
    env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {QDate(2024, 3, 5)});
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq >= ? AND rq <= ?",
                             {QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))})
                  .toInt(),
              1);
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq > ?", {QDate(2024, 3, 5)}).toInt(), 0);
}

TEST_P(DatabaseTest, DateTimesKeepTheirClockTimeWhateverTheServersZone)
{
    if (GetParam() == Backend::PostgreSQL) {
        // A server whose zone lies hours away from this workstation's, so a shift moves the day.
        const QDateTime probe(QDate(2024, 3, 5), QTime(0, 0));
        env.db->execute(probe.offsetFromUtc() >= 0 ? "SET TIME ZONE 'America/New_York'"
                                                   : "SET TIME ZONE 'Asia/Shanghai'");
    }
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime morning(QDate(2024, 3, 5), QTime(10, 30, 15));
    for (const QDateTime& written : {midnight, morning}) {
        SCOPED_TRACE(written.toString(Qt::ISODate).toStdString());
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {written});
        const QVariant raw = env.db->scalar("SELECT rq FROM acct WHERE bm = 'A1'");
        const QDateTime read = raw.typeId() == QMetaType::QDateTime
                                   ? raw.toDateTime()
                                   : QDateTime::fromString(raw.toString().replace(' ', 'T'), Qt::ISODate);
        EXPECT_EQ(read.date(), written.date());
        EXPECT_EQ(read.time(), written.time());
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq >= ? AND rq < ?",
                                 {QDate(2024, 3, 5), QDate(2024, 3, 6)})
                      .toInt(),
                  1);
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq = ?", {written}).toInt(), 1);
    }
}

TEST_P(DatabaseTest, AnEmptyDateIsStoredAsNull)
{
    for (const QVariant& empty : {QVariant(QDate()), QVariant(QDateTime())}) {
        SCOPED_TRACE(empty.typeName());
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {QDate(2024, 3, 5)});
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {empty});
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq IS NULL").toInt(), 1);
    }
}

TEST_P(DatabaseTest, RelativeUpdatesFromTwoConnectionsAreNotLost)
{
    auto other = env.connectAgain();
    for (int i = 0; i < 20; ++i) {
        Database& db = i % 2 ? *other : *env.db;
        Transaction t(db);
        db.execute("UPDATE acct SET je = je + ? WHERE bm = ?", {dec("0.1"), "A1"});
        t.commit();
    }
    EXPECT_EQ(balance(*env.db), Decimal(2));
}

INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

TEST(DatabaseOpen, UnreachableServerThrows)
{
    PgParams p;
    p.host = "127.0.0.1";
    p.port = 1;  // nothing listens there
    p.user = "postgres";
    p.database = "postgres";
    p.connectTimeoutSeconds = 2;
    EXPECT_THROW(Database::openPostgres(p), DbError);
}

TEST(DatabaseOpen, SqliteUsesWalAndSyncsEveryCommit)
{
    QTemporaryDir dir;
    auto db = Database::openSqlite(dir.filePath("x/data.db"));
    EXPECT_EQ(db->scalar("PRAGMA journal_mode").toString().toLower(), "wal");
    EXPECT_EQ(db->scalar("PRAGMA synchronous").toInt(), 2);  // FULL
    EXPECT_TRUE(QFile::exists(dir.filePath("x/data.db")));
}
