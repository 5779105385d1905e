#include "base/decimal.h"
#include "db/migrations.h"
#include "base/passwords.h"
#include "db/schema.h"
#include "support/other_workstation.h"
#include "support/test_env.h"

#include <QFile>
#include <QMap>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

// Texts read in the failure messages.
static void PrintTo(const QString& s, std::ostream* os)
{
    *os << s.toStdString();
}

using namespace lanxu;
using namespace lanxu::db;
using lanxu::test::Backend;

namespace {

// Counts the rows of every table in tables(), keyed by table name. Comparing the map before and
// after a repeated migrate shows whether any seed row was inserted or removed a second time.
QMap<QString, int> rowCounts(Database& db)
{
    QMap<QString, int> counts;
    for (const TableDef& t : tables())
        counts[t.name] = db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t.name)).toInt();
    return counts;
}

// The Chinese literals in this file are UTF-8 bytes, so they are decoded explicitly before being
// compared with text read from the database.
QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

}  // namespace

class MigrationTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        LANXU_REQUIRE_BACKEND(GetParam());
        env = test::openBackend(GetParam());
    }
    Database& db() { return *env.db; }
    // Builds "SELECT column FROM table WHERE where" with the placeholders bound from params, then
    // passes the raw driver value through fromDatabase. Decimals and booleans therefore compare as
    // the application reads them, not as each driver returns them. The table and column must be
    // known to findColumn, because its result is used directly.
    QVariant value(const char* table, const char* column, const char* where, const QVariantList& params)
    {
        const QVariant raw = db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                             .arg(QLatin1String(column), QLatin1String(table), QLatin1String(where)),
                                         params);
        return fromDatabase(*findColumn(QString::fromLatin1(table), QString::fromLatin1(column)), raw);
    }
    // Holds the test's connection; db() returns *env.db, and connectAgain() opens further
    // connections to the same database.
    test::BackendDb env;
};

// Running migrate a second time must change nothing. The row counts and the administrator's stored
// hash must both stay identical, which catches a second run that reseeds rows or rewrites the
// password.
TEST_P(MigrationTest, NewDatabaseGetsTheLatestVersionOnce)
{
    EXPECT_EQ(currentSchemaVersion(db()), 0);
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    const QMap<QString, int> before = rowCounts(db());
    const QString hash = db().scalar("SELECT MM FROM BM_YG WHERE BM = '000'").toString();

    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    EXPECT_EQ(rowCounts(db()), before);
    EXPECT_EQ(db().scalar("SELECT MM FROM BM_YG WHERE BM = '000'").toString(), hash);

    // A second connection sees the version too.
    auto other = env.connectAgain();
    // The version is read from the database itself, so a fresh connection must see it without
    // migrating.
    EXPECT_EQ(currentSchemaVersion(*other), latestSchemaVersion());
    migrate(*other);
    EXPECT_EQ(rowCounts(*other), before);
}

TEST_P(MigrationTest, FailedStepLeavesNothingBehind)
{
    // A table in the way makes version 1 fail halfway through.
    db().execScript({"CREATE TABLE GG_XTB (MC INTEGER)"});
    // Only the failure is required here, not which statement failed.
    EXPECT_THROW(migrate(db()), DbError);
    // migrate must end its transaction when a step throws; otherwise the connection would be left
    // inside an open transaction.
    EXPECT_FALSE(db().inTransaction());
    EXPECT_EQ(currentSchemaVersion(db()), 0);
    // BM_SP belongs to the same failed step. Its absence shows that the tables created earlier in
    // the step were rolled back as well.
    EXPECT_THROW(db().scalar("SELECT COUNT(*) FROM BM_SP"), DbError);

    db().execScript({"DROP TABLE GG_XTB"});
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    // After the blocking table is gone, the retry runs from version 0 and seeds exactly one
    // administrator row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_YG").toInt(), 1);
}

TEST_P(MigrationTest, TwoWorkstationsMigratingAtOnce)
{
    std::string errors[2];
    // Each thread catches every std::exception and keeps its message. An exception leaving a
    // std::thread function would call std::terminate, and the message would be lost.
    auto run = [this, &errors](int i) {
        try {
            // A connection belongs to the thread that opens it.
            auto conn = env.connectAgain();
            migrate(*conn);
        } catch (const std::exception& e) {
            errors[i] = e.what();
        }
    };
    std::thread a(run, 0);
    std::thread b(run, 1);
    a.join();
    b.join();
    // Comparing with "" makes a failure print the thread's exception text.
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    // One administrator and one walk-in member afterwards: the seed rows were written once even
    // though two migrations ran at the same time.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_YG").toInt(), 1);
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_KH").toInt(), 1);
}

