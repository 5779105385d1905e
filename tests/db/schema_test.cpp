/*
 * Checks the table description that the program builds its database from, and then checks the same
 * description on live databases. The first group looks up tables and columns without regard to
 * case. It checks keys, indexes, decimal scales and the CREATE statements made for each dialect.
 * The fromDatabase tests feed in the values that either driver can return and check the program
 * type each one becomes. SchemaDbTest opens a SQLite or PostgreSQL backend for each test and
 * migrates it. It then round-trips values and checks that both engines enforce case-insensitive
 * uniqueness, NOT NULL keys, length and range checks, and the report indexes.
 */
#include "base/decimal.h"
#include "db/migrations.h"
#include "db/schema.h"
#include "support/test_env.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::db;
using lanxu::test::Backend;

namespace {

using lanxu::test::dec;

// The time parts default to midnight, so at(2024, 2, 29) is the value that a date-only input is
// expected to read back as.
QDateTime at(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

}  // namespace

// ---- The description itself -----------------------------------------------------------------

TEST(SchemaDescription, KeysOfTheTables)
{
    // Each entry gives the expected primary key in column order; an empty list, as for BM_GSXX,
    // means the table has no key.
    const struct {
        const char* table;
        QStringList key;
    } cases[] = {
        {"BM_SP", {"BM"}},
        {"BM_YG", {"BM"}},
        {"BM_GSXX", {}},
        {"BM_TX", {"LB", "BM"}},
        {"BM_JP", {"MC"}},
        {"KC_KCDTB", {"CKBM", "SPBM", "SCPH"}},
        {"XSD_ZB", {"ID"}},
        {"XSD_MX", {"ID", "DJXH"}},
        {"DBD_MX", {"ID", "SPBM", "DJXH"}},
        {"SKD_MX", {"ID", "DJLX", "DJ_ID"}},
        {"FKD_MX", {"ID", "DJLX", "DJ_ID"}},
        {"JF_XG", {"ID"}},
        {"BM_TXM", {"ID", "XH"}},
        {"BM_TXMBQ", {"ID", "XH"}},
        {"GG_XZ", {"YGBM", "DJLX"}},
        {"GG_DJ", {"DM"}},
        {"GG_BD", {"BBName", "XH"}},
        {"GG_XTB", {"MC"}},
        {"JBD_ZB", {"SJ"}},
        {"JCD_ZB", {"ID"}},
    };
    // A missing table stops the loop through ASSERT_NE before the description is dereferenced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const TableDef* t = findTable(QString::fromLatin1(c.table));
        ASSERT_NE(t, nullptr);
        // QStringList equality depends on order, so the entry for BM_TX also fixes LB ahead of BM
        // in the composite key.
        EXPECT_EQ(t->primaryKey, c.key);
        for (const QString& k : c.key) {
            // This is an ASSERT so that the next line never dereferences a null column.
            ASSERT_NE(t->column(k), nullptr) << k.toStdString();
            // Every key column must be NOT NULL, which KeyColumnsRefuseNull also checks on a real
            // database.
            EXPECT_TRUE(t->column(k)->notNull) << k.toStdString();
        }
    }
}

// True only when the table has an index on that one column alone, because the whole index list
// must equal a one-element list; a composite index that starts with the column does not count. The
// table must exist in the description, since the result of findTable is used without a check.
static bool hasIndex(const char* table, const char* column)
{
    const auto& ix = findTable(QString::fromLatin1(table))->indexes;
    return std::find(ix.begin(), ix.end(), QStringList{QString::fromLatin1(column)}) != ix.end();
}

TEST(SchemaDescription, KeysAndIndexesNameExistingColumns)
{
    for (const TableDef& t : tables()) {
        SCOPED_TRACE(t.name.toStdString());
        QStringList names;
        for (const ColumnDef& c : t.columns) {
            // Names are compared without regard to case because lookups ignore case, so "Mc" and
            // "MC" would reach the same column through findColumn.
            EXPECT_FALSE(names.contains(c.name, Qt::CaseInsensitive)) << c.name.toStdString();
            names << c.name;
        }
        for (const QString& k : t.primaryKey)
            EXPECT_NE(t.column(k), nullptr) << k.toStdString();
        for (const QStringList& index : t.indexes)
            for (const QString& c : index)
                EXPECT_NE(t.column(c), nullptr) << c.toStdString();
    }
}

