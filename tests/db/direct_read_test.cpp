// Record sets read their rows without the driver's per-value QVariants: on SQLite with the C
// interface, on PostgreSQL from the driver's result with libpq. Each value must come out exactly
// as the driver's QSqlQuery value converted by fromDatabase(): the same type, the same null, the
// same text, the same decimal scale, the same refusal of a bad value, the same error for a bad
// statement.
#include "db/recordset.h"
#include "db/schema.h"
#include "support/test_env.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>

using namespace lanxu;
using namespace lanxu::db;

namespace {

// What reading a statement gave: the rows of its one column, or the error it threw.
struct Outcome {
    // The rows of the statement's one column, in order; empty when the read threw.
    QVariantList values;
    // Empty when the read succeeded, so two outcomes that both succeeded compare equal on this
    // field.
    QString error;
};

// Renders a value for a failure message as its type name, a null marker, its text and, for a
// QString, whether the string itself is null. A decimal is printed at its own scale toward zero so
// no digit is rounded away, a date-time carries its time spec as a number, and bytes are shown in
// hex.
std::string show(const QVariant& v)
{
    QString text;
    if (v.metaType() == QMetaType::fromType<Decimal>())
        text = v.value<Decimal>().toString(v.value<Decimal>().scale(), Rounding::TowardZero);
    else if (v.metaType() == QMetaType::fromType<QDateTime>())
        text = v.toDateTime().toString(Qt::ISODateWithMs) + QStringLiteral(" spec ")
               + QString::number(int(v.toDateTime().timeSpec()));
    else if (v.metaType() == QMetaType::fromType<QByteArray>())
        text = QString::fromLatin1(v.toByteArray().toHex());
    else
        text = v.toString();
    // Traced for a null QString: "QString" + " null" + " " + "" + " (null string)" gives "QString
    // null  (null string)". A QVariant with no type has no type name, so it is shown as "invalid".
    return QStringLiteral("%1%2 %3%4")
        .arg(QString::fromLatin1(v.metaType().name() ? v.metaType().name() : "invalid"),
             v.isNull() ? QStringLiteral(" null") : QString(), text,
             v.metaType() == QMetaType::fromType<QString>() && v.toString().isNull() ? QStringLiteral(" (null string)")
                                                                                    : QString())
        .toStdString();
}

// The same type, nullness and value, down to the scale of a decimal, the bits of a double and
// whether a string or byte array is null.
bool identical(const QVariant& a, const QVariant& b)
{
    // Type, nullness and validity are checked first, so an int 1 and a bool true, or a null and an
    // empty string, are never compared by value.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull() || a.isValid() != b.isValid())
        return false;
    // The scale is compared as well, so 1.5 at scale 1 and 1.50 at scale 2 count as different
    // however == treats them.
    if (a.metaType() == QMetaType::fromType<Decimal>())
        return a.value<Decimal>() == b.value<Decimal>() && a.value<Decimal>().scale() == b.value<Decimal>().scale();
    if (a.metaType() == QMetaType::fromType<double>()) {
        // Compared bit for bit rather than with ==, so -0.0 differs from 0.0 and a NaN matches a
        // NaN with the same bits.
        const double x = a.toDouble(), y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    // An empty string and a null string are equal under ==, so nullness is checked separately.
    if (a.metaType() == QMetaType::fromType<QString>())
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    if (a.metaType() == QMetaType::fromType<QByteArray>())
        return a.toByteArray() == b.toByteArray() && a.toByteArray().isNull() == b.toByteArray().isNull();
    // Two date-times at the same instant compare equal across time specs, so the spec is compared
    // too; a local time must not pass as UTC.
    if (a.metaType() == QMetaType::fromType<QDateTime>())
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec();
    return a == b;
}

// Runs one way of reading and turns a failure into text, so both paths are compared as plain
// strings. A DbError contributes its message, SQL and native code, and any other std::exception
// only its what(). Anything thrown that is not a std::exception is not caught here.
template <class Read>
Outcome outcomeOf(Read read)
{
    Outcome out;
    try {
        out.values = read();
    } catch (const DbError& e) {
        out.error = QStringLiteral("DbError %1 | %2 | %3").arg(e.message(), e.sql(), e.nativeCode());
    } catch (const std::exception& e) {
        out.error = QStringLiteral("exception ") + QString::fromUtf8(e.what());
    }
    return out;
}

// The definition is named V to match the alias every statement here gives its column. The scale
// matters only for decimal kinds.
ColumnDef column(ColumnType type, int scale = 0)
{
    ColumnDef c;
    c.name = QStringLiteral("V");
    c.type = type;
    c.scale = scale;
    return c;
}

// A value stored in one column kind, read by "SELECT <stored> AS V".
struct StoredCase {
    const char* what;
    // No value means the driver's value is taken unconverted.
    std::optional<ColumnDef> def;
    const char* stored;  // an SQL expression
};
// An empty definition: values are compared as the driver gives them, with no conversion on either
// side.
const std::optional<ColumnDef> raw;
// money holds two decimals and price four. The same stored value can round differently under each.
const ColumnDef text = column(ColumnType::Text), money = column(ColumnType::Decimal, 2),
                price = column(ColumnType::Decimal, 4), whole = column(ColumnType::Integer),
                small = column(ColumnType::SmallInt), flag = column(ColumnType::Boolean),
                when = column(ColumnType::DateTime);

// Reads a statement both ways on a database the derived fixture opens.
class ReadComparison : public ::testing::Test {
protected:

    // The statement's first column through the driver's QSqlQuery, converted as fromDatabase()
    // does when a definition is given.
    Outcome viaQuery(const QString& sql, const QVariantList& params, const std::optional<ColumnDef>& def)
    {
        return outcomeOf([&] {
            // This is the reference path, each value taken from the driver's own QVariant.
            QSqlQuery q = db->exec(sql, params);
            QVariantList out;
            while (q.next())
                out << (def ? fromDatabase(*def, q.value(0)) : q.value(0));
            return out;
        });
    }
    Outcome viaRecordSet(const QString& sql, const QVariantList& params, const std::optional<ColumnDef>& def)
    {
        return outcomeOf([&] {
            // The definition is set before open, so the conversion applies while the rows are read
            // and not afterwards.
            RecordSet rs(*db);
            if (def)
                rs.setResultColumns({*def});
            rs.open(QString(), sql, params);
            QVariantList out;
            for (int r = 0; r < rs.rowCount(); ++r)
                out << rs.value(r, 0);
            return out;
        });
    }
    // Both paths must fail with identical text or both succeed. The row count is asserted before
    // the loop, so indexing want and got stays in range. On a mismatch, both values are printed
    // through show().
    void expectSame(const char* what, const QString& sql, const QVariantList& params = {},
                    const std::optional<ColumnDef>& def = std::nullopt)
    {
        SCOPED_TRACE(what);
        const Outcome want = viaQuery(sql, params, def);
        const Outcome got = viaRecordSet(sql, params, def);
        EXPECT_EQ(got.error.toStdString(), want.error.toStdString()) << sql.toStdString();
        ASSERT_EQ(got.values.size(), want.values.size()) << sql.toStdString();
        for (qsizetype i = 0; i < want.values.size(); ++i)
            EXPECT_TRUE(identical(got.values[i], want.values[i]))
                << sql.toStdString() << " row " << i << ": " << show(got.values[i]) << ", the driver's "
                << show(want.values[i]);
    }

    // Each case becomes "SELECT <stored> AS V". For example, "12.345" with money is read as
    // "SELECT 12.345 AS V" through a two-decimal column.
    template <std::size_t N>
    void expectSameForEach(const StoredCase (&cases)[N])
    {
        for (const StoredCase& c : cases)
            expectSame(c.what, QStringLiteral("SELECT %1 AS V").arg(QString::fromUtf8(c.stored)), {}, c.def);
    }

    // Set by the derived fixture's SetUp, so each test starts on its own connection.
    std::unique_ptr<Database> db;
};

// Each test gets a new database file in its own temporary directory.
class SqliteRead : public ReadComparison {
protected:
    void SetUp() override { db = Database::openSqlite(dir.filePath(QStringLiteral("data.db"))); }
    QTemporaryDir dir;
};

class PgRead : public ReadComparison {
protected:
    void SetUp() override
    {
        LANXU_REQUIRE_SERVER();
        // A separate test database is made on the shared test server, and db connects to it.
        pg = std::make_unique<test::PgTestDatabase>(*test::testServer());
        db = pg->connect();
    }
    // Holds the test database for the whole test, since db is a connection to it.
    std::unique_ptr<test::PgTestDatabase> pg;
};



// Each column kind is given values stored in the forms it expects and in forms it does not:
// invalid or overlong UTF-8, numbers in text columns, text and blobs in numeric columns, and
// malformed dates. Where fromDatabase refuses a value, the refusal must appear as the same error
// text on both paths.
TEST_F(SqliteRead, EveryStoredFormGivesTheDriversValueInEveryColumnKind)
{
    const StoredCase cases[] = {
        {"untyped null", raw, "NULL"},
        {"untyped integer", raw, "-9223372036854775808"},
        {"untyped real", raw, "1.5"},
        {"untyped text", raw, "'abc'"},
        {"untyped Chinese", raw, "'商品甲'"},
        {"untyped empty text", raw, "''"},
        {"untyped blob", raw, "X'00FF10'"},
        {"untyped empty blob", raw, "X''"},
        {"text", text, "'SP001'"},
        {"text in Chinese", text, "'江西兰旭 商品'"},
        {"text beyond the basic plane", text, "'票😀'"},
        {"text that is not UTF-8", text, "CAST(X'C328FF41' AS TEXT)"},
        {"overlong UTF-8", text, "CAST(X'41C0AF42' AS TEXT)"},
        {"a surrogate in UTF-8", text, "CAST(X'EDA08041' AS TEXT)"},
        {"UTF-8 cut short", text, "CAST(X'41E4B8' AS TEXT)"},
        {"beyond U+10FFFF", text, "CAST(X'F4908080' AS TEXT)"},
        {"empty text", text, "''"},
        {"blank text", text, "' '"},
        {"null text", text, "NULL"},
        {"integer in a text column", text, "12"},
        {"real in a text column", text, "0.1"},
        {"blob in a text column", text, "X'41'"},
        {"decimal stored as real", money, "12.345"},
        {"decimal a hair below half", money, "1.005"},
        {"negative decimal", money, "-2.675"},
        {"sum of reals", price, "0.1 + 0.2"},
        {"decimal stored as integer", price, "7"},
        {"large decimal", price, "123456789012.34567"},
        {"negative zero", money, "-0.0"},
        {"decimal as text", money, "'3.14159'"},
        {"decimal as blank text", money, "'  '"},
        {"decimal as text that is no number", money, "'12元'"},
        {"decimal too large", money, "1e300"},
        {"decimal as blob", money, "X'3132'"},
        {"null decimal", money, "NULL"},
        {"integer", whole, "-7"},
        {"integer beyond 32 bits", whole, "4294967297"},
        {"small integer", small, "300"},
        {"integer as text", whole, "'12'"},
        {"integer as letters", whole, "'x'"},
        {"integer as real", whole, "2.7"},
        {"flag 1", flag, "1"},
        {"flag 0", flag, "0"},
        {"flag 2", flag, "2"},
        {"flag as 't'", flag, "'t'"},
        {"flag as '0'", flag, "'0'"},
        {"flag as empty text", flag, "''"},
        {"flag as real", flag, "0.5"},
        {"null flag", flag, "NULL"},
        {"date", when, "'2024-03-05'"},
        {"date-time", when, "'2024-03-05 10:30:00'"},
        {"date-time with T", when, "'2024-03-05T10:30:00'"},
        {"fractional seconds", when, "'2024-03-05 10:30:00.123'"},
        {"minutes only", when, "'2024-03-05 10:30'"},
        {"blanks around", when, "' 2024-03-05 '"},
        {"hour 24", when, "'2024-03-05 24:00:00'"},
        {"no such day", when, "'2024-02-30'"},
        {"letters", when, "'abc'"},
        {"empty date", when, "''"},
        {"full-width digits", when, "'２０２４-03-05'"},
        {"longer than any date", when, "'2024-03-05 10:30:00.123456789012345678'"},
        {"date as integer", when, "20240305"},
        {"null date", when, "NULL"},
    };
    // Every case runs separately under its own trace label, so one mismatch does not hide the
    // others.
    expectSameForEach(cases);
}

// The same texts occur many times, interleaved with a null, empty texts, an integer 1, a text '1'
// and a blob. Each row must still come out with its own value and type.
TEST_F(SqliteRead, RepeatedTextsOfAColumnKeepTheirOwnValues)
{
    const QString rows = QStringLiteral("SELECT column1 AS V FROM (VALUES ('a'), ('a'), ('b'), ('a'), ('中'), ('中'), "
                                        "(''), (NULL), (''), ('a'), (1), ('1'), (X'61'), ('a'))");
    expectSame("untyped", rows);
    expectSame("text column", rows, {}, column(ColumnType::Text));
    expectSame("date column", QStringLiteral("SELECT column1 AS V FROM (VALUES ('2024-01-01'), ('2024-01-01'), "
                                             "('2024-01-02'), (''), ('2024-01-02 08:00:00'), ('2024-01-01'))"),
               {}, column(ColumnType::DateTime));
}

TEST_F(SqliteRead, ParametersAreBoundAsTheDriverBindsThem)
{
    // Both a null QString and an empty QString appear, as do a date without a time, an empty byte
    // array and an unsigned int. These are the values where a binding can pick a different storage
    // class.
    const QVariant values[] = {
        QVariant(),
        QVariant(QString()),
        QVariant(QStringLiteral("")),
        QVariant(QStringLiteral("商品")),
        QVariant(5),
        QVariant(qint64(1) << 40),
        QVariant(2.5),
        QVariant(true),
        test::dec("-1.25"),
        QVariant(QDate(2024, 3, 5)),
        QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 15))),
        QVariant(QByteArray("\x00\x01", 2)),
        QVariant(QByteArray()),
        QVariant(7u),
    };
    for (const QVariant& v : values) {
        const std::string what = show(v);
        // The value is read back as bound, and also through typeof(), so the storage class chosen
        // for the binding must match as well as the value. The label comes from what, which lives
        // through both calls.
        expectSame(what.c_str(), QStringLiteral("SELECT ? AS V"), {v});
        expectSame(what.c_str(), QStringLiteral("SELECT typeof(?) AS V"), {v});
    }
    // A decimal is compared as a number, whatever the other side.
    expectSame("decimal against a literal", QStringLiteral("SELECT ? > 0 AS V"), {test::dec("-5")});
}

