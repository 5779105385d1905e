/*
 * Tests the Database wrapper, its Transaction guard and the fault texts it raises, on SQLite and
 * PostgreSQL. DatabaseTest runs once per backend; each run opens a fresh database holding a
 * one-row acct table whose key compares without regard to case, and reads the balance back through
 * the lowercase key. SqliteFaults makes each file fault for real in a temporary folder and checks
 * the Chinese sentence, the path, the one line of driver detail and the native code.
 * LostConnection terminates the program's own server backend from a second connection to check
 * when a statement is rerun after reconnecting and when it is reported instead. DatabaseFaults
 * calls faultText directly with driver texts and codes.
 */
#include "db/database.h"
#include "base/decimal.h"
#include "support/full_disk.h"
#include "support/qt_message_guard.h"
#include "support/test_env.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

using namespace lanxu;
using namespace lanxu::db;
using lanxu::test::Backend;

using lanxu::test::dec;

class DatabaseTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The backend check comes before anything touches the database, so a run without that
        // backend stops here.
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
        const bool pg = GetParam() == Backend::PostgreSQL;
        // Both key columns compare without regard to case (citext on PostgreSQL, COLLATE NOCASE on
        // SQLite). That is why the lowercase "a1" used by balance() and by the duplicate inserts
        // meets the row stored as "A1". The rq column is a real timestamp on PostgreSQL but plain
        // text on SQLite.
        env.db->execute(pg ? "CREATE TABLE acct (bm citext PRIMARY KEY, je NUMERIC(18,4), rq timestamp)"
                           : "CREATE TABLE acct (bm TEXT COLLATE NOCASE PRIMARY KEY, je NUMERIC(18,4), rq TEXT)");
        // Every test starts from a balance of exactly 0, so any rolled-back write shows up as a
        // nonzero balance.
        env.db->execute("INSERT INTO acct (bm, je) VALUES (?, ?)", {"A1", dec("0")});
    }
    Decimal balance(Database& db)
    {
        // The lowercase key finds the "A1" row only through the case-insensitive key column. The
        // value is read at 4 decimal places to match NUMERIC(18,4).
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
    // The first guard left its scope without commit(), so its 1.25 is gone.
    EXPECT_EQ(balance(*env.db), Decimal(0));
    {
        Transaction t(*env.db);
        env.db->execute("UPDATE acct SET je = je + ? WHERE bm = ?", {dec("1.25"), "A1"});
        t.commit();
    }
    EXPECT_EQ(balance(*env.db), Decimal::fromString(u"1.25"));
    // A committed guard leaves no transaction open behind it.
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
    // The inner guard was destroyed uncommitted, so committing the outer one throws. Both the 5
    // and the 7 are undone, which leaves the balance at 0.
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
        // Reads are refused as well, not only writes, while the outer guard is still alive after
        // the inner rollback.
        EXPECT_THROW(env.db->scalar("SELECT je FROM acct"), DbError);
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_FALSE(env.db->inTransaction());
    EXPECT_EQ(balance(*env.db), Decimal(0));
    // Once the outer guard is gone, the connection takes plain statements again.
    env.db->execute("UPDATE acct SET je = 1 WHERE bm = 'A1'");  // usable again afterwards
    EXPECT_EQ(balance(*env.db), Decimal(1));
}

TEST_P(DatabaseTest, FailedStatementThrowsWithDatabaseReason)
{
    try {
        // This fails on both backends only because the key column set up in SetUp compares without
        // regard to case.
        env.db->execute("INSERT INTO acct (bm) VALUES (?)", {"a1"});  // same key, other case
        FAIL() << "duplicate key accepted";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.message().isEmpty());
        EXPECT_TRUE(e.sql().contains("INSERT"));
        // isDuplicateKey is worked out from the native code, which is streamed out when the check
        // fails.
        EXPECT_TRUE(e.isDuplicateKey()) << e.nativeCode().toStdString();
    }
    try {
        env.db->exec("SELECT nosuchcolumn FROM acct");
        FAIL() << "unknown column accepted";
    } catch (const DbError& e) {
        // An unknown column must not be taken for a duplicate key, so the flag cannot simply mean
        // "any failure".
        EXPECT_FALSE(e.isDuplicateKey()) << e.nativeCode().toStdString();
    }
}