TEST_P(MigrationTest, DeliveredRows)
{
    // The password given in SeedOptions becomes the administrator's password, as the
    // verifyPassword checks below confirm.
    migrate(db(), SeedOptions{QStringLiteral("s3cret")});

    // Administrator: password stored as a hash, never as the text typed.
    EXPECT_EQ(value("BM_YG", "MC", "BM = ?", {"000"}).toString(), u8("管理员"));
    EXPECT_EQ(value("BM_YG", "DLMC", "BM = ?", {"000"}).toString(), QStringLiteral("sa"));
    const QString hash = value("BM_YG", "MM", "BM = ?", {"000"}).toString();
    EXPECT_NE(hash, QStringLiteral("s3cret"));
    // "123" must neither be stored nor accepted, so only the supplied password opens the account.
    EXPECT_NE(hash, QStringLiteral("123"));
    EXPECT_TRUE(security::isPasswordHash(hash)) << hash.toStdString();
    EXPECT_EQ(security::verifyPassword(hash, QStringLiteral("s3cret")), security::Verify::Ok);
    EXPECT_EQ(security::verifyPassword(hash, QStringLiteral("123")), security::Verify::Wrong);

    // Walk-in member with zero totals, so relative updates of the totals work from the start.
    EXPECT_EQ(value("BM_KH", "MC", "BM = ?", {"999"}).toString(), u8("散客"));
    EXPECT_EQ(value("BM_KH", "JG", "BM = ?", {"999"}).toString(), u8("原价"));
    // Compared as the Variant of a Decimal, so both the type produced by fromDatabase and the
    // value must match.
    EXPECT_EQ(value("BM_KH", "ZK", "BM = ?", {"999"}), Decimal(1).toVariant());
    // Each total must be 0, not NULL. In SQL, NULL + x stays NULL, so an increment such as ZHYE =
    // ZHYE + 5 would otherwise leave the column NULL.
    for (const char* total : {"ZJF", "DXJF", "SYJF", "LJXF", "ZHYE", "ZHQK"})
        EXPECT_EQ(value("BM_KH", total, "BM = ?", {"999"}), Decimal(0).toVariant()) << total;
    EXPECT_EQ(value("BM_KH", "TSJ", "BM = ?", {"999"}), QVariant(false));
    EXPECT_EQ(value("BM_KH", "QF", "BM = ?", {"999"}), QVariant(false));
    // The same code as the warehouse row seeded below.
    EXPECT_EQ(value("BM_KH", "CKBM", "BM = ?", {"999"}).toString(), QStringLiteral("01"));

    EXPECT_EQ(value("BM_GHS", "MC", "BM = ?", {"001"}).toString(), u8("默认供货商"));
    EXPECT_EQ(value("BM_GHS", "ZHQK", "BM = ?", {"001"}), Decimal(0).toVariant());
    EXPECT_EQ(value("BM_CK", "MC", "BM = ?", {"01"}).toString(), u8("总仓库"));

    // Exactly one company row, which is why the following lookups can use "1 = 1" as their
    // condition.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_GSXX").toInt(), 1);
    EXPECT_EQ(value("BM_GSXX", "GSMC", "1 = 1", {}).toString(), u8("岚序超市"));
    // The default member and supplier name match the walk-in member "999" and the supplier row
    // checked above.
    EXPECT_EQ(value("BM_GSXX", "MR_KH", "1 = 1", {}).toString(), QStringLiteral("999"));
    EXPECT_EQ(value("BM_GSXX", "MR_GHSMC", "1 = 1", {}).toString(), u8("默认供货商"));
    EXPECT_EQ(value("BM_GSXX", "XJF", "1 = 1", {}), Decimal(1).toVariant());
    EXPECT_EQ(value("BM_GSXX", "TZK", "1 = 1", {}), Decimal(1).toVariant());
    // The two folder columns must hold an empty string, not NULL; both checks are needed, since a
    // NULL value would also convert to an empty QString.
    for (const char* folder : {"BF", "LOG"}) {
        const QVariant v = value("BM_GSXX", folder, "1 = 1", {});
        EXPECT_FALSE(v.isNull()) << folder;
        EXPECT_EQ(v.toString(), QString()) << folder;
    }

    EXPECT_EQ(value("BM_KHJB", "MC", "BM = ?", {"01"}).toString(), u8("普通会员"));
    EXPECT_EQ(value("BM_KHJB", "ZJF", "BM = ?", {"01"}), Decimal(0).toVariant());
}

