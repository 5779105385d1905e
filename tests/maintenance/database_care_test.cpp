// Backups of the database file at exit and on command.

#include "maintenance/database_care.h"
#include "db/database_file.h"
#include "base/program_folder.h"
#include "maintenance/data_initialisation.h"
#include "session/login_service.h"
#include "support/full_disk.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "db/migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <functional>
#include <iostream>
#include <memory>
#include <gtest/gtest.h>
#include <unistd.h>

namespace lanxu::test {
namespace {

using maintenance::DatabaseCare;

class DatabaseCareTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = db::Database::openSqlite(folder.file("data/data.db"));
        db::migrate(*db);
        db->execute("DELETE FROM BM_GSXX");
        db->execute("INSERT INTO BM_GSXX (GSMC) VALUES ('x')");
    }
    int warehousesIn(const QString& file)
    {
        auto copy = db::Database::openSqlite(file);
        return copy->scalar("SELECT COUNT(*) FROM BM_CK").toInt();
    }
    QString weekdayCopy() const { return folder.file("backup/") + maintenance::weekdayBackupName(ui.fixedToday); }

    RecordingUi ui;
    TempProgramFolder folder;
    std::unique_ptr<db::Database> db;
    LoginState login;
};

TEST_F(DatabaseCareTest, ExitAnswers)
{
    ASSERT_TRUE(QDir().mkpath(folder.file("backup")));
    const QString dated = folder.file("backup/") + maintenance::datedBackupName(ui.fixedToday);
    EXPECT_EQ(maintenance::weekdayBackupName(QDate(2024, 3, 15)), QStringLiteral("星期五.bak"));
    EXPECT_EQ(maintenance::weekdayBackupName(QDate(2024, 3, 17)), QStringLiteral("星期日.bak"));
    EXPECT_EQ(maintenance::datedBackupName(QDate(2024, 3, 15)), "20240315.bak");

    // No: only the weekday copy.
    ui.answers = {Answer::No};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_TRUE(QFile::exists(weekdayCopy()));
    EXPECT_FALSE(QFile::exists(dated));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")});

    // Cancel: stays open, the weekday copy is made again (now with two warehouses).
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b')");
    ui.answers = {Answer::Cancel};
    EXPECT_FALSE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(warehousesIn(weekdayCopy()), 2);

    // Yes with BF missing: the message, then the dated copy under the program folder's backup.
    ui.clear();
    ui.answers = {Answer::Yes};
    db->execute("UPDATE BM_GSXX SET BF = ?", {folder.file("nowhere")});
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().value(1), QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""));
    EXPECT_EQ(warehousesIn(dated), 2);

    // Yes with BF an existing folder: the dated copy goes there.
    ASSERT_TRUE(QDir().mkpath(folder.file("bf")));
    db->execute("UPDATE BM_GSXX SET BF = ?", {folder.file("bf") + "\\"});
    ui.clear();
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().size(), 1);
    EXPECT_EQ(warehousesIn(folder.file("bf/") + maintenance::datedBackupName(ui.fixedToday)), 2);
    EXPECT_EQ(warehousesIn(folder.file("bf/") + maintenance::weekdayBackupName(ui.fixedToday)), 2);
}

TEST_F(DatabaseCareTest, ExitInNetworkModeCopiesNothing)
{
    login.NetMode = "TSQL";
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(QDir().mkpath(folder.file("backup")));
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().value(1), maintenance::networkBackupText());
    EXPECT_TRUE(QDir(folder.file("backup")).entryList(QDir::Files).isEmpty());

}