// Every line table (suffix _MX) that has an SPBM column needs a single-column SPBM index, and
// every header table (suffix _ZB) that has an RQ column needs an RQ index.
TEST(SchemaDescription, ReportIndexes)
{
    int lineTables = 0;
    for (const TableDef& t : tables()) {
        const QByteArray name = t.name.toLatin1();
        // column() returns a pointer, which is tested here as a bool, so tables without SPBM are
        // skipped.
        if (t.name.endsWith(QLatin1String("_MX")) && t.column(u"SPBM")) {
            ++lineTables;
            EXPECT_TRUE(hasIndex(name.constData(), "SPBM")) << name.constData();
        }
        if (t.name.endsWith(QLatin1String("_ZB")) && t.column(u"RQ")) {
            EXPECT_TRUE(hasIndex(name.constData(), "RQ")) << name.constData();
        }
    }
    // The count fixes how many line tables carry SPBM; adding that column to a line table or
    // removing it from one changes this number.
    EXPECT_EQ(lineTables, 7);  // all but the receipt and payment lines
    EXPECT_TRUE(hasIndex("KC_KCDTB", "SPBM"));
    EXPECT_TRUE(hasIndex("BM_SP", "TXM"));
    EXPECT_TRUE(hasIndex("BM_SP", "LB"));
    EXPECT_TRUE(hasIndex("BM_KH", "KH"));
}

// Lookups return the same pointer for any spelling, so pointer equality shows that the case is
// ignored. A prefix such as "XSD" matches nothing, and an unknown table or column gives nullptr.
TEST(SchemaDescription, LookUpIgnoresCase)
{
    EXPECT_EQ(findTable(u"xsd_zb"), findTable(u"XSD_ZB"));
    ASSERT_NE(findTable(u"Xsd_Zb"), nullptr);
    EXPECT_EQ(findColumn(u"gg_bd", u"bbname"), findColumn(u"GG_BD", u"BBName"));
    ASSERT_NE(findColumn(u"kc_kcdtb", u"cbjj"), nullptr);
    EXPECT_EQ(findColumn(u"kc_kcdtb", u"cbjj")->type, ColumnType::Decimal);
    EXPECT_EQ(findTable(u"XSD"), nullptr);
    EXPECT_EQ(findColumn(u"XSD_ZB", u"NOPE"), nullptr);
    EXPECT_EQ(findColumn(u"NOPE", u"ID"), nullptr);
}

TEST(SchemaDescription, DecimalScalesKeepWhatTheProgramWrites)
{
    // At least 3 decimals for prices, quantities and discounts; the explicit scales as given, except
    // the commission rate on the amount (TJE), which keeps a per cent with two decimals (4).
    const struct {
        const char* table;
        const char* column;
        int minScale;
    } atLeast[] = {
        {"BM_SP", "LSJ", 3}, {"BM_SP", "JJ", 3},    {"XSD_MX", "DJ", 3},  {"XSD_MX", "SL", 3},
        {"XSD_MX", "ZK", 3}, {"KC_KCDTB", "KCSL", 3}, {"KC_KCDTB", "CBJJ", 3}, {"BM_KH", "ZK", 3},
        {"XSD_MX", "MXJF", 1}, {"BM_KH", "ZJF", 1},   {"XSD_ZB", "ZJE", 2},
    };
    // findColumn is dereferenced without a check, so every listed table and column must exist in
    // the description.
    for (const auto& c : atLeast)
        EXPECT_GE(findColumn(QString::fromLatin1(c.table), QString::fromLatin1(c.column))->scale, c.minScale)
            << c.table << "." << c.column;

    const struct {
        const char* table;
        const char* column;
        int scale;
    } exact[] = {
        {"BM_SP", "TJE", 4},   {"BM_SP", "TSL", 3},   {"KC_KCDTB", "JCSL", 2}, {"XSD_MX", "ZQYJ", 2},
        {"RKD_MX", "ZK", 2},   {"DBD_MX", "DJ", 2},   {"BM_GSXX", "TZK", 2},   {"BM_TXMBQ", "LSJ", 2},
        {"JBD_ZB", "CSJE", 2}, {"CZD_ZB", "ZSJF", 2},
    };
    // These scales must match exactly; for example, BM_SP.TJE stays at 4 even though other prices
    // in BM_SP need only at least 3.
    for (const auto& c : exact)
        EXPECT_EQ(findColumn(QString::fromLatin1(c.table), QString::fromLatin1(c.column))->scale, c.scale)
            << c.table << "." << c.column;
}

