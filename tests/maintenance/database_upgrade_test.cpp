// The upgrade routine of the window and the login, on both databases.

#include "maintenance/database_upgrade.h"
#include "db/schema.h"
#include "session/login_service.h"
#include "support/backend_fixture.h"
#include "support/recording_ui.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>

namespace lanxu::test {
namespace {

using maintenance::UpgradeRun;

class DatabaseUpgradeTest : public BackendTest {
protected:
    // Runs the upgrade with an empty second argument and the fixture's own backup folder, so
    // backups() sees every copy that any run in the test makes.
    UpgradeRun upgrade() { return maintenance::upgradeDatabase(db(), {}, backupFolder()); }
    QString backupFolder() const { return folder.file(QStringLiteral("backup")); }
    // Lists files only; a folder that was never created yields an empty list, which is what the
    // up-to-date checks rely on.
    QStringList backups() const { return QDir(backupFolder()).entryList(QDir::Files); }

    // As a database of an older program: the version set back.
    void setVersion(int version)
    {
        db().execScript({GetParam() == Backend::PostgreSQL
                             ? QStringLiteral("UPDATE SCHEMA_VERSION SET version = %1").arg(version)
                             : QStringLiteral("PRAGMA user_version = %1").arg(version)});
    }
    // The repair tests expect exactly one GG_DJ row per print-format code, however many runs have
    // gone before.
    int formats(const QString& code)
    {
        return db().scalar("SELECT COUNT(*) FROM GG_DJ WHERE DM = ?", {code}).toInt();
    }
    // Table, column and where are pasted into the SQL text, so they must be fixed strings from the
    // test. The raw value is then converted through the schema's column definition, so decimals
    // compare as Decimal on both backends. The findColumn result is dereferenced unchecked, so the
    // column must be in the schema.
    QVariant value(const char* table, const char* column, const QString& where, const QVariantList& params)
    {
        const QVariant raw = db().scalar(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(QLatin1String(column), QLatin1String(table), where), params);
        return db::fromDatabase(*db::findColumn(QString::fromLatin1(table), QString::fromLatin1(column)), raw);
    }
    // Counts the indexes named IX_<table>_SH_RQ_ID. PostgreSQL stores unquoted names in lower
    // case, hence its lower-case pattern. In LIKE, each '_' matches any single character.
    int approvedByDateIndexes()
    {
        return GetParam() == Backend::PostgreSQL
                   ? db().scalar("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE 'ix_%_sh_rq_id'").toInt()
                   : db().scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%_SH_RQ_ID'")
                         .toInt();
    }

    // Each test gets its own temporary program folder, so backups written by one test never show
    // up in another.
    TempProgramFolder folder;
};

// Two runs on a current database: the second shows that the repairs add nothing twice. Each run
// must finish every step, and neither writes a backup, because nothing needs upgrading.
TEST_P(DatabaseUpgradeTest, UpToDateRunsCopyNothingAndAddEachFormatOnce)
{
    for (int run = 0; run < 2; ++run) {
        const UpgradeRun result = upgrade();
        EXPECT_TRUE(result.ok()) << result.failure.toStdString();
        // An empty backupFile means the run made no copy.
        EXPECT_TRUE(result.backupFile.isEmpty());
        for (const auto& step : result.steps)
            EXPECT_TRUE(step.done) << step.text.toStdString();
    }
    EXPECT_TRUE(backups().isEmpty());
    EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());
    // Every format the repairs restore must appear once, not duplicated by the second run.
    for (const QString& code : maintenance::repairedPrintFormats())
        EXPECT_EQ(formats(code), 1) << code.toStdString();
}

// Sets up one case per repair: a deleted format row, a format row whose DZ the user changed,
// detail rows with ZK and ZQDJ unset, and a member row with a null JSRJF.
TEST_P(DatabaseUpgradeTest, RepairsAddMissingFormatsKeepChangedOnesAndFillEmptyValues)
{
    db().execute("DELETE FROM GG_DJ WHERE DM = 'TXM'");
    db().execute("UPDATE GG_DJ SET DZ = 'mine.frf' WHERE DM = 'TXMBQ'");
    // For DJXH 1 ZK and ZQDJ are left unset; the run is expected to fill ZK with 1 and ZQDJ with
    // the row's DJ, 12.5.
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SL, DJ) VALUES ('R1', 1, 'G1', ?, ?)", {dec("2"), dec("12.5")});
    // DJXH 2 sets both values, 0.8 and 10, which must come through the run unchanged.
    db().execute("INSERT INTO RKD_MX (ID, DJXH, SPBM, SL, DJ, ZK, ZQDJ) VALUES ('R1', 2, 'G1', 1, ?, ?, ?)",
                 {dec("8"), dec("0.8"), dec("10")});
    db().execute("UPDATE BM_KH SET JSRJF = NULL WHERE BM = '999'");