// A fresh install has no "backup" folder: the exit copies create it. When it cannot be made or
// written, the failure says where the backup folder is chosen, and the program still ends.
TEST_F(DatabaseCareTest, TheDefaultBackupFolderIsMadeWhenMissing)
{
    ASSERT_FALSE(QFileInfo::exists(folder.file("backup")));
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().value(1), QStringLiteral("备份路径错，自动备份到软件安装目录下面\"backup\""));
    EXPECT_EQ(ui.texts().size(), 2) << ui.texts().join('|').toStdString();
    EXPECT_EQ(warehousesIn(folder.file("backup/") + maintenance::datedBackupName(ui.fixedToday)), 1);
    EXPECT_EQ(warehousesIn(weekdayCopy()), 1);

    // "No" on a fresh install still leaves the weekday copy.
    QDir(folder.file("backup")).removeRecursively();
    ui.clear();
    ui.answers = {Answer::No};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_TRUE(QFile::exists(weekdayCopy()));

    // A file where the folder belongs.
    QDir(folder.file("backup")).removeRecursively();
    QFile blocker(folder.file("backup"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ui.clear();
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    const QString failed = ui.texts().last();
    EXPECT_TRUE(failed.startsWith(QStringLiteral("备份失败！\n"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("“公司信息”")) && failed.contains(QStringLiteral("“备份位置”")))
        << failed.toStdString();
    EXPECT_TRUE(failed.contains(folder.file("backup"))) << failed.toStdString();
}

// A full disk at the exit copy is said as such, not as a folder to choose.
TEST_F(DatabaseCareTest, AFullDiskAtTheExitCopySaysTheDiskIsFull)
{
    ASSERT_TRUE(QDir().mkpath(folder.file("bf")));
    db->execute("UPDATE BM_GSXX SET BF = ?", {folder.file("bf") + "/"});
    {
        FullDisk full(folder.file("bf"));
        db->reconnect();
        ui.answers = {Answer::Yes};
        EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    }
    db->reconnect();
    ASSERT_EQ(ui.texts().size(), 2) << ui.texts().join('|').toStdString();
    const QString failed = ui.texts()[1];
    EXPECT_TRUE(failed.startsWith(QStringLiteral("备份失败！\n"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(QStringLiteral("磁盘空间已满"))) << failed.toStdString();
    EXPECT_TRUE(failed.contains(folder.file("bf"))) << failed.toStdString();
    EXPECT_FALSE(failed.contains(QStringLiteral("选择一个可以写入的文件夹"))) << failed.toStdString();
    EXPECT_FALSE(QFile::exists(folder.file("bf/") + maintenance::datedBackupName(ui.fixedToday)));
}

// The backup command onto a full disk says so and names the file, whether the database engine
// or the file system tells it; anything else still asks to try again. Its dialog opens in the
// backups' folder, made for it.
TEST_F(DatabaseCareTest, TheBackupCommandSaysWhatStoppedIt)
{
    ASSERT_FALSE(QFileInfo::exists(backupFolder()));
    ui.answers.clear();
    DatabaseCare(*db, login).backupCommand();  // cancelled
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, Shown::SaveFile);
    EXPECT_EQ(ui.shown[0].caption, backupFolder() + "/20240315");
    EXPECT_TRUE(QFileInfo(backupFolder()).isDir());

    const QString fullText = QStringLiteral("备份失败！\n磁盘空间已满，文件“%1”没有写入。请释放文件夹“%2”所在磁盘的空间，"
                                            "或选择另一个磁盘上的文件夹后再试。");
    const struct {
        const char* name;
        std::function<std::shared_ptr<void>()> disk;  // makes the folder "out" full while it lives
        QString expected;
    } cases[] = {
        {"the engine's full disk", [&] { return std::make_shared<FullDisk>(folder.file("out")); },
         fullText.arg(folder.file("out/x.bak"), folder.file("out"))},
        {"a full file system", [&]() -> std::shared_ptr<void> {
             auto full = std::make_shared<FullFolder>(folder.file("out"));
             return full->mounted() ? full : nullptr;
         },
         fullText.arg(folder.file("out/x.bak"), folder.file("out"))},
        {"a folder that is not there", [] { return std::make_shared<int>(0); }, QStringLiteral("备份失败，请重试！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.file("out")).removeRecursively();
        if (c.expected.startsWith(QStringLiteral("备份失败！"))) {
            ASSERT_TRUE(QDir().mkpath(folder.file("out")));
        }
        ui.clear();
        {
            const auto full = c.disk();
            if (!full) {
                std::cout << "[  SKIPPED ] " << c.name << ": no right to mount a file system\n";
                continue;
            }
            db->reconnect();
            ui.fileNames = {folder.file("out/x")};
            DatabaseCare(*db, login).backupCommand();
        }
        db->reconnect();
        EXPECT_EQ(ui.texts(), QStringList{c.expected});
        EXPECT_FALSE(QFile::exists(folder.file("out/x.bak")));
        EXPECT_FALSE(QFile::exists(folder.file("out/x.bak.part")));
    }
}

// In network mode the weekday copy of the local file goes to the company's backup folder as well.
// A file the system refuses carries the system's error, so that a full disk is told apart
// without reading the message.
TEST_F(DatabaseCareTest, ARefusedFileCarriesTheSystemsError)
{
    const QString file = folder.file("missing/copy.bak");
    try {
        db::createOwnerOnlyFile(file);
        FAIL() << "made a file in a missing folder";
    } catch (const db::FileError& e) {
        EXPECT_EQ(e.error(), ENOENT);
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QDir::toNativeSeparators(file))) << e.what();
    }
}

TEST_F(DatabaseCareTest, TheWeekdayCopyInNetworkModeGoesToTheCompanyFolder)
{
    LANXU_REQUIRE_SERVER();
    PgTestDatabase pg(*testServer());
    auto server = pg.connect();
    db::migrate(*server);
    ASSERT_TRUE(QDir().mkpath(folder.file("bf")));
    server->execute("DELETE FROM BM_GSXX");
    server->execute("INSERT INTO BM_GSXX (GSMC, BF) VALUES ('x', ?)", {folder.file("bf") + "\\"});
    login.NetMode = "TSQL";
    ui.answers = {Answer::No};
    EXPECT_TRUE(DatabaseCare(*server, login).exitQuery());
    ASSERT_TRUE(QFile::exists(folder.file("bf/") + maintenance::weekdayBackupName(ui.fixedToday)));
    EXPECT_EQ(warehousesIn(folder.file("bf/") + maintenance::weekdayBackupName(ui.fixedToday)), 1);
    EXPECT_FALSE(QFile::exists(weekdayCopy()));
}

TEST_F(DatabaseCareTest, ACopyTakenDuringOpenWritesHoldsExactlyTheCommittedRows)
{
    auto other = db::Database::openSqlite(folder.file("data/data.db"));
    {
        db::Transaction tx(*other);
        for (int i = 0; i < 1000; ++i)
            other->execute("INSERT INTO BM_SP (BM, MC) VALUES (?, 'g')", {QString::number(i)});
        tx.commit();
    }
    db::Transaction open(*other);
    other->execute("INSERT INTO BM_SP (BM, MC) VALUES ('uncommitted', 'g')");
    ui.fileNames = {folder.file("copy")};
    DatabaseCare(*db, login).backupCommand();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("备份成功！"));
    auto copy = db::Database::openSqlite(folder.file("copy.bak"));
    EXPECT_EQ(copy->scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 1000);
    EXPECT_EQ(copy->scalar("PRAGMA integrity_check").toString(), "ok");
    open.rollback();

    // A name typed with ".bak" keeps it as it is; a missing folder fails and says so.
    for (const char* typed : {"x.bak", "y.BAK", "z"}) {
        ui.fileNames = {folder.file(typed)};
        DatabaseCare(*db, login).backupCommand();
        EXPECT_EQ(ui.texts().last(), QStringLiteral("备份成功！"));
    }
    EXPECT_TRUE(QFile::exists(folder.file("x.bak")));
    EXPECT_TRUE(QFile::exists(folder.file("y.BAK")));
    EXPECT_TRUE(QFile::exists(folder.file("z.bak")));
    EXPECT_EQ(QDir(folder.path()).entryList({"*.bak.bak", "*.BAK.bak"}, QDir::Files), QStringList{});
    ui.fileNames = {folder.file("missing/x")};
    DatabaseCare(*db, login).backupCommand();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("备份失败，请重试！"));
    login.NetMode = "TSQL";
    ui.clear();
    DatabaseCare(*db, login).backupCommand();
    EXPECT_EQ(ui.texts(), QStringList{maintenance::networkBackupText()});
}


// Restore: the chosen file is checked before anything changes; the windows close before the swap.
TEST_F(DatabaseCareTest, RestoreChecksTheFileThenReplacesTheDatabase)
{
    const QString restoreFailed = QStringLiteral("恢复失败，请重试!");
    ui.fileNames = {folder.file("good")};
    DatabaseCare(*db, login).backupCommand();  // one warehouse in the backup
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b')");
    int closes = 0;
    auto windowsClose = [&] { ++closes; return true; };

    // Not a database, a foreign database and one of a newer program: refused, nothing closed.
    QFile text(folder.file("text.bak"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("这不是数据库\n");
    text.close();
    db::Database::openSqlite(folder.file("foreign.bak"))->execute("CREATE TABLE t (a)");
    {
        QFile::copy(folder.file("good.bak"), folder.file("newer.bak"));
        auto newer = db::Database::openSqlite(folder.file("newer.bak"));
        newer->execute(QStringLiteral("PRAGMA user_version = %1").arg(db::latestSchemaVersion() + 1));
    }
    {
        // A backup cut in half (a copy that stopped when the stick was pulled).
        ASSERT_TRUE(QFile::copy(folder.file("good.bak"), folder.file("cut.bak")));
        QFile cut(folder.file("cut.bak"));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
        // Another program's SQLite file that numbers its own versions.
        auto other = db::Database::openSqlite(folder.file("versioned.bak"));
        other->execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)");
        other->execute("PRAGMA user_version = 3");
    }
    {
        // Pages in the middle of a sound backup overwritten.
        ASSERT_TRUE(QFile::copy(folder.file("good.bak"), folder.file("damaged.bak")));
        QFile damaged(folder.file("damaged.bak"));
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        ASSERT_GT(damaged.size(), 4096 * 12);
        ASSERT_TRUE(damaged.seek(4096 * 4));
        damaged.write(QByteArray(4096 * 6, '\xEE'));
    }
    // Each refusal says why and what to do.
    struct Refusal {
        const char* name;
        QString why;
        QString whatToDo;
    };
    const Refusal refusals[] = {
        {"text.bak", QStringLiteral("不是本程序的数据库"), QStringLiteral("请选择")},
        {"foreign.bak", QStringLiteral("不是本程序的数据库"), QStringLiteral("请选择")},
        {"newer.bak", QStringLiteral("新版程序的数据库"), QStringLiteral("请先升级程序")},
        {"damaged.bak", QStringLiteral("已损坏"), QStringLiteral("请选择")},
        {"cut.bak", QStringLiteral("已损坏"), QStringLiteral("请选择")},
        {"versioned.bak", QStringLiteral("不是本程序的数据库"), QStringLiteral("请选择")},
        {"missing.bak", QStringLiteral("无法打开"), QStringLiteral("请重试")},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        ui.clear();
        ui.fileNames = {folder.file(r.name)};
        DatabaseCare(*db, login).restoreCommand(windowsClose);
        ASSERT_EQ(ui.texts().size(), 1);
        const QString text = ui.texts()[0];
        EXPECT_TRUE(text.startsWith(QStringLiteral("恢复失败"))) << text.toStdString();
        EXPECT_TRUE(text.contains(folder.file(r.name))) << text.toStdString();
        EXPECT_TRUE(text.contains(r.why)) << text.toStdString();
        EXPECT_TRUE(text.contains(r.whatToDo)) << text.toStdString();
        // The chosen file is named, never the copy taken of it beside the shop's database, and
        // the shop is said to be as it was.
        EXPECT_FALSE(text.contains(QStringLiteral(".restore"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("不要继续录入"))) << text.toStdString();
        if (r.why != QStringLiteral("无法打开")) {
            EXPECT_TRUE(text.contains(QStringLiteral("当前的账套数据没有改动"))) << text.toStdString();
        }
        EXPECT_EQ(closes, 0);
        // The program still reads and writes its database.
        db->execute("UPDATE BM_CK SET MC = ? WHERE BM = '02'", {r.name});
        EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);
    }

    // A window that stays open (its save question cancelled) stops the restore.
    ui.clear();
    ui.fileNames = {folder.file("good.bak")};
    DatabaseCare(*db, login).restoreCommand([] { return false; });
    EXPECT_TRUE(ui.texts().isEmpty());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);

    // Another program on the file: the swap is refused and the current file stays.
    {
        auto other = db::Database::openSqlite(folder.file("data/data.db"));
        ui.fileNames = {folder.file("good.bak")};
        DatabaseCare(*db, login).restoreCommand(windowsClose);
        EXPECT_TRUE(ui.texts().last().startsWith(restoreFailed + QLatin1Char('\n'))) << ui.texts().last().toStdString();
        EXPECT_TRUE(ui.texts().last().contains(QStringLiteral("占用"))) << ui.texts().last().toStdString();
        EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 2);

    closes = 0;
    ui.clear();
    ui.fileNames = {folder.file("good.bak")};
    DatabaseCare(*db, login).restoreCommand(windowsClose);
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("成功恢复数据！")});
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_CK").toInt(), 1);
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('03', 'c')");
    EXPECT_EQ(warehousesIn(folder.file("data/data.db")), 2);
    EXPECT_EQ(QDir(folder.file("data")).entryList({"*.old", "*.restore"}, QDir::Files), QStringList{});
}