TEST_P(MigrationTest, PinyinTableHoldsEveryGbkCharacter)
{
    migrate(db());
    struct Case {
        const char* character;
        const char* initial;
    } cases[] = {
        {"亍", "C"}, {"丌", "J"},                               // GB2312 level 2
        {"选", "X"},                                            // between the X and Y ranges
        {"啊", "A"},                                            // level 1, listed too
        {"喆", "Z"}, {"堃", "K"}, {"镕", "R"}, {"珺", "J"}, {"旻", "M"},  // GBK outside GB2312
        {"丂", "K"},                                            // the first code of GBK
    };
    // Each sample character must map to its expected initial.
    for (const Case& c : cases)
        EXPECT_EQ(db().scalar("SELECT JP FROM BM_JP WHERE MC = ?", {u8(c.character)}).toString(),
                  QString::fromLatin1(c.initial))
            << c.character;

    QFile file(QStringLiteral(":/seed/bm_jp.tsv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines are counted by their '\n' terminators. The file must therefore end each data line with
    // a newline and contain no header line, or the count below would not match.
    const int lines = int(file.readAll().count('\n'));
    EXPECT_GT(lines, 20000);
    // Every line of the seed file becomes exactly one row.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_JP").toInt(), lines);
}

TEST_P(MigrationTest, AnOlderDatabaseGainsTheMissingInitialsAndKeepsItsOwnRows)
{
    migrate(db());
    // A version-1 database: the GB2312 level-2 rows only, one of them changed by the shop.
    db().execute("DELETE FROM BM_JP WHERE MC IN (?, ?, ?)", {u8("喆"), u8("堃"), u8("啊")});
    // 'Q' stands for a shop's own edit, which the later step must not overwrite.
    db().execute("UPDATE BM_JP SET JP = 'Q' WHERE MC = ?", {u8("亍")});
    if (GetParam() == Backend::PostgreSQL)
        db().execute("UPDATE SCHEMA_VERSION SET version = 1");
    else
        db().execute("PRAGMA user_version = 1");

    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    EXPECT_EQ(db().scalar("SELECT JP FROM BM_JP WHERE MC = ?", {u8("喆")}).toString(), QStringLiteral("Z"));
    EXPECT_EQ(db().scalar("SELECT JP FROM BM_JP WHERE MC = ?", {u8("堃")}).toString(), QStringLiteral("K"));
    EXPECT_EQ(db().scalar("SELECT JP FROM BM_JP WHERE MC = ?", {u8("啊")}).toString(), QStringLiteral("A"));
    // The edited row keeps 'Q', so the step inserts only the characters that are absent instead of
    // rewriting the whole table.
    EXPECT_EQ(db().scalar("SELECT JP FROM BM_JP WHERE MC = ?", {u8("亍")}).toString(), QStringLiteral("Q"));
}

TEST_P(MigrationTest, PrintFormatsAndExchangeTables)
{
    migrate(db());
    const char* codes[] = {"xsd",      "xtd",      "rkd",      "thd",      "pdd",      "DBD",      "skd",
                           "fkd",      "SRD",      "ZCD",      "czd",      "djf",      "bb_xsd",   "bb_xtd",
                           "bb_rkd",   "bb_thd",   "bb_dbd",   "bb_pdd",   "bb_fkd",   "bb_skd",   "bb_srd",
                           "bb_zcd",   "bb_czd",   "bb_xsdmx", "bb_xtdmx", "bb_rkdmx", "bb_thdmx", "bb_dbdmx",
                           "bb_fkdmx", "bb_skdmx", "kc_kcdtb", "bb_xsd_HZ", "bb_jxchz", "bb_lsz",  "TXM",
                           "TXMBQ"};
    // Every print code needs a file name ending in .frf and a non-empty display name.
    for (const char* code : codes) {
        const QString file = db().scalar("SELECT DZ FROM GG_DJ WHERE DM = ?", {code}).toString();
        EXPECT_TRUE(file.endsWith(QLatin1String(".frf"))) << code;
        EXPECT_FALSE(db().scalar("SELECT MC FROM GG_DJ WHERE DM = ?", {code}).toString().isEmpty()) << code;
    }
    // std::size(codes) is 36 (five rows of seven codes plus "TXMBQ"), so the table holds these
    // codes and nothing else.
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GG_DJ").toInt(), int(std::size(codes)));
    // Codes are looked up without case, as the windows spell them differently.
    EXPECT_EQ(db().scalar("SELECT DZ FROM GG_DJ WHERE DM = ?", {"BB_LSZ"}).toString(), u8("流水账打印格式1.frf"));
    EXPECT_EQ(db().scalar("SELECT MC FROM GG_DJ WHERE DM = ?", {"XSD"}).toString(), u8("销售出库单打印格式"));

    // Each GG_XTB row must name a table that findTable knows, carry a description in SM, have XZ =
    // 'F' and never name a GG_ table itself.
    QSqlQuery q = db().exec("SELECT MC, SM, XZ FROM GG_XTB");
    int rows = 0;
    while (q.next()) {
        ++rows;
        const QString table = q.value(0).toString();
        EXPECT_NE(findTable(table), nullptr) << table.toStdString();
        EXPECT_FALSE(q.value(1).toString().isEmpty()) << table.toStdString();
        EXPECT_EQ(q.value(2).toString(), QStringLiteral("F"));
        EXPECT_FALSE(table.startsWith(QLatin1String("GG_"), Qt::CaseInsensitive)) << table.toStdString();
    }
    // At least 30 rows, and each core table listed below appears exactly once.
    EXPECT_GE(rows, 30);
    for (const char* table : {"BM_SP", "BM_KH", "XSD_ZB", "XSD_MX", "KC_KCDTB", "DBD_MX", "JF_XG"})
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM GG_XTB WHERE MC = ?", {table}).toInt(), 1) << table;
}

TEST_P(MigrationTest, AVersionTwoDatabaseGetsTheApprovedByDateIndexes)
{
    migrate(db());
    auto indexCount = [this] {
        // PostgreSQL folds unquoted identifiers to lower case in pg_indexes, while SQLite keeps
        // the upper-case names as written, so each catalogue is searched with its own spelling.
        return GetParam() == Backend::PostgreSQL
                   ? db().scalar("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_%_sh_rq_id'").toInt()
                   : db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%_SH_RQ_ID'")
                         .toInt();
    };
    // One index for each table returned by approvedByDateTables().
    EXPECT_EQ(indexCount(), approvedByDateTables().size());
    // As a database of version 2 had them: without the indexes.
    for (const QString& table : approvedByDateTables())
        db().execScript({QStringLiteral("DROP INDEX IX_%1_SH_RQ_ID").arg(table)});
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 2")
                                                       : QStringLiteral("PRAGMA user_version = 2")});
    EXPECT_EQ(indexCount(), 0);
    migrate(db());
    EXPECT_EQ(indexCount(), approvedByDateTables().size());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
}