    const UpgradeRun result = upgrade();
    ASSERT_TRUE(result.ok()) << result.failure.toStdString();

    EXPECT_EQ(value("GG_DJ", "MC", "DM = ?", {"TXM"}).toString(), QStringLiteral("条形码打印格式"));
    // A DZ the user changed is kept, not reset to the default.
    EXPECT_EQ(value("GG_DJ", "DZ", "DM = ?", {"TXMBQ"}).toString(), "mine.frf");
    EXPECT_EQ(value("GG_DJ", "DZ", "DM = ?", {"BB_LSZ"}).toString(), QStringLiteral("流水账打印格式1.frf"));
    EXPECT_EQ(value("RKD_MX", "ZK", "DJXH = 1", {}).value<Decimal>(), Decimal(1));
    EXPECT_EQ(value("RKD_MX", "ZQDJ", "DJXH = 1", {}).value<Decimal>(), Decimal::fromString(u"12.5"));
    // Values present stay.
    EXPECT_EQ(value("RKD_MX", "ZK", "DJXH = 2", {}).value<Decimal>(), Decimal::fromString(u"0.8"));
    EXPECT_EQ(value("RKD_MX", "ZQDJ", "DJXH = 2", {}).value<Decimal>(), Decimal(10));
    // The null JSRJF is filled with 0.
    EXPECT_EQ(value("BM_KH", "JSRJF", "BM = ?", {"999"}).value<Decimal>(), Decimal(0));
}

TEST_P(DatabaseUpgradeTest, AFailedStepLeavesTheLastCompleteVersionAndTheCopy)
{
    // A database of version 2 whose next step fails after its first statement: the index of
    // RKD_ZB is made, then THD_ZB is missing.
    const QStringList indexed = db::approvedByDateTables();
    // The failure depends on THD_ZB being second in the list, so that step 3 creates the first
    // table's index before it hits the missing table.
    ASSERT_EQ(indexed.value(1), "THD_ZB");
    // Dropping every such index and THD_ZB, then setting version 2, recreates the database as it
    // stood before the step to version 3.
    for (const QString& table : indexed)
        db().execScript({QStringLiteral("DROP INDEX IX_%1_SH_RQ_ID").arg(table)});
    db().execScript({"DROP TABLE THD_ZB"});
    setVersion(2);
    // The extra BM_CK row is expected to be the second one in the copy, which shows the copy holds
    // the data as it was just before the run.
    db().execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b')");

    // runUpgradeCommand reports to the recording ui and returns an optional run, which must be
    // present here.
    std::optional<UpgradeRun> result = maintenance::runUpgradeCommand(db());
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->ok());
    EXPECT_TRUE(result->failure.startsWith(QStringLiteral("升级数据库到版本 3："))) << result->failure.toStdString();
    EXPECT_FALSE(result->steps.back().done);
    // The version stays at 2 and the index the step had already created is gone, so the failed
    // step is rolled back as a whole.
    EXPECT_EQ(db::currentSchemaVersion(db()), 2);
    EXPECT_EQ(approvedByDateIndexes(), 0);
    // Exactly one message is shown: the failure text with its fixed prefix.
    ASSERT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(ui.texts()[0], QStringLiteral("帐套升级失败！原因：") + result->failure);

    // Only the SQLite backend gets a file copy; on PostgreSQL backupFile stays empty.
    if (GetParam() == Backend::SQLite) {
        // The copy of the file as it was before the run.
        ASSERT_FALSE(result->backupFile.isEmpty());
        auto copy = db::Database::openSqlite(result->backupFile);
        EXPECT_EQ(db::currentSchemaVersion(*copy), 2);
        EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);
    } else {
        EXPECT_TRUE(result->backupFile.isEmpty());
    }

    // Mended, the next run goes through and says so.
    db::TableDef thd = *db::findTable(u"THD_ZB");
    thd.indexes.clear();
    db().execScript(db::createStatements(thd, db().dialect()));
    // Clears the recorded messages, so the next check sees only those of the second run.
    ui.clear();
    result = maintenance::runUpgradeCommand(db());
    EXPECT_TRUE(result->ok()) << result->failure.toStdString();
    EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("帐套升级成功！")});
}