// A failure must reach the caller as the driver's DbError, with the same message, SQL and native
// code. This holds for errors found at preparing, at binding, on the first step, and while
// writing.
TEST_F(SqliteRead, BadStatementsFailWithTheDriversError)
{
    // The table holds key 1, so the constraint case collides with an existing row.
    db->execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)");
    db->execute("INSERT INTO t VALUES (1, 'x')");
    struct Case {
        const char* what;
        const char* sql;
        QVariantList params;
    } const cases[] = {
        {"syntax", "SELEC 1", {}},
        {"unknown table", "SELECT * FROM nowhere", {}},
        {"unknown column", "SELECT c FROM t", {}},
        {"two statements", "SELECT 1 AS V; SELECT 2", {}},
        {"a mark without a value", "SELECT ? AS V", {}},
        {"a value without a mark", "SELECT 1 AS V", {1}},
        {"more values than marks", "SELECT ? AS V", {1, 2}},
        {"failing on the first row", "SELECT abs(-9223372036854775808) AS V", {}},
        {"a constraint while writing", "INSERT INTO t VALUES (1, 'y')", {}},
    };
    for (const Case& c : cases)
        expectSame(c.what, QString::fromUtf8(c.sql), c.params);
    // Both paths ran the colliding insert and both failed, so the single row is still all there
    // is.
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 1);
}