TEST_P(MigrationTest, TotalsOfMembersAndSuppliersStartAtZeroAfterVersionFive)
{
    migrate(db());
    // As a database of version 4 had them: the totals without a default, some of them empty.
    for (const char* name : {"BM_KH", "BM_GHS"}) {
        // A copy of the current definition, so changing zeroDefault does not affect the
        // definitions that migrate uses.
        TableDef old = *findTable(QString::fromLatin1(name));
        for (ColumnDef& c : old.columns)
            c.zeroDefault = false;
        db().execScript({QStringLiteral("DROP TABLE %1").arg(old.name)});
        db().execScript(createStatements(old, db().dialect()));
    }
    // ZHYE holds a real balance that must survive the rebuild. LJXF and every total not listed are
    // left NULL, because the old layout had no defaults.
    db().execute("INSERT INTO BM_KH (BM, MC, KH, ZHYE, LJXF) VALUES ('1001', ?, 'K1', 12.5, NULL)", {u8("张三")});
    db().execute("INSERT INTO BM_GHS (BM, MC, ZHQK) VALUES ('001', 'g', NULL)");
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 4")
                                                       : QStringLiteral("PRAGMA user_version = 4")});
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());

    EXPECT_EQ(value("BM_KH", "MC", "BM = ?", {"1001"}).toString(), u8("张三"));
    EXPECT_EQ(value("BM_KH", "ZHYE", "BM = ?", {"1001"}).value<Decimal>(), test::dec("12.5").value<Decimal>());
    // Every NULL total of the existing member has become 0 after the step, while 12.5 stays
    // untouched.
    for (const char* column : {"LJXF", "ZJF", "SYJF", "DXJF", "ZHQK", "JSRJF"})
        EXPECT_EQ(value("BM_KH", column, "BM = ?", {"1001"}).value<Decimal>(), test::dec("0").value<Decimal>()) << column;
    EXPECT_EQ(value("BM_GHS", "ZHQK", "BM = ?", {"001"}).value<Decimal>(), test::dec("0").value<Decimal>());

    // New rows written without their totals start at 0; a relative posting adds to 0.
    db().execute("INSERT INTO BM_KH (BM, MC) VALUES ('1002', 'x')");
    db().execute("INSERT INTO BM_GHS (BM, MC) VALUES ('002', 'y')");
    // 0 + 5 = 5 only because the new row's total started at 0 instead of NULL.
    db().execute("UPDATE BM_KH SET ZHYE = ZHYE + ? WHERE BM = '1002'", {test::dec("5")});
    db().execute("UPDATE BM_GHS SET LJJE = LJJE + ? WHERE BM = '002'", {test::dec("7")});
    EXPECT_EQ(value("BM_KH", "ZHYE", "BM = ?", {"1002"}).value<Decimal>(), test::dec("5").value<Decimal>());
    EXPECT_EQ(value("BM_GHS", "LJJE", "BM = ?", {"002"}).value<Decimal>(), test::dec("7").value<Decimal>());
    // The rebuilt table keeps its key and its card index.
    EXPECT_THROW(db().execute("INSERT INTO BM_KH (BM, MC) VALUES ('1001', 'z')"), DbError);
    // As with the index counts above, PostgreSQL stores the index name in lower case and SQLite as
    // written.
    const QString indexes = GetParam() == Backend::PostgreSQL
                                ? "SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_bm_kh_kh'"
                                : "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = 'IX_BM_KH_KH'";
    EXPECT_EQ(db().scalar(indexes).toInt(), 1);
}