// A version above the latest is refused by the upgrade, the login and migrate alike. Nothing
// changes: the version stays, the deleted format is not restored and no backup is written.
TEST_P(DatabaseUpgradeTest, ANewerDatabaseIsRefusedByTheUpgradeAndTheLogin)
{
    const int newer = db::latestSchemaVersion() + 1;
    setVersion(newer);
    db().execute("DELETE FROM GG_DJ WHERE DM = 'TXM'");

    const UpgradeRun result = upgrade();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.failure.contains(db::newerDatabaseText(newer))) << result.failure.toStdString();
    EXPECT_THROW(maintenance::upgradeAtLogin(db(), {}), db::DbError);
    EXPECT_THROW(db::migrate(db()), db::DbError);
    EXPECT_EQ(db::currentSchemaVersion(db()), newer);
    EXPECT_EQ(formats("TXM"), 0);
    EXPECT_TRUE(backups().isEmpty());
}

// A shop whose goods carry a column, an index, a view and a trigger of its own (the point-of-sale
// program shares the database): the login's upgrade from version 14, which widens the commission
// rate, goes through and leaves all four working.
TEST_P(DatabaseUpgradeTest, TheLoginUpgradeKeepsTheShopsOwnColumnIndexViewAndTriggerOnTheGoods)
{
    // On PostgreSQL TJE is first set to NUMERIC(18,3), so the step from 14 has a narrower type to
    // widen. The later value 0.0525 needs four decimals and shows whether the widening happened.
    const bool pg = GetParam() == Backend::PostgreSQL;
    if (pg)
        db().execScript({"ALTER TABLE BM_SP ALTER COLUMN TJE TYPE NUMERIC(18,3)"});
    setVersion(14);
    for (int i = 1; i <= 50; ++i)
        db().execute("INSERT INTO BM_SP (BM, MC, TJE) VALUES (?, 'g', ?)", {QStringLiteral("G%1").arg(i, 2, 10, QChar('0')), dec("0.05")});
    // The shop's own objects. The ZDY1 values are unique ('Z' || BM), so the unique index can be
    // built on them.
    db().execScript({"ALTER TABLE BM_SP ADD COLUMN ZDY1 VARCHAR(20)",
                     "UPDATE BM_SP SET ZDY1 = 'Z' || BM",
                     "CREATE UNIQUE INDEX IX_OWN_SP_ZDY1 ON BM_SP (ZDY1)",
                     "CREATE VIEW V_OWN_SP AS SELECT BM, ZDY1, TJE FROM BM_SP",
                     "CREATE TABLE OWN_LOG (BM VARCHAR(20), TJE NUMERIC(18,4))",
                     // A column whose default and check hold what a definition may hold.
                     "ALTER TABLE BM_SP ADD COLUMN \"ZDY 2\" VARCHAR(10) DEFAULT 'a,(b' CHECK (\"ZDY 2\" <> 'x')"});
    // The trigger names the column the upgrade changes.
    if (pg)
        db().execScript({"CREATE FUNCTION OWN_LOG_TJE() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                         "INSERT INTO OWN_LOG VALUES (NEW.BM, NEW.TJE); RETURN NEW; END $$",
                         "CREATE TRIGGER TR_OWN_SP AFTER UPDATE OF TJE ON BM_SP FOR EACH ROW EXECUTE FUNCTION OWN_LOG_TJE()",
                         "GRANT SELECT ON V_OWN_SP TO PUBLIC", "COMMENT ON VIEW V_OWN_SP IS 'own goods'",
                         "CREATE MATERIALIZED VIEW MV_OWN_SP AS SELECT BM, TJE FROM BM_SP",
                         "CREATE UNIQUE INDEX IX_MV_OWN_SP ON MV_OWN_SP (BM)"});
    else
        db().execScript({"CREATE TRIGGER TR_OWN_SP AFTER UPDATE OF TJE ON BM_SP BEGIN "
                         "INSERT INTO OWN_LOG VALUES (NEW.BM, NEW.TJE); END",
                         // Rows of another table that refer to the goods, with the keys enforced.
                         "CREATE TABLE OWN_CHILD (SPBM TEXT REFERENCES BM_SP (BM) ON DELETE CASCADE)",
                         "INSERT INTO OWN_CHILD VALUES ('G01')", "PRAGMA foreign_keys = ON"});

    // Both the run and the four shop objects must survive the login's upgrade from 14 to the
    // latest version.
    ASSERT_NO_THROW(maintenance::upgradeAtLogin(db(), {}));
    EXPECT_EQ(db::currentSchemaVersion(db()), db::latestSchemaVersion());

    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM BM_SP WHERE ZDY1 = 'Z' || BM").toInt(), 50);
    // Giving G01 the ZDY1 value of G02 must fail, which shows the unique index still exists.
    EXPECT_THROW(db().execute("UPDATE BM_SP SET ZDY1 = 'ZG02' WHERE BM = 'G01'"), db::DbError);
    // The four-decimal update fires the trigger. The log row and the view must both read 0.0525,
    // so neither one lost precision or stopped working.
    db().execute("UPDATE BM_SP SET TJE = ? WHERE BM = 'G07'", {dec("0.0525")});
    EXPECT_EQ(db::fromDatabase(*db::findColumn(u"BM_SP", u"TJE"), db().scalar("SELECT TJE FROM OWN_LOG WHERE BM = 'G07'"))
                  .value<Decimal>(),
              d("0.0525"));
    EXPECT_EQ(db::fromDatabase(*db::findColumn(u"BM_SP", u"TJE"), db().scalar("SELECT TJE FROM V_OWN_SP WHERE ZDY1 = 'ZG07'"))
                  .value<Decimal>(),
              d("0.0525"));
    EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM V_OWN_SP").toInt(), 50);
    // The new row leaves "ZDY 2" unset, so it takes the default 'a,(b'. Its comma and parenthesis
    // must survive any rewriting of the column definition, and the check that rejects 'x' must
    // survive as well.
    db().execute("INSERT INTO BM_SP (BM, MC) VALUES ('N1', 'n')");
    EXPECT_EQ(db().scalar("SELECT \"ZDY 2\" FROM BM_SP WHERE BM = 'N1'").toString(), "a,(b");
    EXPECT_THROW(db().execute("UPDATE BM_SP SET \"ZDY 2\" = 'x' WHERE BM = 'N1'"), db::DbError);
    if (pg) {
        // PostgreSQL must also keep the grant, the comment, and the materialized view with its
        // index.
        EXPECT_TRUE(db().scalar("SELECT has_table_privilege('public', 'v_own_sp', 'SELECT')").toBool());
        EXPECT_EQ(db().scalar("SELECT obj_description('v_own_sp'::regclass, 'pg_class')").toString(), "own goods");
        db().execScript({"REFRESH MATERIALIZED VIEW MV_OWN_SP"});
        EXPECT_EQ(db().scalar("SELECT TJE FROM MV_OWN_SP WHERE BM = 'G07'").toString(), "0.0525");
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_mv_own_sp'").toInt(), 1);
    } else {
        // In SQLite the cascading child row is still there and foreign keys are still on after the
        // upgrade.
        EXPECT_EQ(db().scalar("SELECT COUNT(*) FROM OWN_CHILD WHERE SPBM = 'G01'").toInt(), 1);
        EXPECT_EQ(db().scalar("PRAGMA foreign_keys").toInt(), 1);
    }
}