// A save that fails inside its transaction (the statement's own and those still open around it)
// leaves no prepared statement on the server and nothing to warn about; the connection goes on.
TEST_P(DatabaseTest, AFailedSaveLeavesNoStatementBehind)
{
    const test::FailOnQtMessage noWarning(QStringLiteral("Unable to free statement"));
    const bool pg = GetParam() == Backend::PostgreSQL;
    // On PostgreSQL this counts the session's server-side prepared statements. SQLite has no such
    // view, so it counts 0 and only the rollback checks apply there.
    auto prepared = [&] {
        return pg ? env.db->scalar("SELECT COUNT(*) FROM pg_prepared_statements").toInt() : 0;
    };
    const int before = prepared();
    // Each pass starts from balance 0 and must end there, because the update to 3 is rolled back
    // with the failed insert.
    for (const bool openReadAround : {false, true}) {
        SCOPED_TRACE(openReadAround ? "a read still open around it" : "alone");
        try {
            Transaction t(*env.db);
            env.db->execute("UPDATE acct SET je = ? WHERE bm = ?", {dec("3"), "A1"});
            // The read is declared after the guard. When the insert throws, it is destroyed before
            // the guard rolls back.
            std::optional<QSqlQuery> around;
            if (openReadAround)
                around = env.db->exec("SELECT bm FROM acct WHERE je = ?", {dec("3")});
            // The lowercase "a1" clashes with "A1" through the case-insensitive key, so this
            // always throws before commit().
            env.db->execute("INSERT INTO acct (bm, je) VALUES (?, ?)", {"a1", dec("1")});  // same key
            t.commit();
            ADD_FAILURE() << "duplicate key accepted";
        } catch (const DbError& e) {
            EXPECT_TRUE(e.isDuplicateKey()) << e.message().toStdString();
        }
        EXPECT_FALSE(env.db->inTransaction());
        EXPECT_EQ(prepared(), before);
        EXPECT_EQ(balance(*env.db), Decimal(0));
    }
    // After both failures the same connection still runs and commits a transaction.
    Transaction t(*env.db);
    env.db->execute("UPDATE acct SET je = ? WHERE bm = ?", {dec("2"), "A1"});
    t.commit();
    EXPECT_EQ(balance(*env.db), Decimal(2));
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
    // The cases bind decimals where no column type guides the driver: in a comparison with a
    // literal, in arithmetic and inside COALESCE. The last case checks that the "?" inside the
    // 'why?' literal is not taken for a placeholder.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + " with " + c.value);
        const QVariant got = env.db->scalar(QString::fromLatin1(c.sql), {dec(c.value)});
        // A text result that does not parse as a number, such as "up", is compared as text.
        // Numbers come back as different types per backend, so they are compared as decimals at 4
        // places: "25" matches 25.0000.
        if (got.typeId() == QMetaType::QString && !Decimal::parse(got.toString()))
            EXPECT_EQ(got.toString().toStdString(), c.expected);
        else
            EXPECT_EQ(Decimal::fromVariant(got, 4), Decimal::fromString(QString::fromLatin1(c.expected)));
    }
    // Into a text column and an integer column as well.
    env.db->execute("CREATE TABLE mixed (t TEXT, n INTEGER)");
    // The decimal 12.5 goes into a TEXT column and reads back as "12.5". The decimal 7 goes into
    // an INTEGER column and reads back as 7.
    env.db->execute("INSERT INTO mixed (t, n) VALUES (?, ?)", {dec("12.5"), dec("7")});
    EXPECT_EQ(env.db->scalar("SELECT t FROM mixed").toString(), "12.5");
    EXPECT_EQ(env.db->scalar("SELECT n FROM mixed").toInt(), 7);
    // Only the single row, with n = 7, is counted.
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM mixed WHERE ? < n", {dec("6.5")}).toInt(), 1);
}

TEST_P(DatabaseTest, DatesBindAndCompareAsDates)
{
    // A QDate bound on its own must land on that day whether rq is a timestamp or text.
    env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {QDate(2024, 3, 5)});
    // The upper bound 23:59:59 on the same day shows that the stored date compares as that day's
    // midnight on both backends.
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq >= ? AND rq <= ?",
                             {QDate(2024, 3, 5), QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59))})
                  .toInt(),
              1);
    // Nothing lies after midnight of the 5th, so the stored value carries no time past the date.
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq > ?", {QDate(2024, 3, 5)}).toInt(), 0);
}