TEST_P(MigrationTest, VersionIsKeptWhereTheDialectKeepsIt)
{
    migrate(db());
    if (GetParam() == Backend::PostgreSQL) {
        // schema_version and SCHEMA_VERSION are unquoted, so PostgreSQL reads the same table in
        // both queries; exactly one row may hold the version.
        EXPECT_EQ(db().scalar("SELECT version FROM schema_version").toInt(), latestSchemaVersion());
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM SCHEMA_VERSION").toInt(), 1);
    } else {
        EXPECT_EQ(db().scalar("PRAGMA user_version").toInt(), latestSchemaVersion());
    }
}

TEST_P(MigrationTest, AnOlderDatabaseGetsTheStocktakingMovedValueAndKeepsItsLines)
{
    migrate(db());
    // The stocktaking line is written while TZJE still exists, then the column is dropped to mimic
    // version 3.
    db().execute("INSERT INTO PDD_MX (ID, DJXH, SPBM, YKJE) VALUES ('P1', 1, 'G1', ?)", {Decimal(-6).toVariant()});
    // As a database of version 3 had it: without the column.
    db().execScript({"ALTER TABLE PDD_MX DROP COLUMN TZJE"});
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 3")
                                                       : QStringLiteral("PRAGMA user_version = 3")});
    // Confirms the column is really gone before migrating.
    EXPECT_THROW(db().scalar("SELECT TZJE FROM PDD_MX"), DbError);

    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    // The re-added column is NULL for existing lines, and YKJE keeps its -6.
    EXPECT_TRUE(db().scalar("SELECT TZJE FROM PDD_MX WHERE ID = 'P1'").isNull());
    EXPECT_EQ(value("PDD_MX", "YKJE", "ID = ?", {"P1"}).value<Decimal>(), Decimal(-6));
}

TEST_P(MigrationTest, SettlementLinesOfAnOlderDatabaseAreKeyedByKindAndKeepTheirRows)
{
    migrate(db());
    for (const char* name : {"SKD_MX", "FKD_MX"}) {
        SCOPED_TRACE(name);
        // As a database of version 9 had it: keyed by ID and DJ_ID, the kind optional.
        TableDef old = *findTable(QString::fromLatin1(name));
        // Old key (ID, DJ_ID) with DJLX allowed to be NULL, as in version 9.
        old.primaryKey = QStringList{"ID", "DJ_ID"};
        for (ColumnDef& c : old.columns)
            if (c.name == u"DJLX")
                c.notNull = false;
        db().execScript({QStringLiteral("DROP TABLE %1").arg(old.name)});
        db().execScript(createStatements(old, db().dialect()));
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, DJLX, DJ_ID, BCSK, BZ) VALUES (?, ?, ?, ?, ?)").arg(old.name);
        db().execute(insert, {"K1", u8("销售出库单"), "D1", test::dec("100"), u8("甲")});
        db().execute(insert, {"K1", QVariant(), "D2", test::dec("5"), u8("乙")});
        // Under the old key, the same ID and DJ_ID with another kind is refused; this is the
        // limitation the later step removes.
        EXPECT_THROW(db().execute(insert, {"K1", u8("销售退货单"), "D1", test::dec("-30"), QVariant()}), DbError);
    }
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 9")
                                                       : QStringLiteral("PRAGMA user_version = 9")});
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    for (const char* name : {"SKD_MX", "FKD_MX"}) {
        SCOPED_TRACE(name);
        const QString table = QString::fromLatin1(name);
        EXPECT_EQ(value(name, "BZ", "ID = 'K1' AND DJ_ID = 'D1'", {}).toString(), u8("甲"));
        EXPECT_EQ(value(name, "BCSK", "ID = 'K1' AND DJ_ID = 'D1'", {}).value<Decimal>(), Decimal(100));
        // The line stored without a kind now holds an empty string, because the new key includes
        // DJLX and so the column can no longer be NULL.
        EXPECT_EQ(value(name, "DJLX", "ID = 'K1' AND DJ_ID = 'D2'", {}).toString(), QString(""));
        // A return of the same number now has its own line; the same kind and number twice does not.
        const QString insert = QStringLiteral("INSERT INTO %1 (ID, DJLX, DJ_ID, BCSK) VALUES (?, ?, ?, ?)").arg(table);
        // The same ID and DJ_ID with a different kind is accepted once DJLX is part of the key.
        db().execute(insert, {"K1", u8("销售退货单"), "D1", test::dec("-30")});
        EXPECT_THROW(db().execute(insert, {"K1", u8("销售退货单"), "D1", test::dec("-1")}), DbError);
        // K2 collides with no existing key, so this row is refused because DJLX is NULL, not
        // because of a duplicate.
        EXPECT_THROW(db().execute(insert, {"K2", QVariant(), "D1", test::dec("1")}), DbError);
        // Three rows: the two kept from version 9 plus the one return line.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 3);
    }
}