TEST_F(DatabaseCareTest, CompactionShrinksTheFileKeepsEveryRowAndFailsWhileTheFileIsInUse)
{
    {
        db::Transaction tx(*db);
        for (int i = 0; i < 3000; ++i)
            db->execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {QString::number(i), QString(100, QLatin1Char('x'))});
        tx.commit();
    }
    db->execute("DELETE FROM BM_SP WHERE CAST(BM AS INTEGER) >= 10");
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    const qint64 before = QFileInfo(folder.file("data/data.db")).size();
    const QString question = QStringLiteral("您确信要压缩、修复帐套吗？");
    bool closed = false;
    auto windowsClose = [&] { closed = true; return true; };

    ui.answers = {Answer::No};
    DatabaseCare(*db, login).compactCommand(windowsClose);
    EXPECT_EQ(ui.texts(), QStringList{question});
    EXPECT_FALSE(closed);

    {
        auto other = db::Database::openSqlite(folder.file("data/data.db"));
        ui.clear();
        ui.answers = {Answer::Yes};
        DatabaseCare(*db, login).compactCommand(windowsClose);
        ASSERT_EQ(ui.texts().size(), 2);
        EXPECT_TRUE(ui.texts()[1].startsWith(QStringLiteral("帐套压缩修复失败，原因："))) << ui.texts()[1].toStdString();
        EXPECT_EQ(ui.shown.back().caption, QStringLiteral("提示："));
        EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 10);
    }
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 10);

    ui.clear();
    ui.answers = {Answer::Yes};
    DatabaseCare(*db, login).compactCommand(windowsClose);
    EXPECT_EQ(ui.texts().value(1), QStringLiteral("帐套压缩修复成功！"));
    EXPECT_TRUE(closed);
    EXPECT_LT(QFileInfo(folder.file("data/data.db")).size(), before * 3 / 4);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_SP").toInt(), 10);
    EXPECT_EQ(db->scalar("PRAGMA integrity_check").toString(), "ok");
    db->execute("INSERT INTO BM_SP (BM, MC) VALUES ('new', 'g')");
    EXPECT_EQ(db->journalMode(), "wal");
    EXPECT_FALSE(QFile::exists(folder.file("data/temp.db")));
}