TEST(SchemaDescription, StatementsUseUnquotedNamesAndTheDialectsTypes)
{
    // DBD_MX is used because its key has three columns and it has both a text column and a
    // SMALLINT column.
    const TableDef& t = *findTable(u"DBD_MX");
    // createStatements returns a list, which is joined with newlines so that one contains() call
    // covers the table statement and its index statements.
    const QString sqlite = createStatements(t, Dialect::SQLite).join(QLatin1Char('\n'));
    const QString pg = createStatements(t, Dialect::PostgreSQL).join(QLatin1Char('\n'));
    // Names are never quoted, so both engines fold them; TableNamesIgnoreCase relies on this.
    EXPECT_FALSE(sqlite.contains(QLatin1Char('"')));
    EXPECT_FALSE(pg.contains(QLatin1Char('"')));
    // Each dialect gets case-insensitive text in its own way, NOCASE collation for SQLite and
    // citext for PostgreSQL, and each limits the length with a CHECK on the characters.
    EXPECT_TRUE(sqlite.contains(QLatin1String("SPMC TEXT COLLATE NOCASE CHECK(length(SPMC)<=50)")));
    EXPECT_TRUE(pg.contains(QLatin1String("SPMC citext CHECK(char_length(SPMC)<=50)")));
    EXPECT_TRUE(pg.contains(QLatin1String("DJXH SMALLINT NOT NULL")));
    // A decimal column of scale 2 becomes NUMERIC(18,2) on PostgreSQL.
    EXPECT_TRUE(pg.contains(QLatin1String("SL NUMERIC(18,2)")));
    EXPECT_TRUE(pg.contains(QLatin1String("PRIMARY KEY (ID,SPBM,DJXH)")));
}

// ---- Conversion of values read from either driver ------------------------------------------