TEST_P(MigrationTest, PackageContentsOfAnOlderDatabaseKeepTheOrderTheyWereEnteredIn)
{
    migrate(db());
    // As a database of version 11 had it: without the entry order.
    db().execScript({"DROP TABLE BM_TX"});
    TableDef old = *findTable(QStringLiteral("BM_TX"));
    // The erase-remove idiom drops XH from the copied definition, giving the version-11 layout.
    old.columns.erase(std::remove_if(old.columns.begin(), old.columns.end(),
                                     [](const ColumnDef& c) { return c.name == u"XH"; }),
                      old.columns.end());
    db().execScript(createStatements(old, db().dialect()));
    // The rows are written as B, C, A, not in alphabetical order, so numbering them by BM would
    // not pass the check below.
    for (const char* goods : {"B", "C", "A"})
        db().execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('T1', ?, 1)", {goods});
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 11")
                                                       : QStringLiteral("PRAGMA user_version = 11")});
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    // A row added later, by any statement, comes after them; one with its own number keeps it.
    db().execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('T1', 'AA', 1)");
    db().execute("INSERT INTO BM_TX (LB, BM, SL, XH) VALUES ('T2', 'Z', 1, 7)");
    QStringList order;
    for (QSqlQuery q = db().exec("SELECT BM FROM BM_TX WHERE LB = 'T1' ORDER BY XH"); q.next();)
        order << q.value(0).toString();
    // The three older rows are numbered in the order they were written, and a row inserted without
    // XH takes the next number, 4.
    EXPECT_EQ(order, QStringList({"B", "C", "A", "AA"}));
    // An explicitly given XH is kept as written.
    EXPECT_EQ(db().scalar("SELECT XH FROM BM_TX WHERE BM = 'Z'").toInt(), 7);
}

// "goods number" of a package's rows in their order.
static QStringList packageOrder(Database& db, const char* package)
{
    // Each row is rendered as "BM XH", sorted by XH and then by BM, so rows that share a number
    // still list in a fixed order, e.g. "A 1" before "B 1".
    QStringList out;
    for (QSqlQuery q = db.exec("SELECT BM, XH FROM BM_TX WHERE LB = ? ORDER BY XH, BM", {package}); q.next();)
        out << q.value(0).toString() + " " + q.value(1).toString();
    return out;
}

// A database whose packages took the same number twice (two workstations adding at once): they
// are numbered again in the order they showed, each package on its own; later rows follow.
TEST_P(MigrationTest, PackageRowsThatShareANumberAreNumberedAgainInTheOrderTheyShowed)
{
    migrate(db());
    // T1 holds B and A both numbered 1, then C numbered 2; T2 has no duplicates.
    for (const auto& [package, goods, number] : {std::tuple{"T1", "B", 1}, std::tuple{"T1", "A", 1},
                                                 std::tuple{"T1", "C", 2}, std::tuple{"T2", "Z", 5},
                                                 std::tuple{"T2", "Y", 6}})
        db().execute("INSERT INTO BM_TX (LB, BM, SL, XH) VALUES (?, ?, 1, ?)", {package, goods, number});
    db().execScript({GetParam() == Backend::PostgreSQL ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = 13")
                                                       : QStringLiteral("PRAGMA user_version = 13")});
    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    // The T1 rows are renumbered from 1 in packageOrder's order: A 1 → 1, B 1 → 2, C 2 → 3.
    EXPECT_EQ(packageOrder(db(), "T1"), QStringList({"A 1", "B 2", "C 3"}));
    // T2 had no shared number, so it keeps 5 and 6 instead of being renumbered from 1.
    EXPECT_EQ(packageOrder(db(), "T2"), QStringList({"Z 5", "Y 6"}));
    // Lower-case 't1' joins package T1 and takes 4, one past its highest number; package codes are
    // therefore compared without case both when numbering and in packageOrder's query.
    db().execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('t1', 'D', 1)");
    db().execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('T3', 'X', 1)");
    EXPECT_EQ(packageOrder(db(), "T1"), QStringList({"A 1", "B 2", "C 3", "D 4"}));
    // A new package starts counting at 1.
    EXPECT_EQ(packageOrder(db(), "T3"), QStringList({"X 1"}));
}