TEST_F(DatabaseCareTest, ReconnectClosesTheWindowsFirstAndOpensTheSameFile)
{
    DatabaseCare(*db, login).reconnectCommand([] { return false; });
    EXPECT_TRUE(db->isOpen());
    db->disconnect();
    DatabaseCare(*db, login).reconnectCommand([] { return false; });
    EXPECT_FALSE(db->isOpen()) << "reconnected although a window stayed open";
    bool closed = false;
    DatabaseCare(*db, login).reconnectCommand([&] { closed = true; return true; });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(db->isOpen());
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM BM_GSXX").toInt(), 1);
}

// The compaction and the restore put a new file in place of data.db. Power may fail between
// any two steps: whatever the folder then holds, the next start finds the shop (or says exactly
// what to do, never opening an empty shop), and the next compaction keeps every row.
class InterruptedSwap : public DatabaseCareTest {
protected:
    QString data(const char* name) const { return folder.file(QStringLiteral("data/") + QLatin1String(name)); }
    // The shop as a file on its own (journal folded in, as the commands leave their files).
    void copyShopTo(const QString& file)
    {
        QFile::remove(file);
        db->exec("VACUUM INTO ?", {file});
    }
    static int warehouses(db::Database& d) { return d.scalar("SELECT COUNT(*) FROM BM_CK").toInt(); }
};