TEST_P(DatabaseTest, DateTimesKeepTheirClockTimeWhateverTheServersZone)
{
    if (GetParam() == Backend::PostgreSQL) {
        // A server whose zone lies hours away from this workstation's, so a shift moves the day.
        const QDateTime probe(QDate(2024, 3, 5), QTime(0, 0));
        // A workstation at or east of UTC gets a zone west of it, and one west of UTC gets a zone
        // east of it. Either way the two clocks differ by hours, so any conversion would move a
        // midnight onto another day.
        env.db->execute(probe.offsetFromUtc() >= 0 ? "SET TIME ZONE 'America/New_York'"
                                                   : "SET TIME ZONE 'Asia/Shanghai'");
    }
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    const QDateTime morning(QDate(2024, 3, 5), QTime(10, 30, 15));
    for (const QDateTime& written : {midnight, morning}) {
        SCOPED_TRACE(written.toString(Qt::ISODate).toStdString());
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {written});
        const QVariant raw = env.db->scalar("SELECT rq FROM acct WHERE bm = 'A1'");
        // PostgreSQL hands back a QDateTime. SQLite hands back text with a space between date and
        // time, which is turned into the ISO "T" form before parsing.
        const QDateTime read = raw.typeId() == QMetaType::QDateTime
                                   ? raw.toDateTime()
                                   : QDateTime::fromString(raw.toString().replace(' ', 'T'), Qt::ISODate);
        EXPECT_EQ(read.date(), written.date());
        EXPECT_EQ(read.time(), written.time());
        // The half-open range [5 March, 6 March) still holds exactly one row, so the day did not
        // shift.
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq >= ? AND rq < ?",
                                 {QDate(2024, 3, 5), QDate(2024, 3, 6)})
                      .toInt(),
                  1);
        // The same QDateTime bound again must equal what was stored, clock time included.
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq = ?", {written}).toInt(), 1);
    }
}

TEST_P(DatabaseTest, AnEmptyDateIsStoredAsNull)
{
    // Both an invalid QDate and an invalid QDateTime are tried, each over a date written just
    // before it.
    for (const QVariant& empty : {QVariant(QDate()), QVariant(QDateTime())}) {
        SCOPED_TRACE(empty.typeName());
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {QDate(2024, 3, 5)});
        env.db->execute("UPDATE acct SET rq = ? WHERE bm = 'A1'", {empty});
        // The invalid value must become SQL NULL rather than an empty string or a zero date.
        EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct WHERE rq IS NULL").toInt(), 1);
    }
}

TEST_P(DatabaseTest, RelativeUpdatesFromTwoConnectionsAreNotLost)
{
    // A second connection to the same database writes in turn with the first.
    auto other = env.connectAgain();
    for (int i = 0; i < 20; ++i) {
        // Odd steps use the other connection and even steps this one.
        Database& db = i % 2 ? *other : *env.db;
        Transaction t(db);
        db.execute("UPDATE acct SET je = je + ? WHERE bm = ?", {dec("0.1"), "A1"});
        t.commit();
    }
    // Twenty increments of 0.1 must add up to exactly 2, with none lost and no rounding drift.
    EXPECT_EQ(balance(*env.db), Decimal(2));
}

// Another workstation holds a change to a row: a write waits for it no longer than the
// connection's lock time-out (about 10 s from the start, shortened here), on both databases,
// then fails as a whole with a text that says the data is held and to try again.
TEST_P(DatabaseTest, AWaitForAnotherWorkstationsLockIsBounded)
{
    const bool pg = GetParam() == Backend::PostgreSQL;
    // Both backends start with a 10000 ms wait. On PostgreSQL the same bound shows as lock_timeout
    // "10s".
    EXPECT_EQ(env.db->busyTimeout(), 10000);
    if (pg) {
        EXPECT_EQ(env.db->scalar("SHOW lock_timeout").toString(), "10s");
        // Should the wait have no bound, the test ends here rather than hanging.
        env.db->execute("SET statement_timeout = 20000");
    }
    auto other = env.connectAgain();
    // The other connection keeps its update on A1 uncommitted, so A1 stays locked until
    // holding.commit().
    Transaction holding(*other);
    other->execute("UPDATE acct SET je = je + 1 WHERE bm = 'A1'");

    // The wait is cut to 200 ms so the refusal comes quickly.
    env.db->setBusyTimeout(200);
    try {
        Transaction tx(*env.db);
        // B1 is written first, so the count below can show that the failure undid it too.
        env.db->execute("INSERT INTO acct (bm, je) VALUES ('B1', 0)");
        env.db->execute("UPDATE acct SET je = je + 2 WHERE bm = 'A1'");
        tx.commit();
        ADD_FAILURE() << "wrote beside another workstation's change";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isLockTimeout()) << e.nativeCode().toStdString();
        // PostgreSQL names another workstation, while SQLite names another program; both texts
        // also ask to try again.
        EXPECT_TRUE(e.message().contains(pg ? QStringLiteral("正被另一个工作站占用") : QStringLiteral("正被另一个程序占用")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("再试"))) << e.message().toStdString();
    }
    // Only A1 is left, so the B1 insert was rolled back with the failed update.
    EXPECT_EQ(env.db->scalar("SELECT COUNT(*) FROM acct").toInt(), 1) << "rolled back whole";

    holding.commit();
    Transaction tx(*env.db);
    env.db->execute("UPDATE acct SET je = je + 2 WHERE bm = 'A1'");
    tx.commit();
    // The other connection's +1 and this +2 both stand, giving 3.
    EXPECT_EQ(balance(*env.db), Decimal(3));
    // The 20-second statement limit is set back to none before the connection is returned.
    if (pg)
        env.db->execute("SET statement_timeout = 0");
}