TEST_F(SqliteRead, ColumnNamesAndAnEmptyResultAreTheDrivers)
{
    // One quoted name contains an escaped quote, one is mixed case and one is not ASCII. WHERE 0
    // gives no rows, yet the names must still be known.
    const QString sql = QStringLiteral("SELECT 1 AS \"a\"\"b\", 2 AS Mc, 3 AS 名称 WHERE 0");
    QSqlQuery q = db->exec(sql);
    QStringList names;
    // Upper-cased, because the record set is expected to give names in upper case, for example
    // "a""b" as AB.
    for (int i = 0; i < q.record().count(); ++i)
        names << q.record().fieldName(i).toUpper();
    RecordSet rs(*db);
    rs.open(QString(), sql);
    EXPECT_EQ(rs.columnNames(), names);
    EXPECT_EQ(rs.columnNames(), (QStringList{"AB", "MC", "名称"}));
    EXPECT_EQ(rs.rowCount(), 0);
}

// The driver ends the rows quietly where a later row fails, as if there were no more: a list
// would show part of a table as all of it. The record set refuses the read instead and keeps
// the rows it held.
TEST_F(SqliteRead, ARowThatFailsAfterTheFirstFailsTheWholeRead)
{
    // Rows 1 and 2 succeed, and the third overflows in abs(). The failure therefore comes only
    // after rows have been read.
    const QString failing = QStringLiteral(
        "SELECT abs(column1) AS V FROM (VALUES (1), (2), (-9223372036854775808), (4))");
    RecordSet rs(*db);
    // A first read with one row lets the test see that a failed open keeps the rows held before
    // it.
    rs.open(QString(), QStringLiteral("SELECT 5 AS V"));
    try {
        rs.open(QString(), failing);
        // Reached only if open returned normally, meaning the failing row went unreported.
        FAIL() << "read " << rs.rowCount() << " rows of a failing statement";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("integer overflow"))) << e.message().toStdString();
        EXPECT_EQ(e.sql(), failing);
    }
    // The rows from before the failed open are still there, with none of the failing statement's
    // partial rows added.
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toInt(), 5);
    // appendQuery must refuse in the same way and add nothing.
    EXPECT_THROW(rs.appendQuery(failing), DbError);
    EXPECT_EQ(rs.rowCount(), 1);
}

// A damaged table found half way through its rows names the file, as any other statement does.
TEST_F(SqliteRead, ADamagedTableFoundWhileReadingIsReported)
{
    // 2000 rows of 60 characters span many pages, so the overwritten pages lie inside the table,
    // past its start.
    const QString path = dir.filePath(QStringLiteral("damaged.db"));
    {
        auto writer = Database::openSqlite(path);
        // Committed rows then sit in the database file itself and not in a write-ahead log, so
        // overwriting the file reaches them.
        writer->execute("PRAGMA journal_mode=DELETE");
        writer->execute("CREATE TABLE t (a INTEGER PRIMARY KEY, b TEXT)");
        Transaction tx(*writer);
        for (int i = 0; i < 2000; ++i)
            writer->execute("INSERT INTO t (a, b) VALUES (?, ?)", {i, QString(60, QLatin1Char('x'))});
        tx.commit();
    }
    {
        // Four pages of SQLite's default 4096 bytes are overwritten with 0xFF, starting at byte
        // 81920.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.seek(4096 * 20));
        f.write(QByteArray(4096 * 4, '\xFF'));
    }
    auto damaged = Database::openSqlite(path);
    RecordSet rs(*damaged);
    try {
        rs.open(QString(), QStringLiteral("SELECT a, b FROM t ORDER BY a"));
        FAIL() << "read " << rs.rowCount() << " rows of a damaged table";
    } catch (const DbError& e) {
        // The message must carry the damaged wording and the file's path, as other statements on a
        // damaged file do.
        EXPECT_TRUE(e.message().contains(QStringLiteral("已损坏"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(path)) << e.message().toStdString();
        // The low byte of an extended SQLite result code is the primary code, and 11 is
        // SQLITE_CORRUPT.
        EXPECT_EQ(e.nativeCode().toInt() & 0xFF, 11);
    }
    // A failed read leaves the record set closed rather than open on part of the table.
    EXPECT_FALSE(rs.isOpen());
}

// A connection closed (the file replaced by a restore) is opened again before the read.
TEST_F(SqliteRead, AClosedConnectionIsOpenedAgainForTheRead)
{
    db->execute("CREATE TABLE t (mc TEXT)");
    db->execute("INSERT INTO t VALUES ('abc')");
    // The connection is closed before the record set is made, so the read must reopen it itself.
    db->disconnect();
    RecordSet rs(*db);
    // Matches because SQLite's LIKE ignores case for ASCII letters, which also shows that the
    // parameter was bound.
    rs.open(QString(), QStringLiteral("SELECT mc FROM t WHERE mc LIKE ?"), {QStringLiteral("ABC")});
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toString(), "abc");
    // The reopened connection stays open for later statements.
    EXPECT_TRUE(db->isOpen());
}

TEST_F(PgRead, EveryStoredFormGivesTheDriversValueInEveryColumnKind)
{
    // The citext casts below need the extension. IF NOT EXISTS lets the statement run on a
    // database that already has it.
    db->execute("CREATE EXTENSION IF NOT EXISTS citext");
    const StoredCase cases[] = {
        {"untyped null", raw, "NULL"},
        {"untyped integer", raw, "42"},
        {"untyped numeric", raw, "12.340::numeric"},
        {"untyped timestamp", raw, "TIMESTAMP '2024-03-05 10:30:00'"},
        {"untyped text", raw, "'商品甲'::text"},
        {"untyped bytes", raw, "'\\x00ff'::bytea"},
        {"citext", text, "'SP001'::citext"},
        {"text in Chinese", text, "'江西兰旭 商品'::text"},
        {"empty varchar", text, "''::varchar"},
        {"blank citext", text, "' '::citext"},
        {"null text", text, "NULL::text"},
        {"integer in a text column", text, "12"},
        {"numeric in a text column", text, "1.50::numeric"},
        {"numeric", money, "12.345::numeric(18,3)"},
        {"numeric at a half", money, "1.005::numeric"},
        {"negative numeric", money, "-2.675::numeric"},
        {"whole numeric", price, "7::numeric(18,4)"},
        {"numeric with fewer decimals", price, "1.5::numeric"},
        {"integer in a decimal column", price, "7"},
        {"double in a decimal column", price, "0.1::float8 + 0.2::float8"},
        {"large numeric", price, "123456789012.34567::numeric"},
        {"numeric longer than its reading buffer",
         price, "0.12345678901234567890123456789012345678901234567890123456789012345678::numeric"},
        {"numeric too large", money, "1e40::numeric"},
        {"numeric not a number", money, "'NaN'::numeric"},
        {"null numeric", money, "NULL::numeric"},
        {"integer", whole, "-7::int4"},
        {"small integer", small, "300::int2"},
        {"bigint beyond 32 bits", whole, "4294967297::int8"},
        {"integer as text", whole, "'12'::text"},
        {"true", flag, "true"},
        {"false", flag, "false"},
        {"null flag", flag, "NULL::boolean"},
        {"flag as integer", flag, "1"},
        {"timestamp", when, "TIMESTAMP '2024-03-05 10:30:00'"},
        {"midnight", when, "TIMESTAMP '2024-03-05 00:00:00'"},
        {"milliseconds", when, "TIMESTAMP '2024-03-05 10:30:00.123'"},
        {"a tenth of a second", when, "TIMESTAMP '2024-03-05 10:30:00.5'"},
        {"microseconds", when, "TIMESTAMP '2024-03-05 10:30:00.123456'"},
        {"an early year", when, "TIMESTAMP '0099-01-01 08:00:00'"},
        {"before Christ", when, "TIMESTAMP '0044-03-15 12:00:00 BC'"},
        {"infinity", when, "'infinity'::timestamp"},
        {"date", when, "DATE '2024-03-05'"},
        {"timestamp as text", when, "'2024-03-05 10:30:00'::text"},
        {"null timestamp", when, "NULL::timestamp"},
    };
    expectSameForEach(cases);
    // Repeated citext values, interleaved with a null and empty strings, must each keep their own
    // value, as on SQLite.
    expectSame("repeated texts",
               QStringLiteral("SELECT v::citext AS V FROM unnest(ARRAY['a', 'a', 'b', NULL, '', '', '中', '中', 'a']) v"),
               {}, text);
    // A bound decimal is read back through a two-decimal column, so the binding and the conversion
    // both count.
    expectSame("bound values", QStringLiteral("SELECT ? AS V"), {test::dec("-1.25")}, money);
}

// As on SQLite: a row the server fails to give after the first fails the read.
TEST_F(PgRead, ARowThatFailsAfterTheFirstFailsTheWholeRead)
{
    // For x = 1 and x = 2 the row is 5 and 10, and x = 3 divides by zero. The server fails only
    // after two rows.
    const QString failing = QStringLiteral("SELECT 10 / (3 - x) AS V FROM generate_series(1, 5) x");
    RecordSet rs(*db);
    rs.open(QString(), QStringLiteral("SELECT 5 AS V"));
    try {
        rs.open(QString(), failing);
        FAIL() << "read " << rs.rowCount() << " rows of a failing statement";
    } catch (const DbError& e) {
        // 22012 is the SQLSTATE for division by zero, and it is passed through as the native code.
        EXPECT_EQ(e.nativeCode(), "22012") << e.message().toStdString();
        EXPECT_EQ(e.sql(), failing);
    }
    // As on SQLite, the earlier row 5 is kept and no partial rows are added.
    ASSERT_EQ(rs.rowCount(), 1);
    EXPECT_EQ(rs.value(0, 0).toInt(), 5);
    // The connection goes on.
    rs.open(QString(), QStringLiteral("SELECT x AS V FROM generate_series(1, 3) x"));
    // Three rows show that the failed read left the connection usable for the next statement.
    EXPECT_EQ(rs.rowCount(), 3);
}

}  // namespace