TEST(FromDatabase, ConvertsDriverValuesToProgramTypes)
{
    // The aggregate fields are name, type, length and scale, so price has scale 3 and no length.
    ColumnDef text{"MC", ColumnType::Text, 50};
    ColumnDef price{"DJ", ColumnType::Decimal, 0, 3};
    ColumnDef number{"DJXH", ColumnType::Integer};
    ColumnDef flag{"TDZ", ColumnType::Boolean};
    ColumnDef when{"RQ", ColumnType::DateTime};

    // For the price cases, 0.1 + 0.2 is a double just above 0.3 and comes back as 0.3 at scale 3.
    // The text "1.2355" has four decimals, so the 5 rounds away from zero to 1.236, and "-1.2355"
    // likewise becomes -1.236. dec("2.00049") drops to 2 because the fourth decimal is 4.
    const struct {
        const ColumnDef* column;
        QVariant raw;
        QVariant expected;
    } cases[] = {
        {&text, QString(" "), QString(" ")},
        {&text, QString::fromUtf8("可口可乐"), QString::fromUtf8("可口可乐")},
        {&text, qlonglong(12), QString("12")},
        // SQLite gives doubles, PostgreSQL exact text; both round half away from zero to the scale.
        {&price, 0.85, dec("0.85")},
        {&price, 1.235, dec("1.235")},
        {&price, 0.001, dec("0.001")},
        {&price, 0.1 + 0.2, dec("0.3")},
        {&price, QString("1.2355"), dec("1.236")},
        {&price, QString("-1.2355"), dec("-1.236")},
        {&price, QString("0.8500"), dec("0.85")},
        {&price, qlonglong(7), dec("7")},
        {&price, dec("2.00049"), dec("2")},
        {&number, qlonglong(42), 42},
        {&number, QString("42"), 42},
        {&flag, qlonglong(1), true},
        {&flag, qlonglong(0), false},
        {&flag, QString("t"), true},
        {&flag, QString("f"), false},
        {&flag, QString("true"), true},
        {&flag, QString("false"), false},
        {&flag, true, true},
        {&when, QString("2024-02-29"), at(2024, 2, 29)},
        {&when, QString("2024-02-29 13:05:09"), at(2024, 2, 29, 13, 5, 9)},
        {&when, QString("2024-02-29T13:05:09"), at(2024, 2, 29, 13, 5, 9)},
        {&when, QDate(2024, 2, 29), at(2024, 2, 29)},
        {&when, at(2023, 12, 31, 23, 59, 59), at(2023, 12, 31, 23, 59, 59)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column->name.toStdString() + " <- " + c.raw.toString().toStdString());
        const QVariant got = fromDatabase(*c.column, c.raw);
        // QVariant equality can convert between types, so the meta type is checked on its own; for
        // example, a qlonglong 42 must come back as an int.
        EXPECT_EQ(got.metaType(), c.expected.metaType());
        EXPECT_EQ(got, c.expected) << got.toString().toStdString();
        if (c.column->type == ColumnType::Decimal) {
            // The result never keeps more decimals than the column's scale, so 2.00049 cannot keep
            // five.
            EXPECT_LE(got.value<Decimal>().scale(), 3);
        }
    }
}

TEST(FromDatabase, NullStaysNullForEveryType)
{
    // Each type is checked with an invalid QVariant and with null QString and double variants, the
    // three shapes a driver may use for SQL NULL.
    for (ColumnType type : {ColumnType::Text, ColumnType::Decimal, ColumnType::Integer, ColumnType::SmallInt,
                            ColumnType::Boolean, ColumnType::DateTime}) {
        ColumnDef c{"X", type, 10, 2};
        EXPECT_TRUE(fromDatabase(c, QVariant()).isNull());
        EXPECT_TRUE(fromDatabase(c, QVariant(QMetaType(QMetaType::QString))).isNull());
        EXPECT_TRUE(fromDatabase(c, QVariant(QMetaType(QMetaType::Double))).isNull());
    }
    ColumnDef when{"RQ", ColumnType::DateTime};
    // An empty string in a DateTime column also becomes null, whereas an empty text value stays an
    // empty string (see XSD_ZB.SH below).
    EXPECT_TRUE(fromDatabase(when, QString("")).isNull());
}

// ---- The schema on a real database -------------------------------------------------------

class SchemaDbTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // The backend check comes first, so openBackend and migrate run only for a backend that
        // passes it.
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
        // Every test starts from a migrated schema; the INSERTs in the tests depend on the tables
        // that migrate creates.
        migrate(*env.db);
    }

    Database& db() { return *env.db; }

    // Inserts one row that fills the table's key (with 'column' set to 'value') and returns the
    // value read back and converted.
    QVariant roundTrip(const QString& table, const QString& column, const QVariant& value)
    {
        const TableDef* t = findTable(table);
        QStringList cols{column};
        QVariantList values{value};
        // Every other key column is filled in so that the NOT NULL key checks accept the row. The
        // column under test is skipped, with a case-insensitive comparison, so that it is never
        // listed twice.
        for (const QString& k : t->primaryKey) {
            if (k.compare(column, Qt::CaseInsensitive) == 0)
                continue;
            const ColumnType type = t->column(k)->type;
            cols << k;
            // A non-text key such as DJXH (SMALLINT) gets 1, and text keys get "K1".
            values << (type == ColumnType::Text ? QVariant(QStringLiteral("K1")) : QVariant(1));
        }
        // One placeholder is made per column, so values bind in the same order as cols.
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        db().execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                     values);
        // There is no WHERE clause, so the read depends on the table holding only this row; this
        // is why the caller deletes the table's rows first.
        const QVariant raw = db().scalar(QStringLiteral("SELECT %1 FROM %2").arg(column, table));
        // The raw driver value goes through the same conversion that the program uses.
        return fromDatabase(*t->column(column), raw);
    }

    test::BackendDb env;
};