// Each DatabaseTest runs once on SQLite and once on PostgreSQL. The backend name becomes the
// test's suffix.
INSTANTIATE_TEST_SUITE_P(Backends, DatabaseTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });

TEST(DatabaseOpen, UnreachableServerThrows)
{
    PgParams p;
    p.host = "127.0.0.1";
    p.port = 1;  // nothing listens there
    p.user = "postgres";
    p.database = "postgres";
    // A 2-second connect timeout keeps the failure quick.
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

// An installation without the Qt SQL drivers: opening names the missing driver and what to do,
// in Chinese, instead of Qt's "Driver not loaded". Run in a fresh process that looks for plugins
// in an empty folder only.
TEST(DatabaseOpen, AMissingDriverIsNamedWithWhatToDo)
{
    // The threadsafe style runs the child in a freshly started copy of the test program, so its
    // library path change cannot affect the other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    QTemporaryDir dir;
    EXPECT_EXIT(
        {
            QCoreApplication::setLibraryPaths({dir.path()});
            QStringList texts;
            try {
                // Both opens run in the same child. Each message is collected, and the exit code
                // is 0 only when both threw.
                Database::openSqlite(dir.filePath("data.db"));
            } catch (const DbError& e) {
                texts << e.message();
            }
            try {
                // Default parameters are enough here, since the expected message is about loading
                // the QPSQL driver, not about reaching a server.
                Database::openPostgres(PgParams{});
            } catch (const DbError& e) {
                texts << e.message();
            }
            std::fprintf(stderr, "%s\n", texts.join(QLatin1Char('|')).toUtf8().constData());
            std::exit(texts.size() == 2 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "无法加载数据库驱动 QSQLITE：.*libqt6sql6-sqlite.*\\|无法加载数据库驱动 QPSQL：.*libqt6sql6-psql");
}

TEST(DatabaseOpen, NewFolderAndFileAreTheOwnersAlone)
{
    QTemporaryDir dir;
    auto db = Database::openSqlite(dir.filePath("shop/data/data.db"));
    // The first write creates the -wal file, so the log's permissions are checked as well.
    db->execute("CREATE TABLE t (a)");
    // These are all the group and other permission bits. Each path must have none of them.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    for (const char* path : {"shop", "shop/data", "shop/data/data.db", "shop/data/data.db-wal"})
        EXPECT_EQ(QFile::permissions(dir.filePath(path)) & others, 0) << path;
}

TEST(DatabaseOpen, NetworkFileSystemsAreKnownByTheirType)
{
    struct Case {
        const char* what;
        unsigned long long type;
        bool network;
    } cases[] = {
        {"nfs", 0x6969, true},        {"smb", 0x517B, true},   {"cifs", 0xFF534D42, true},
        {"smb2", 0xFE534D42, true},   {"9p", 0x01021997, true}, {"ext4", 0xEF53, false},
        {"tmpfs", 0x01021994, false}, {"xfs", 0x58465342, false}, {"overlay", 0x794C7630, false},
    };
    // Each case pairs a file-system type number with a label and whether it counts as a network
    // file system.
    for (const Case& c : cases)
        EXPECT_EQ(isNetworkFileSystemType(c.type), c.network) << c.what;
    // This machine's temporary folder is local: WAL.
    QTemporaryDir dir;
    // A local folder must keep the WAL journal.
    EXPECT_EQ(Database::openSqlite(dir.filePath("data.db"))->journalMode(), "wal");
}

// The faults a shop's SQLite file meets, each made for real: the operator reads Chinese that
// names the file, the driver's text follows on a second line, the native code is kept.
class SqliteFaults : public ::testing::Test {
protected:
    QString file(const char* name) const { return QDir(dir.path()).filePath(QLatin1String(name)); }
    // Every fault is checked in four ways: the Chinese words, the file path, a second line for the
    // driver's text, and the native code.
    static void expectFault(const DbError& e, const QString& path, const char* chinese, int primaryCode)
    {
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(chinese))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QLatin1Char('\n'))) << e.message().toStdString();
        // The native code may be SQLite's extended result code; its low byte is the primary code.
        // For example, 1555 & 0xFF gives 19.
        EXPECT_EQ(e.nativeCode().toInt() & 0xFF, primaryCode) << e.nativeCode().toStdString();
    }
    QTemporaryDir dir;
};