// The commission rate on the amount keeps four decimals (a per cent with two): an older database
// whose column kept three is widened and keeps its rates.
TEST_P(MigrationTest, AnOlderDatabaseKeepsFourDecimalsOfTheCommissionRate)
{
    migrate(db());
    db().execute("INSERT INTO BM_SP (BM, MC, TJE) VALUES ('G1', 'a', 0.05)");
    // Only PostgreSQL gets its column narrowed back to three decimals; SQLite only has its version
    // rewound.
    const bool pg = GetParam() == Backend::PostgreSQL;
    // As a database of version 14 had it: NUMERIC(18,3).
    if (pg)
        db().execScript({"ALTER TABLE BM_SP ALTER COLUMN TJE TYPE NUMERIC(18,3)",
                         "UPDATE SCHEMA_VERSION SET version = 14"});
    else
        db().execScript({"PRAGMA user_version = 14"});
    db().execute("UPDATE BM_SP SET TJE = 0.0525 WHERE BM = 'G1'");
    if (pg) {
        // With three decimals, 0.0525 is stored as 0.053, which confirms the narrowed column
        // before the step runs.
        EXPECT_EQ(value("BM_SP", "TJE", "BM = ?", {"G1"}).value<Decimal>(), Decimal::fromString(u"0.053"));
    }
    // Restores a value that fits three decimals, so the widening step has a known value to keep.
    db().execute("UPDATE BM_SP SET TJE = 0.05 WHERE BM = 'G1'");

    migrate(db());
    EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    EXPECT_EQ(value("BM_SP", "TJE", "BM = ?", {"G1"}).value<Decimal>(), Decimal::fromString(u"0.05"));
    db().execute("UPDATE BM_SP SET TJE = ? WHERE BM = 'G1'", {Decimal::fromString(u"0.0525").toVariant()});
    // After widening, 0.0525 is stored exactly.
    EXPECT_EQ(value("BM_SP", "TJE", "BM = ?", {"G1"}).value<Decimal>(), Decimal::fromString(u"0.0525"));
    const QString declared =
        pg ? db().scalar("SELECT numeric_scale FROM information_schema.columns WHERE table_schema = current_schema() "
                         "AND table_name = 'bm_sp' "
                         "AND column_name = 'tje'").toString()
           : db().scalar("SELECT type FROM pragma_table_info('BM_SP') WHERE name = 'TJE'").toString();
    // PostgreSQL reports the scale, while SQLite reports the declared type text, so each backend
    // has its own expected value.
    EXPECT_EQ(declared, pg ? QStringLiteral("4") : QStringLiteral("NUMERIC(18,4)"));
}