// The login of a file database: the installed routine copies an older file and upgrades it, and
// refuses a newer one.
TEST(DatabaseUpgradeLoginTest, TheLoginUpgradesThroughTheRoutine)
{
    RecordingUi ui;
    TempProgramFolder folder;
    const QString file = folder.file("data/data.db");
    {
        // The scope closes this connection before the login opens the same file.
        auto db = db::Database::openSqlite(file);
        db::migrate(*db);
        db->execScript({"PRAGMA user_version = 2"});
    }
    // Installs the login's upgrade routine for the object's lifetime and clears it in the
    // destructor, so the routine is removed even when an assertion ends the test early.
    struct Installed {
        Installed() { login::setUpgradeRoutine(&maintenance::upgradeAtLogin); }
        ~Installed() { login::setUpgradeRoutine({}); }
    };
    auto installed = std::make_unique<Installed>();
    auto opened = login::openLocalDatabase(file, false);
    EXPECT_EQ(db::currentSchemaVersion(*opened), db::latestSchemaVersion());
    const QStringList copies = QDir(folder.file("backup")).entryList(QDir::Files);
    // The single copy is named from the old version, 2, and the ui's fixed clock.
    EXPECT_EQ(copies, QStringList{maintenance::upgradeBackupName(2, ui.fixedNow)});

    // Up to date, the routine only reads: a file that cannot be written still opens.
    opened.reset();
    {
        // A current database needs no writes, so the upgrade also succeeds on a read-only
        // connection.
        auto readOnly = db::Database::openSqliteReadOnly(file);
        const maintenance::UpgradeRun run = maintenance::upgradeDatabase(*readOnly, {}, folder.file("backup"));
        EXPECT_TRUE(run.ok()) << run.failure.toStdString();
    }
    opened = login::openLocalDatabase(file, false);
    // Sets the version one above the latest, so the next login must refuse the file.
    opened->execScript({QStringLiteral("PRAGMA user_version = %1").arg(db::latestSchemaVersion() + 1)});
    opened.reset();
    EXPECT_THROW(login::openLocalDatabase(file, false), db::DbError);
    installed.reset();
    // The newer file is refused even after the routine is removed, so the login refuses it without
    // the routine.
    EXPECT_THROW(login::openLocalDatabase(file, false), db::DbError);
}