TEST_F(SqliteFaults, RandomBytesAreNotADatabase)
{
    const QString path = file("data.db");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 8192 identical bytes carry no SQLite header, so the open itself must fail.
        f.write(QByteArray(8192, '\x5A'));
    }
    try {
        Database::openSqlite(path);
        FAIL() << "opened";
    } catch (const DbError& e) {
        // The primary code expected is 26, the file-is-not-a-database code.
        expectFault(e, path, "不是数据库文件", 26);
    }
}

TEST_F(SqliteFaults, DamagedPagesAreFoundAtOnceAndReported)
{
    const QString path = file("data.db");
    {
        auto db = Database::openSqlite(path);
        // DELETE journal mode keeps the committed rows in the main file itself rather than in a
        // log, so the bytes overwritten below belong to the table.
        db->execute("PRAGMA journal_mode=DELETE");
        db->execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)");
        Transaction tx(*db);
        // 2000 rows of 60 characters fill many pages, so the overwritten range falls inside the
        // table.
        for (int i = 0; i < 2000; ++i)
            db->execute("INSERT INTO t (a, b) VALUES (?, ?)", {i, QString(60, QLatin1Char('x'))});
        tx.commit();
        // A sound file reports no problem.
        EXPECT_EQ(db->healthProblem(), QString());
    }
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(4096 * 5));
        // 16 KiB of 0xFF is written from byte 20480, four whole pages if pages are 4096 bytes.
        f.write(QByteArray(4096 * 4, '\xFF'));
    }
    auto db = Database::openSqlite(path);
    const QString problem = db->healthProblem();
    EXPECT_TRUE(problem.contains(QStringLiteral("已损坏"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(path)) << problem.toStdString();
    // The check lists every damaged page; the operator reads the first under the sentence.
    EXPECT_EQ(problem.count(QLatin1Char('\n')), 1) << problem.toStdString();
    // The engine's own "*** in database" heading must not reach the operator.
    EXPECT_FALSE(problem.contains(QStringLiteral("*** in database"))) << problem.toStdString();
    try {
        db->scalar("SELECT SUM(LENGTH(b)) FROM t");
        FAIL() << "read a damaged table";
    } catch (const DbError& e) {
        // Reading the damaged table fails with primary code 11, the corrupt-file code, and the
        // same kind of message.
        expectFault(e, path, "已损坏", 11);
    }
}

TEST_F(SqliteFaults, AFullDiskSaysSo)
{
    const QString path = file("data.db");
    auto db = Database::openSqlite(path);
    db->execute("CREATE TABLE t (b TEXT)");
    // A file that may not grow stands for a disk without free space.
    db->scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(db->scalar("PRAGMA page_count").toInt() + 2));
    try {
        Transaction tx(*db);
        for (int i = 0; i < 100; ++i)
            db->execute("INSERT INTO t (b) VALUES (?)", {QString(4000, QLatin1Char('y'))});
        tx.commit();
        FAIL() << "wrote past the limit";
    } catch (const DbError& e) {
        // The primary code expected is 13, the database-or-disk-is-full code.
        expectFault(e, path, "磁盘空间已满", 13);
    }
    // The failed transaction is rolled back and not left open.
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqliteFaults, AReadOnlyFileSaysSoAtOnceAndAtTheSave)
{
    const QString path = file("data.db");
    // The table is created through a writable connection before the read-only one opens the same
    // file.
    Database::openSqlite(path)->execute("CREATE TABLE t (a)");
    auto db = Database::openSqliteReadOnly(path);
    // A read-only file is reported by the health check before any write is tried.
    const QString problem = db->healthProblem();
    EXPECT_TRUE(problem.contains(QStringLiteral("只读"))) << problem.toStdString();
    try {
        db->execute("INSERT INTO t (a) VALUES (1)");
        FAIL() << "wrote a read-only file";
    } catch (const DbError& e) {
        // The primary code expected is 8, the read-only code.
        expectFault(e, path, "只读", 8);
    }
}