// Every step that rebuilds or alters a table keeps what the shop (or the point-of-sale program
// sharing the database) added to it: a column with its values, a unique index, a view and a
// view over it, and a trigger, all still working afterwards.
TEST_P(MigrationTest, RebuiltTablesKeepTheShopsOwnColumnIndexViewsAndTrigger)
{
    // fromVersion names the step that changes each table; the passes below rewind to versions 4, 9
    // and 14 in turn.
    const bool pg = GetParam() == Backend::PostgreSQL;
    const struct {
        const char* table;
        const char* key;     // a column naming each row
        int fromVersion;     // the step after it changes the table
        const char* insert;  // a row of the table, its key bound
    } cases[] = {
        {"BM_KH", "BM", 4, "INSERT INTO BM_KH (BM, MC) VALUES (?, 'm')"},
        {"BM_GHS", "BM", 4, "INSERT INTO BM_GHS (BM, MC) VALUES (?, 'g')"},
        {"SKD_MX", "DJ_ID", 9, "INSERT INTO SKD_MX (ID, DJLX, DJ_ID) VALUES ('K1', 'x', ?)"},
        {"FKD_MX", "DJ_ID", 9, "INSERT INTO FKD_MX (ID, DJLX, DJ_ID) VALUES ('F1', 'x', ?)"},
        {"BM_SP", "BM", 14, "INSERT INTO BM_SP (BM, MC) VALUES (?, 'g')"},
    };
    migrate(db());
    db().execScript({"CREATE TABLE OWN_LOG (T VARCHAR(20), V VARCHAR(20))"});
    if (pg)
        db().execScript({"ALTER TABLE BM_SP ALTER COLUMN TJE TYPE NUMERIC(18,3)",
                         "CREATE FUNCTION OWN_LOG_ROW() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "INSERT INTO OWN_LOG VALUES (upper(TG_TABLE_NAME), NEW.ZDY1); RETURN NEW; END $$"});
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.table);
        // Three rows per table, with the key bound to R1, R2 and R3.
        for (const char* row : {"R1", "R2", "R3"})
            db().execute(QString::fromLatin1(c.insert), {row});
        // Adds the shop's own objects to each table: a column ZDY1 set to 'own-' followed by the
        // key, a unique index on it, a view, a view over that view, and an update trigger that
        // writes to OWN_LOG.
        db().execScript({QStringLiteral("ALTER TABLE %1 ADD COLUMN ZDY1 VARCHAR(20)").arg(t),
                         QStringLiteral("UPDATE %1 SET ZDY1 = 'own-' || %2").arg(t, QLatin1String(c.key)),
                         QStringLiteral("CREATE UNIQUE INDEX IX_OWN_%1 ON %1 (ZDY1)").arg(t),
                         QStringLiteral("CREATE VIEW V_OWN_%1 AS SELECT * FROM %1").arg(t),
                         QStringLiteral("CREATE VIEW V_OWN2_%1 AS SELECT ZDY1 FROM V_OWN_%1").arg(t),
                         pg ? QStringLiteral("CREATE TRIGGER TR_OWN_%1 AFTER UPDATE ON %1 FOR EACH ROW "
                                             "EXECUTE FUNCTION OWN_LOG_ROW()").arg(t)
                            : QStringLiteral("CREATE TRIGGER TR_OWN_%1 AFTER UPDATE ON %1 BEGIN "
                                             "INSERT INTO OWN_LOG VALUES ('%1', NEW.ZDY1); END").arg(t)});
    }
    // Each pass rewinds the version and migrates. Rewinding to 4 reruns every later step as well,
    // so the steps for 9 and 14 run more than once and must cope with tables they have already
    // rebuilt.
    for (int from : {4, 9, 14}) {
        SCOPED_TRACE(from);
        db().execScript({pg ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = %1").arg(from)
                            : QStringLiteral("PRAGMA user_version = %1").arg(from)});
        // ASSERT stops the test at the first failing pass, so later passes do not run on a
        // half-migrated database.
        ASSERT_NO_THROW(migrate(db()));
        EXPECT_EQ(currentSchemaVersion(db()), latestSchemaVersion());
    }
    for (const auto& c : cases) {
        const QString t = QString::fromLatin1(c.table);
        SCOPED_TRACE(c.table);
        QStringList rows;
        // LIKE 'R_' matches only R1 to R3, which leaves out seeded rows such as supplier '001'.
        for (QSqlQuery q = db().exec(QStringLiteral("SELECT %1, ZDY1 FROM %2 WHERE %1 LIKE 'R_' ORDER BY 1")
                                         .arg(QLatin1String(c.key), t));
             q.next();)
            rows << q.value(0).toString() + "=" + q.value(1).toString();
        EXPECT_EQ(rows, QStringList({"R1=own-R1", "R2=own-R2", "R3=own-R3"}));
        // The view built over the other view still resolves after the table under it was rebuilt.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM V_OWN2_%1 WHERE ZDY1 LIKE 'own-R%'").arg(t)).toInt(), 3);
        // The index still refuses a second row with one value.
        EXPECT_THROW(db().execute(QStringLiteral("UPDATE %1 SET ZDY1 = 'own-R2' WHERE %2 = 'R1'").arg(t, QLatin1String(c.key))),
                     DbError);
        db().execute(QStringLiteral("UPDATE %1 SET ZDY1 = 'new' WHERE %2 = 'R1'").arg(t, QLatin1String(c.key)));
        // Exactly one log row, so the trigger exists once after the rebuilds.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM OWN_LOG WHERE T = ? AND V = 'new'", {t}).toInt(), 1);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM V_OWN_%1 WHERE ZDY1 = 'new'").arg(t)).toInt(), 1);
    }
    // The steps still did their own work.
    const QString declared =
        pg ? db().scalar("SELECT numeric_scale FROM information_schema.columns WHERE table_schema = current_schema() "
                         "AND table_name = 'bm_sp' AND column_name = 'tje'").toString()
           : db().scalar("SELECT type FROM pragma_table_info('BM_SP') WHERE name = 'TJE'").toString();
    EXPECT_EQ(declared, pg ? QStringLiteral("4") : QStringLiteral("NUMERIC(18,4)"));
    // The step for version 9 still took effect: (ID, DJLX, DJ_ID) = ('K1', 'x', 'R2') already
    // exists.
    EXPECT_THROW(db().execute("INSERT INTO SKD_MX (ID, DJLX, DJ_ID) VALUES ('K1', 'x', 'R2')"), DbError);
    db().execute("INSERT INTO BM_GHS (BM, MC) VALUES ('G9', 'g')");
    // The supplier rebuild still gives new rows a zero total.
    EXPECT_EQ(value("BM_GHS", "ZHQK", "BM = ?", {"G9"}).value<Decimal>(), Decimal(0));
}

// Two workstations add goods to one package at the same moment: each row takes a number of its
// own, in the order the rows were written.
TEST_P(MigrationTest, TwoWorkstationsAddingToOnePackageNeverShareANumber)
{
    // Only PostgreSQL lets the second writer run while the first transaction is open.
    if (GetParam() != Backend::PostgreSQL)
        GTEST_SKIP() << "SQLite writes one transaction at a time";
    migrate(db());
    db().execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('T1', 'A', 1)");
    auto first = env.connectAgain();
    Transaction tx(*first);
    first->execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('T1', 'C', 1)");
    // The second workstation writes to the same package under the lower-case code 't1' on its own
    // connection while the first transaction still holds C uncommitted.
    test::OtherWorkstation second(env, [](Database& c) { c.execute("INSERT INTO BM_TX (LB, BM, SL) VALUES ('t1', 'B', 1)"); });
    // settle(db()) must return true while the first transaction is still open.
    EXPECT_TRUE(second.settle(db()));
    tx.commit();
    EXPECT_EQ(second.finish(), QString());
    // C, written first inside the open transaction, keeps 2, and B gets 3, so the two rows never
    // share a number.
    EXPECT_EQ(packageOrder(db(), "T1"), QStringList({"A 1", "C 2", "B 3"}));
}

// The name generator puts the backend's name in each test name instead of a numeric index.
INSTANTIATE_TEST_SUITE_P(Backends, MigrationTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return std::string(test::backendName(info.param)); });