TEST_F(InterruptedSwap, EveryIntermediateStateKeepsTheShop)
{
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b'), ('03', 'c')");
    const int shop = warehouses(*db);
    ASSERT_GE(shop, 3);
    const QString file = data("data.db");
    const auto garbage = [](const QString& f) {
        QFile out(f);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(8192, '\x5A'));
    };
    struct Case {
        const char* what;
        std::function<void()> leave;  // makes the folder's state from the shop in data.db
        bool putBack;                 // the start says it put a file back
        QStringList setAside;         // the copies the start set aside and names, in the data folder
        QStringList damaged = {};     // those of them that are no sound database
        QStringList logs = {};        // the log and index of the missing file, set aside
    };
    const auto quoted = [](const QStringList& names) {
        QStringList out;
        for (const QString& n : names)
            out << QStringLiteral("“%1”").arg(n);
        return out.join(QStringLiteral("、"));
    };
    const std::vector<Case> cases = {
        {"old renamed, compacted copy not yet in place",
         [&] {
             copyShopTo(data("temp.db"));
             ASSERT_TRUE(QFile::rename(file, data("data.db.old")));
         },
         true,
         {"temp.db.1"}},
        {"old renamed, restored backup not yet in place",
         [&] {
             // The backup being restored is older: the shop as it was is what comes back.
             copyShopTo(data("data.db.restore"));
             db::Database::openSqlite(data("data.db.restore"))->execute("DELETE FROM BM_CK WHERE BM = '03'");
             ASSERT_TRUE(QFile::rename(file, data("data.db.old")));
         },
         true,
         {"data.db.restore.1"}},
        {"only the previous file", [&] { ASSERT_TRUE(QFile::rename(file, data("data.db.old"))); }, true, {}},
        {"only the compacted copy", [&] { ASSERT_TRUE(QFile::rename(file, data("temp.db"))); }, true, {}},
        {"a damaged previous file and a sound copy",
         [&] {
             ASSERT_TRUE(QFile::rename(file, data("temp.db")));
             garbage(data("data.db.old"));
         },
         true,
         {"data.db.old.1"},
         {"data.db.old.1"}},
        {"old renamed, its stale log and index left beside the name",
         [&] {
             copyShopTo(data("temp.db"));
             ASSERT_TRUE(QFile::rename(file, data("data.db.old")));
             garbage(data("data.db-wal"));
             garbage(data("data.db-shm"));
         },
         true,
         {"temp.db.1"},
         {},
         {"data.db-wal.1", "data.db-shm.1"}},
        {"the previous file kept beside the database",
         [&] { ASSERT_TRUE(QFile::copy(file, data("data.db.old"))); },
         false,
         {"data.db.old.1"}},
        {"a second name of the database beside it",
         [&] {
             ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(data("data.db.old")).constData()), 0);
         },
         false,
         {}},
        {"the previous kept and the copy staged",
         [&] {
             ASSERT_TRUE(QFile::copy(file, data("data.db.old")));
             copyShopTo(data("temp.db"));
         },
         false,
         {"data.db.old.1", "temp.db.1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
        db->disconnect();
        c.leave();
        ui.clear();
        // The start.
        std::unique_ptr<db::Database> started;
        ASSERT_NO_THROW(started = login::openLocalDatabase(file, true));
        EXPECT_EQ(warehouses(*started), shop);
        // One message, saying what was put back and where the copies set aside are.
        EXPECT_EQ(ui.texts().size(), c.putBack || !c.setAside.isEmpty() ? 1 : 0) << ui.texts().join('|').toStdString();
        const QString said = ui.texts().value(0);
        if (c.putBack) {
            EXPECT_TRUE(said.contains(QStringLiteral("账套恢复"))) << said.toStdString();
        }
        for (const QString& aside : c.setAside) {
            EXPECT_TRUE(said.contains(QStringLiteral("“%1”").arg(aside))) << said.toStdString();
            EXPECT_TRUE(said.contains(folder.file("data"))) << said.toStdString();
            EXPECT_TRUE(QFileInfo(data(aside.toUtf8().constData())).isFile()) << aside.toStdString();
        }
        // A full copy of the shop is called so; one that is not is said to be of no use.
        QStringList sound = c.setAside;
        for (const QString& d : c.damaged)
            sound.removeAll(d);
        if (!sound.isEmpty()) {
            EXPECT_TRUE(said.contains(quoted(sound) + QStringLiteral("是完整的账套副本"))) << said.toStdString();
        }
        if (!c.damaged.isEmpty()) {
            EXPECT_TRUE(said.contains(quoted(c.damaged) + QStringLiteral("不能作为数据库打开"))) << said.toStdString();
        }
        if (!c.logs.isEmpty()) {
            EXPECT_TRUE(said.contains(QStringLiteral("日志和索引文件") + quoted(c.logs) + QStringLiteral("与放回的数据库不配套")))
                << said.toStdString();
        }
        for (const QString& log : c.logs)
            EXPECT_TRUE(QFileInfo(data(log.toUtf8().constData())).isFile()) << log.toStdString();
        // Reading the files left no index or log beside any of them but the database.
        for (const QString& name : QDir(folder.file("data")).entryList(QDir::Files))
            if (name.endsWith("-wal") || name.endsWith("-shm")) {
                EXPECT_TRUE(name.startsWith("data.db-")) << name.toStdString();
            }
        started.reset();
        // The next start says nothing more.
        ui.clear();
        login::openLocalDatabase(file, true).reset();
        EXPECT_EQ(ui.texts(), QStringList{});
        // The next compaction keeps every row and leaves no stale file in the way.
        db->reconnect();
        ui.clear();
        ui.answers = {Answer::Yes};
        DatabaseCare(*db, login).compactCommand([] { return true; });
        EXPECT_EQ(ui.texts().value(1), QStringLiteral("帐套压缩修复成功！"));
        EXPECT_EQ(warehouses(*db), shop);
        EXPECT_EQ(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        EXPECT_FALSE(QFile::exists(data("data.db.old")));
        EXPECT_FALSE(QFile::exists(data("temp.db")));
        // What a cut-short command left beside the database is kept, owner-only, never deleted.
        for (const QFileInfo& kept : QDir(folder.file("data")).entryInfoList(QDir::Files)) {
            EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0) << kept.fileName().toStdString();
            if (kept.fileName() != "data.db" && kept.fileName() != "data.db-wal" && kept.fileName() != "data.db-shm") {
                ASSERT_TRUE(QFile::remove(kept.filePath()));
            }
        }
    }
}