// The folder of a WAL database must take its log and its shared-memory index. When it cannot
// (a folder where the log belongs, a full disk), opening fails with a message that names the
// folder, on the first try and on every later reconnect: never a recursion of reconnects.
TEST_F(SqliteFaults, AFolderThatCannotTakeTheLogIsNamedAndNeverRetriedInALoop)
{
    const QString path = file("data.db");
    const QString folder = dir.path();
    struct Case {
        const char* what;
        // The fault factory returns the object that keeps the fault in place, or nullptr when the
        // change it makes on disk is itself the fault.
        std::function<std::unique_ptr<test::FullDisk>()> fault;
        const char* chinese;
    };
    const Case cases[] = {
        {"a folder in place of the log",
         [&] {
             // A folder named like the log keeps SQLite from creating the -wal file.
             EXPECT_TRUE(QDir().mkdir(path + "-wal"));
             return nullptr;
         },
         "无法打开数据库文件"},
        {"a full disk", [&] { return std::make_unique<test::FullDisk>(folder); }, "磁盘空间已满"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a new database file with no log folder left by the case before.
        QFile::remove(path);
        QDir(path + "-wal").removeRecursively();
        auto db = Database::openSqlite(path);
        db->execute("CREATE TABLE t (a)");
        db->execute("INSERT INTO t (a) VALUES (1)");
        db->disconnect();  // the log and the index are removed with the last connection
        ASSERT_FALSE(QFileInfo::exists(path + "-shm"));
        std::unique_ptr<test::FullDisk> full = c.fault();
        // "start" opens anew. "reconnect" runs a statement on the disconnected db, which opens
        // again by itself; both must fail the same way.
        for (const char* when : {"start", "reconnect"}) {
            SCOPED_TRACE(when);
            try {
                if (QLatin1String(when) == QLatin1String("start"))
                    Database::openSqlite(path);
                else
                    db->scalar("SELECT COUNT(*) FROM t");
                ADD_FAILURE() << "opened";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.chinese))) << e.message().toStdString();
                // The message names the folder inside Chinese quotation marks, not the file.
                EXPECT_TRUE(e.message().contains(QStringLiteral("“%1”").arg(folder))) << e.message().toStdString();
                // Exactly one newline: the sentence and one line of detail, with no repeated or
                // nested messages from retries.
                EXPECT_EQ(e.message().count(QLatin1Char('\n')), 1) << e.message().toStdString();
            }
        }
        // Once the folder takes the log again, the connection opens on the next statement.
        full.reset();
        // Removing the folder that took the log's place lets the first case open again. In the
        // second case it does nothing.
        QDir(path + "-wal").removeRecursively();
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 1);
    }
}

TEST_F(SqliteFaults, AWriteLockOfAnotherProgramIsWaitedForWithABusyHookThenNamed)
{
    const QString path = file("data.db");
    auto db = Database::openSqlite(path);
    db->execute("CREATE TABLE t (a)");
    auto other = Database::openSqlite(path);
    Transaction holding(*other);
    // The other connection's uncommitted insert holds SQLite's write lock on the file.
    other->execute("INSERT INTO t (a) VALUES (1)");

    QStringList hook;
    // The hook is set for the whole Database class and captures a local list by reference. That is
    // why it is cleared again at the end of the test.
    Database::setBusyHook([&hook](bool waiting) { hook << (waiting ? "wait" : "done"); });
    db->setBusyTimeout(150);
    try {
        Transaction tx(*db);
        FAIL() << "began while another program writes";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.isBusy());
        // The write transaction asks for the lock at BEGIN IMMEDIATE, so the refusal comes when
        // the guard is built, before any statement runs.
        EXPECT_EQ(e.sql(), "BEGIN IMMEDIATE");
        // The primary code expected is 5, the busy code.
        expectFault(e, path, "正被另一个程序占用", 5);
    }
    // The hook is told once when the wait starts and once when it ends.
    EXPECT_EQ(hook, (QStringList{"wait", "done"}));

    // Once the other program commits, the same write goes through without waiting.
    holding.commit();
    hook.clear();
    Transaction tx(*db);
    db->execute("INSERT INTO t (a) VALUES (2)");
    tx.commit();
    // With no lock held, the hook is never called.
    EXPECT_TRUE(hook.isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 2);
    // Setting an empty hook drops the lambda before the local list goes out of scope.
    Database::setBusyHook({});
}