LANXU_BACKENDS(DatabaseUpgradeTest);

// Damage that the login's upgrade step finds: the login is refused with what to do before any
// login (the sound copy beside the file, or a backup, put in place by hand), not with the restore
// command that only a login reaches.
TEST(LoginUpgradeTest, DamageFoundByTheUpgradeStepSaysHowToPutACopyInPlace)
{
    RecordingUi ui;
    TempProgramFolder folder;
    const QString file = folder.file("data/data.db");
    const QString pristine = folder.file("pristine.db");
    // Byte offset in the file of the root page of BM_KH, which the next block computes.
    qint64 members = 0;
    {
        auto db = db::Database::openSqlite(file);
        db::migrate(*db);
        db->exec("VACUUM INTO ?", {pristine});
    }
    {
        // The members' table, which the repairs of the upgrade step read.
        auto db = db::Database::openSqliteReadOnly(pristine);
        // SQLite numbers pages from 1, so a page starts at (rootpage - 1) * page_size; for
        // example, root page 5 with 4096-byte pages starts at byte 16384.
        members = (db->scalar("SELECT rootpage FROM sqlite_master WHERE name = 'BM_KH'").toLongLong() - 1) *
                  db->scalar("PRAGMA page_size").toLongLong();
    }
    struct Installed {
        Installed() { login::setUpgradeRoutine(&maintenance::upgradeAtLogin); }
        ~Installed() { login::setUpgradeRoutine({}); }
    } installed;
    const struct {
        const char* name;
        const char* copy;  // a sound copy beside the database; nullptr: none
        QString whatToDo;
    } cases[] = {
        {"a sound copy beside it", "data.db.restore.1",
         QStringLiteral("“data.db.restore.1”是完好的数据库副本（上次“压缩修复”或“账套恢复”中断时留下的），可能比备份文件更新："
                        "可以退出程序，把损坏的“data.db”移到别处，再把“data.db.restore.1”复制为“data.db”后启动程序。")},
        {"no copy beside it", nullptr,
         QStringLiteral("请退出程序，把损坏的“data.db”移到别处，再把最近的备份文件（例如 backup 文件夹中的 .bak 文件）"
                        "复制到文件夹“%1”中并改名为“data.db”，然后启动程序。")
             .arg(folder.file("data"))},
    };
    // Each case starts from a fresh copy of the pristine file. Only the first case also places a
    // sound copy beside it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the data folder, so a copy left by the previous case cannot change this case's
        // advice.
        for (const QString& f : QDir(folder.file("data")).entryList(QDir::Files))
            ASSERT_TRUE(QFile::remove(folder.file("data/" + f)));
        ASSERT_TRUE(QFile::copy(pristine, file));
        if (c.copy) {
            ASSERT_TRUE(QFile::copy(pristine, folder.file(QStringLiteral("data/") + QLatin1String(c.copy))));
        }
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.seek(members));
            // Overwrites 4096 bytes at the BM_KH root page with 0xEE, damaging the table that the
            // repairs read.
            f.write(QByteArray(4096, '\xEE'));
        }
        try {
            // Opening must throw; reaching the next line means the damaged file was accepted.
            login::openLocalDatabase(file, false);
            ADD_FAILURE() << "logged in to a damaged database";
        } catch (const db::DbError& e) {
            // The message must have at least three lines. The first names the file, the second
            // ends with the case's advice, and no line points to the restore command.
            const QStringList lines = e.message().split('\n');
            ASSERT_GE(lines.size(), 3) << e.message().toStdString();
            EXPECT_EQ(lines[0].toStdString(), QStringLiteral("数据库文件“%1”已损坏，无法登录。").arg(file).toStdString());
            EXPECT_TRUE(lines[1].endsWith(c.whatToDo)) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QStringLiteral("请用备份恢复"))) << e.message().toStdString();
        }
    }
}



}  // namespace
}  // namespace lanxu::test