// The new file takes the database's name but does not open: the previous file comes back under
// the name and the connection works on it. The previous file may go only once the new one opened.
TEST_F(InterruptedSwap, ANewFileThatDoesNotOpenPutsThePreviousBack)
{
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b')");
    const int shop = warehouses(*db);
    const QString file = data("data.db");
    const QString staged = data("data.db.restore");
    {
        QFile out(staged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(8192, '\x5A'));
    }
    EXPECT_THROW(db::replaceDatabaseFile(db.get(), file, staged), std::exception);
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(warehouses(*db), shop);
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('03', 'c')");
    EXPECT_EQ(warehouses(*db::Database::openSqlite(file)), shop + 1);
    EXPECT_FALSE(QFileInfo::exists(data("data.db.old")));
}

TEST_F(InterruptedSwap, LeftOversThatAreNoDatabaseStopTheStartWithWhatToDo)
{
    const QString file = data("data.db");
    db->disconnect();
    ASSERT_TRUE(QFile::remove(file));
    for (const char* name : {"data.db.old", "temp.db"}) {
        QFile out(data(name));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray(4096, '\x11'));
    }
    try {
        login::openLocalDatabase(file, true);
        FAIL() << "opened an empty shop";
    } catch (const db::DbError& e) {
        const QString text = e.message();
        EXPECT_TRUE(text.contains(file)) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("data.db.old"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(".bak"))) << text.toStdString();
    }
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(QFile::exists(data("data.db.old")));
    EXPECT_TRUE(QFile::exists(data("temp.db")));
}