TEST_P(SchemaDbTest, ValuesComeBackAsWritten)
{
    const struct {
        const char* table;
        const char* column;
        QVariant value;
        QVariant expected;
    } cases[] = {
        {"XSD_MX", "ZK", dec("0.85"), dec("0.85")},
        {"KC_KCDTB", "CBJJ", dec("1.235"), dec("1.235")},
        {"BM_SP", "TJE", dec("0.001"), dec("0.001")},
        {"BM_SP", "LSJ", dec("12.3456785"), dec("12.345679")},
        {"RKD_MX", "ZK", dec("-0.125"), dec("-0.13")},
        {"XSD_ZB", "ZJE", dec("-1234567890.1234"), dec("-1234567890.1234")},
        {"KC_KCDTB", "SCPH", QString(" "), QString(" ")},
        {"BM_SP", "MC", QString::fromUtf8("可口可乐 500ml"), QString::fromUtf8("可口可乐 500ml")},
        {"XSD_ZB", "RQ", QDate(2024, 2, 29), at(2024, 2, 29)},
        {"BM_KH", "ZJRQ", at(2023, 12, 31, 23, 59, 58), at(2023, 12, 31, 23, 59, 58)},
        {"BM_SP", "TDZ", true, true},
        {"BM_KH", "QF", false, false},
        {"DBD_MX", "DJXH", 32767, 32767},
        {"XSD_ZB", "MS", 3, 3},
        {"XSD_ZB", "SH", QString(""), QString("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.table) + "." + c.column);
        // Emptying the table lets the single-row read in roundTrip see this case's row, and it
        // keeps the fixed key values "K1" and 1 from clashing with the row of an earlier case.
        db().execute(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(c.table)));
        const QVariant got = roundTrip(QString::fromLatin1(c.table), QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(got.metaType(), c.expected.metaType());
        EXPECT_EQ(got, c.expected) << got.toString().toStdString();
    }
}

TEST_P(SchemaDbTest, TableNamesIgnoreCase)
{
    // The table is written in lower case and read back in mixed case, which works because the
    // names are unquoted.
    db().execute("INSERT INTO xsd_zb (ID, KHMC) VALUES (?, ?)", {"D1", QString::fromUtf8("张三")});
    EXPECT_EQ(db().scalar("SELECT khmc FROM XSD_ZB WHERE id = ?", {"D1"}).toString(), QString::fromUtf8("张三"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM Xsd_Zb").toInt(), 1);
}

TEST_P(SchemaDbTest, CodesAreUniqueWithoutRegardToCase)
{
    db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {"A1", "first"});
    EXPECT_THROW(db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {"A1", "again"}), DbError);
    // "a1" differs from "A1" only in case, so the code key rejects it as a duplicate.
    EXPECT_THROW(db().execute("INSERT INTO bm_sp (bm, mc) VALUES (?, ?)", {"a1", "lower"}), DbError);
    EXPECT_EQ(db().scalar("SELECT mc FROM BM_SP WHERE BM = ?", {"a1"}).toString(), QString("first"));
    // MC also compares without regard to case, so "FIRST" finds the row written as "first".
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP WHERE MC = ?", {"FIRST"}).toInt(), 1);

    // Composite keys too: the stock row of warehouse "01", goods "a1", batch " ".
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH) VALUES (?, ?, ?)", {"01", "A1", " "});
    // The composite key compares its text parts without case, so SPBM "a1" clashes with "A1" when
    // the warehouse and batch are the same.
    EXPECT_THROW(db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH) VALUES (?, ?, ?)", {"01", "a1", " "}),
                 DbError);
    // A different batch makes a distinct key, so two rows now match "a1".
    db().execute("INSERT INTO KC_KCDTB (CKBM, SPBM, SCPH) VALUES (?, ?, ?)", {"01", "A1", "B2"});
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM KC_KCDTB WHERE SPBM = ?", {"a1"}).toInt(), 2);
}