// A dropped server connection: the program's backend terminated from another connection.
class LostConnection : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = test::testServer();
        LANXU_REQUIRE_SERVER();
        pg = std::make_unique<test::PgTestDatabase>(*server);
        db = pg->connect();
        // A second connection to the same test database terminates the first and counts rows
        // without touching it.
        admin = pg->connect();
        db->execute("CREATE TABLE t (id INTEGER PRIMARY KEY, mc TEXT)");
    }
    void cut()
    {
        // The program's own server process id is read first, then ended from the admin connection
        // with pg_terminate_backend.
        const int pid = db->scalar("SELECT pg_backend_pid()").toInt();
        admin->scalar("SELECT pg_terminate_backend(?)", {pid});
    }
    // Rows are counted on the admin connection so that db's connection state is left alone.
    int rows() { return admin->scalar("SELECT COUNT(*) FROM t").toInt(); }
    std::optional<db::PgParams> server;
    std::unique_ptr<test::PgTestDatabase> pg;
    std::unique_ptr<Database> db;
    std::unique_ptr<Database> admin;
};

TEST_F(LostConnection, TheNextTransactionAndReadsRunOnANewConnection)
{
    cut();
    {
        // The transaction begins on a connection that is already cut. It must reconnect and write
        // the row.
        Transaction tx(*db);
        db->execute("INSERT INTO t VALUES (1, 'a')");
        tx.commit();
    }
    EXPECT_EQ(rows(), 1);
    cut();
    // A read on a cut connection is run again on a new connection and returns the row.
    EXPECT_EQ(db->scalar("SELECT mc FROM t WHERE id = ?", {1}).toString(), "a");
}

TEST_F(LostConnection, AWriteOutsideATransactionIsReportedAndNotRunTwice)
{
    cut();
    try {
        db->execute("INSERT INTO t VALUES (1, 'a')");
        FAIL() << "a write on a cut connection was taken as done";
    } catch (const DbError& e) {
        // The first line tells the operator the connection was cut and remade and to try again.
        // The driver's detail follows on the second line.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("与服务器的连接已中断，已重新连接，请再试一次\n")))
            << e.message().toStdString();
    }
    // The write was not run again after reconnecting, so no row exists.
    EXPECT_EQ(rows(), 0);
    // The same insert now succeeds once, on the new connection.
    db->execute("INSERT INTO t VALUES (1, 'a')");
    EXPECT_EQ(rows(), 1);
}

TEST_F(LostConnection, ATransactionCutHalfWayWritesNothingAndTheNextOneWorks)
{
    try {
        Transaction tx(*db);
        db->execute("INSERT INTO t VALUES (1, 'a')");
        cut();
        // The cut comes between the two inserts, so the transaction has already lost its first row
        // on the server.
        db->execute("INSERT INTO t VALUES (2, 'b')");
        tx.commit();
        FAIL() << "a cut transaction was committed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("已重新连接"))) << e.message().toStdString();
    }
    EXPECT_FALSE(db->inTransaction());
    // Neither row exists, and no transaction is left open on db.
    EXPECT_EQ(rows(), 0);
    Transaction tx(*db);
    db->execute("INSERT INTO t VALUES (1, 'a')");
    db->execute("INSERT INTO t VALUES (2, 'b')");
    tx.commit();
    EXPECT_EQ(rows(), 2);
}

TEST_F(LostConnection, AnUnreachableServerIsNamedAndTriedAgainLater)
{
    db::PgParams nowhere = pg->params();
    nowhere.port = 1;
    nowhere.connectTimeoutSeconds = 2;
    // Port 1 with a 2-second timeout makes the reconnect fail quickly and leaves db closed.
    EXPECT_THROW(db->reconnect(nowhere), DbError);
    EXPECT_FALSE(db->isOpen());
    try {
        db->scalar("SELECT 1");
        FAIL() << "ran without a connection";
    } catch (const DbError& e) {
        // Without a connection, a statement fails with a message whose first line says the
        // database is not connected.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("数据库未连接\n"))) << e.message().toStdString();
    }
    // Reconnecting with the right parameters makes db usable again, with the table still empty.
    db->reconnect(pg->params());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 0);
}

TEST(DatabaseOpen, AClosedFileIsOpenedAgainWithItsSettings)
{
    QTemporaryDir dir;
    auto db = Database::openSqlite(dir.filePath("x.db"));
    db->execute("CREATE TABLE t (mc TEXT)");
    db->disconnect();
    EXPECT_FALSE(db->isOpen());
    // The write on a disconnected SQLite database opens the file again by itself.
    db->execute("INSERT INTO t VALUES ('abc')");
    // The reopened connection is back in WAL mode and, below, synchronous FULL (2).
    EXPECT_EQ(db->journalMode(), "wal");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t WHERE mc LIKE 'ABC'").toInt(), 1);
    // An explicit reconnect also applies these settings again.
    db->reconnect();
    EXPECT_EQ(db->scalar("PRAGMA synchronous").toInt(), 2);
}

// What the driver or the engine adds under the sentence is one line: the integrity check's list
// of pages, libpq's hints on further lines and the empty "()" of a missing SQLSTATE go.
TEST(DatabaseFaults, TheDetailUnderTheSentenceIsOneLine)
{
    struct Case {
        Dialect dialect;
        const char* code;
        const char* driverText;
        const char* detail;
    } cases[] = {
        {Dialect::SQLite, "11",
         "*** in database main ***\nPage 5: btreeInitPage() returns error code 11\nPage 6: btreeInitPage() returns error "
         "code 11\nPage 7: btreeInitPage() returns error code 11",
         "Page 5: btreeInitPage() returns error code 11 …"},
        {Dialect::PostgreSQL, "",
         "QPSQL: 无法开始事务: server closed the connection unexpectedly\n\tThis probably means the server terminated "
         "abnormally\n()",
         "QPSQL: 无法开始事务: server closed the connection unexpectedly …"},
        {Dialect::SQLite, "13", "database or disk is full", "database or disk is full"},
    };
    // Each driver text must come out as exactly two lines. The SQLite page list keeps only its
    // first page line plus " …". The PostgreSQL text loses its tab-indented hint and the empty
    // "()". A single-line text stays as it is.
    for (const Case& c : cases) {
        // The second argument is the name put into the sentence line, here a file path.
        const QString text = faultText(c.dialect, "/srv/data.db", c.code, QString::fromUtf8(c.driverText));
        const QStringList lines = text.split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << text.toStdString();
        EXPECT_EQ(lines[1], QString::fromUtf8(c.detail)) << text.toStdString();
    }
}

// The server went away and does not take the connection back: a transaction that cannot begin
// says so in one sentence and one line of detail.
TEST_F(LostConnection, ATransactionThatCannotBeginAfterALostConnectionIsOneSentence)
{
    auto root = Database::openPostgres(*server);
    // Connections to the test database are refused from now on, so the reconnect after the cut
    // must fail.
    root->execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(pg->params().database));
    cut();
    try {
        Transaction tx(*db);
        ADD_FAILURE() << "began without a server";
    } catch (const DbError& e) {
        const QStringList lines = e.message().split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), 2) << e.message().toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("连接已中断"))) << e.message().toStdString();
        // The empty "()" of the missing SQLSTATE must not reach the message.
        EXPECT_FALSE(e.message().contains(QStringLiteral("()"))) << e.message().toStdString();
    }
    // Connections are allowed again, so the following transaction reconnects and commits.
    root->execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(pg->params().database));
    Transaction tx(*db);
    db->execute("INSERT INTO t VALUES (1, 'a')");
    tx.commit();
    EXPECT_EQ(rows(), 1);
}

TEST(DatabaseFaults, OtherErrorsKeepTheDriversText)
{
    struct Case {
        Dialect dialect;
        const char* code;
        const char* expectedStart;
    } cases[] = {
        {Dialect::SQLite, "1555", "UNIQUE constraint failed"},  // not a fault of the file
        {Dialect::SQLite, "", "UNIQUE constraint failed"},
        {Dialect::PostgreSQL, "23505", "UNIQUE constraint failed"},
        {Dialect::PostgreSQL, "53100", "数据库服务器“srv:5432/shop”的磁盘空间已满"},
        {Dialect::PostgreSQL, "25006", "数据库服务器“srv:5432/shop”只允许读取"},
        {Dialect::PostgreSQL, "57P01", "与数据库服务器“srv:5432/shop”的连接已中断"},
        {Dialect::PostgreSQL, "55P03", "数据库服务器“srv:5432/shop”上要修改的数据正被另一个工作站占用"},
        {Dialect::PostgreSQL, "40P01", "与另一个工作站同时修改了数据库服务器“srv:5432/shop”上的相同数据"},
    };
    // A constraint failure (1555 becomes primary 19), an empty code and PostgreSQL's 23505 unique
    // violation are not faults of the file or server, so the driver's text leads. The other
    // PostgreSQL codes lead with a sentence naming the server: disk full, read only, connection
    // ended, lock not available, deadlock.
    for (const Case& c : cases) {
        const QString text = faultText(c.dialect, "srv:5432/shop", c.code, "UNIQUE constraint failed: t.a");
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.expectedStart))) << c.code << " " << text.toStdString();
    }
}