// No maintenance command leaves the database or a copy of it readable by other users.
TEST_F(DatabaseCareTest, EveryFileTheCommandsWriteIsTheOwnersAlone)
{
    ASSERT_TRUE(QDir().mkpath(folder.file("backup")));
    const auto windowsClose = [] { return true; };
    ui.fileNames = {folder.file("named")};
    DatabaseCare(*db, login).backupCommand();
    ui.answers = {Answer::Yes};
    DatabaseCare(*db, login).exitQuery();
    ui.fileNames = {folder.file("named.bak")};
    DatabaseCare(*db, login).restoreCommand(windowsClose);
    ui.answers = {Answer::Yes};
    DatabaseCare(*db, login).compactCommand(windowsClose);
    DatabaseCare(*db, login).reconnectCommand(windowsClose);
    maintenance::initialiseData(*db, maintenance::InitialisationKind::Documents, folder.file("backup"));
    EXPECT_EQ(ui.texts().filter(QStringLiteral("失败")), QStringList{});

    QStringList files{folder.file("named.bak"), folder.file("data/data.db")};
    for (const QString& f : QDir(folder.file("backup")).entryList(QDir::Files))
        files << folder.file("backup/" + f);
    EXPECT_EQ(files.size(), 2 + 3) << "dated, weekday and initialisation copies";
    for (const QString& f : files)
        EXPECT_EQ(QFileInfo(f).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0)
            << f.toStdString();
}

}  // namespace
}  // namespace lanxu::test