TEST_P(SchemaDbTest, KeyColumnsRefuseNull)
{
    // The ID key column is left out.
    EXPECT_THROW(db().execute("INSERT INTO XSD_ZB (KHMC) VALUES (?)", {"x"}), DbError);
    // The DJXH key column is left out, and no default fills it.
    EXPECT_THROW(db().execute("INSERT INTO XSD_MX (ID, SPBM) VALUES (?, ?)", {"D1", "A1"}), DbError);
    EXPECT_THROW(db().execute("INSERT INTO GG_XZ (YGBM, DJLX) VALUES (?, ?)", {"000", "XSD"}), DbError);
}

TEST_P(SchemaDbTest, TextLongerThanItsColumnIsRefused)
{
    // Characters are counted, not bytes: 50 Chinese characters fit a text(50) column.
    const QString fifty = QString::fromUtf8("商").repeated(50);
    db().execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {fifty, "ok"});
    // Fifty characters fit, but a fifty-first is refused.
    EXPECT_THROW(db().execute("INSERT INTO BM_SP (BM) VALUES (?)", {fifty + "x"}), DbError);
    // 101 characters are more than MC allows.
    EXPECT_THROW(db().execute("UPDATE BM_SP SET MC = ?", {QString("m").repeated(101)}), DbError);
    // A 17-character ID is refused, while the 16-character one on the next line is accepted.
    EXPECT_THROW(db().execute("INSERT INTO XSD_ZB (ID) VALUES (?)", {"20240101000000001"}), DbError);
    db().execute("INSERT INTO XSD_ZB (ID) VALUES (?)", {"2024010100000001"});
    // GG_DJ.DM refuses 11 characters.
    EXPECT_THROW(db().execute("INSERT INTO GG_DJ (DM) VALUES (?)", {"12345678901"}), DbError);
    // The rights and the password hash have room.
    db().execute("UPDATE BM_YG SET QX1 = ?, MM = ? WHERE BM = ?",
                 {QString("110,").repeated(200), QString("h").repeated(128), "000"});
}

TEST_P(SchemaDbTest, FlagsAndLineNumbersStayInRange)
{
    db().execute("INSERT INTO BM_SP (BM) VALUES (?)", {"A1"});
    // The flag column refuses 2.
    EXPECT_THROW(db().execute("UPDATE BM_SP SET TDZ = ?", {2}), DbError);
    db().execute("INSERT INTO DBD_MX (ID, SPBM, DJXH) VALUES (?, ?, ?)", {"D1", "A1", 1});
    // 40000 is past the SMALLINT maximum of 32767 that ValuesComeBackAsWritten stores.
    EXPECT_THROW(db().execute("UPDATE DBD_MX SET DJXH = ?", {40000}), DbError);
}

TEST_P(SchemaDbTest, ReportIndexesExist)
{
    // The table names are given in lower case because PostgreSQL stores unquoted names folded to
    // lower case, and the SQLite query compares them with NOCASE.
    const QString sql = GetParam() == Backend::PostgreSQL
                            ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename = ? AND "
                                             "indexdef LIKE ?")
                            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND "
                                             "tbl_name = ? COLLATE NOCASE AND sql LIKE ?");
    const struct {
        const char* table;
        const char* column;
    } cases[] = {{"xsd_mx", "spbm"}, {"xsd_zb", "rq"}, {"kc_kcdtb", "spbm"},
                 {"bm_sp", "txm"},   {"bm_sp", "lb"},  {"bm_kh", "kh"}};
    // The pattern "%(col)%" matches an index whose column list is exactly that one column. The
    // count must be 1, so a second index on the same column also fails.
    for (const auto& c : cases)
        EXPECT_EQ(db().scalar(sql, {c.table, QStringLiteral("%(") + c.column + ")%"}).toInt(), 1)
            << c.table << "(" << c.column << ")";
}

// Each instance is named after its backend, so failures show which engine they came from.
INSTANTIATE_TEST_SUITE_P(Backends, SchemaDbTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });
