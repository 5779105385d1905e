// Backups of the database file at exit and on command.

#include "maintenance/database_care.h"
#include "db/database_file.h"
#include "base/program_folder.h"
#include "maintenance/data_initialisation.h"
#include "session/login_service.h"
#include "support/full_disk.h"
#include "support/ordinary_user.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "db/migrations.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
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
        // Read only: a copy read is not changed.
        auto copy = db::Database::openSqliteReadOnly(file);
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
    EXPECT_EQ(ui.shown[0].caption, backupFolder() + "/20240315-103000");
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
        {"a folder that is not there", [] { return std::make_shared<int>(0); },
         QStringLiteral("备份失败！\n文件夹“%1”不存在，备份文件“x.bak”没有写入。请选择另一个文件夹后再试。\n%2")
             .arg(folder.file("out"), QString::fromLocal8Bit(std::strerror(ENOENT)))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder.file("out")).removeRecursively();
        if (c.expected.contains(QStringLiteral("磁盘空间已满"))) {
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
        // Nothing of the backup's name is left: no copy, no partial file, no journal of it.
        EXPECT_EQ(QDir(folder.file("out")).entryList({"x.bak*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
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
    EXPECT_TRUE(ui.texts().last().startsWith(QStringLiteral("备份失败！\n文件夹“%1”不存在").arg(folder.file("missing"))))
        << ui.texts().last().toStdString();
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

QByteArray bytesOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

// Garbage over the page of a table, where opening the file does not look.
void damageTable(const QString& file, const char* table)
{
    qint64 at = 0;
    {
        auto db = db::Database::openSqliteReadOnly(file);
        at = (db->scalar("SELECT rootpage FROM sqlite_master WHERE name = ?", {QLatin1String(table)}).toLongLong() - 1) *
             db->scalar("PRAGMA page_size").toLongLong();
    }
    ASSERT_GT(at, 0);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek(at));
    ASSERT_EQ(f.write(QByteArray(4096, '\xEE')), 4096);
}

// Every backup onto a full disk (the command, the exit's dated copy and its weekday copy) removes
// everything it started: nothing of the backup's name is left in the folder, the engine's journal
// of the unfinished copy included. The disk has room for the start of a copy, not for the whole.
TEST_F(DatabaseCareTest, BackupsOnAFullDiskLeaveNothingOfTheirName)
{
    {
        db::Transaction tx(*db);
        for (int i = 0; i < 30000; ++i)
            db->execute("INSERT INTO BM_SP (BM, MC) VALUES (?, ?)", {QString::number(i), QString(100, QLatin1Char('x'))});
        tx.commit();
    }
    ASSERT_TRUE(QDir().mkpath(folder.file("bf")));
    db->execute("UPDATE BM_GSXX SET BF = ?", {folder.file("bf") + "/"});
    QStringList left;
    {
        FullFolder full(folder.file("bf"), 8192);
        if (!full.mounted())
            GTEST_SKIP() << "no right to mount a file system";
        QFile filler(folder.file("bf/.filler"));
        ASSERT_TRUE(filler.resize(filler.size() - 1024 * 1024));
        ASSERT_GT(QFileInfo(folder.file("data/data.db")).size(), 4 * 1024 * 1024);
        ui.answers = {Answer::Yes};
        EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
        ui.fileNames = {folder.file("bf/hand")};
        DatabaseCare(*db, login).backupCommand();
        left = QDir(folder.file("bf")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    EXPECT_EQ(left, QStringList{".filler"});
    ASSERT_EQ(ui.texts().size(), 3) << ui.texts().join('|').toStdString();
    EXPECT_TRUE(ui.texts()[1].contains(QStringLiteral("磁盘空间已满"))) << ui.texts()[1].toStdString();
    EXPECT_TRUE(ui.texts()[2].contains(QStringLiteral("磁盘空间已满"))) << ui.texts()[2].toStdString();
}

// A damaged database cannot be copied: the exit copy and the backup command say that the
// database is damaged, not the folder, and name the sound backups to put in its place; a damaged
// backup is not named, and no backup is replaced by a copy of the damage.
TEST_F(DatabaseCareTest, ABackupOfADamagedDatabaseSaysSoAndNamesTheSoundBackups)
{
    ASSERT_TRUE(QDir().mkpath(folder.file("backup")));
    const QString sound = folder.file("backup/20240301.bak");
    const QString damagedBackup = folder.file("backup/20240302.bak");
    const QString weekday = weekdayCopy();
    for (const QString& f : {sound, damagedBackup, weekday})
        db->exec("VACUUM INTO ?", {f});
    damageTable(damagedBackup, "BM_CK");
    // The weekday copy is the oldest of the sound ones.
    {
        QFile old(weekday);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    const QByteArray soundBytes = bytesOf(sound);
    const QByteArray weekdayBytes = bytesOf(weekday);
    db.reset();
    damageTable(folder.file("data/data.db"), "BM_CK");
    db = db::Database::openSqlite(folder.file("data/data.db"));

    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"the exit copy", [&] {
             ui.answers = {Answer::Yes};
             EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
         }},
        {"the backup command", [&] {
             ui.fileNames = {folder.file("backup/hand")};
             DatabaseCare(*db, login).backupCommand();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui.clear();
        c.run();
        const QString said = ui.texts().last();
        EXPECT_TRUE(said.startsWith(QStringLiteral("备份失败！\n数据库文件“%1”已损坏").arg(folder.file("data/data.db"))))
            << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("完好的备份文件有“%1”、“%2”。").arg(sound, weekday))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("再把其中最新的“%1”复制到文件夹“%2”中并改名为“data.db”")
                                      .arg(sound, folder.file("data"))))
            << said.toStdString();
        EXPECT_FALSE(said.contains(damagedBackup)) << said.toStdString();
        EXPECT_FALSE(said.contains(QStringLiteral("可以写入的文件夹")) || said.contains(QStringLiteral("请重试")))
            << said.toStdString();
        EXPECT_EQ(bytesOf(sound), soundBytes);
        EXPECT_EQ(bytesOf(weekday), weekdayBytes);
        EXPECT_EQ(QDir(folder.file("backup")).entryList({"hand*", "2024031*"}, QDir::AllEntries | QDir::Hidden),
                  QStringList{});
    }
}

// A folder that cannot be written, with room on its disk: the backup names the folder and why,
// for the command and for the exit copy alike. Root writes anywhere: run as an ordinary user.
TEST_F(DatabaseCareTest, ABackupIntoAFolderThatCannotBeWrittenNamesTheFolderAndWhy)
{
    if (const QString missing = ordinaryUserMissing(); !missing.isEmpty())
        GTEST_SKIP() << missing.toStdString();
    const QString readOnly = folder.file("ro");
    ASSERT_TRUE(QDir().mkpath(readOnly));
    db->execute("UPDATE BM_GSXX SET BF = ?", {readOnly + "/"});
    db.reset();
    ASSERT_TRUE(giveToOrdinaryUser(folder.path()));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const auto said = runAsOrdinaryUser([&] {
        auto own = db::Database::openSqlite(folder.file("data/data.db"));
        ui.clear();
        ui.fileNames = {readOnly + "/x"};
        DatabaseCare(*own, login).backupCommand();
        ui.answers = {Answer::Yes};
        DatabaseCare(*own, login).exitQuery();
        return ui.texts().join(QStringLiteral("\n--\n"));
    });
    ASSERT_TRUE(said.has_value());
    const QStringList texts = said->split(QStringLiteral("\n--\n"));
    ASSERT_EQ(texts.size(), 3) << said->toStdString();
    const QString reason = QString::fromLocal8Bit(std::strerror(EACCES));
    EXPECT_EQ(texts[0], QStringLiteral("备份失败！\n文件夹“%1”不允许写入（没有写入权限或只读），备份文件“x.bak”没有写入。"
                                       "请选择另一个文件夹，或给该文件夹写入权限后再试。\n%2")
                            .arg(readOnly, reason));
    EXPECT_EQ(texts[2], QStringLiteral("备份失败！\n文件夹“%1”不允许写入（没有写入权限或只读），备份文件“20240315.bak”没有写入。"
                                       "请在“公司信息”的“备份位置”中选择一个可以写入的文件夹，或给该文件夹写入权限后再试。\n%2")
                            .arg(readOnly, reason));
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
}

// The exit copies replace only what they wrote themselves: the owner's own backup under the name
// of today's dated copy or of the weekday copy stays as it is, and the copy takes the next free
// name, which the following exits then replace. The backup command proposes a name no exit copy
// takes.
TEST_F(DatabaseCareTest, AnExitCopyNeverReplacesAFileItDidNotWrite)
{
    const QString dated = folder.file("backup/20240315.bak");
    const QString datedNext = folder.file("backup/20240315(2).bak");
    const QString weekdayNext = folder.file("backup/") + maintenance::weekdayBackupName(ui.fixedToday).chopped(4) + "(2).bak";
    // By hand, before a risky change: under the dated name, and a copy of an older version's
    // weekday copy.
    ui.fileNames = {folder.file("backup/20240315")};
    DatabaseCare(*db, login).backupCommand();
    ASSERT_EQ(ui.texts().last(), QStringLiteral("备份成功！"));
    ASSERT_TRUE(QFile::copy(dated, weekdayCopy()));
    const QByteArray ownersDated = bytesOf(dated);
    const QByteArray ownersWeekday = bytesOf(weekdayCopy());

    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('02', 'b')");
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(bytesOf(dated), ownersDated);
    EXPECT_EQ(bytesOf(weekdayCopy()), ownersWeekday);
    EXPECT_EQ(warehousesIn(datedNext), 2);
    EXPECT_EQ(warehousesIn(weekdayNext), 2);

    // The next exits replace their own copies, and only those.
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('03', 'c')");
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(warehousesIn(datedNext), 3);
    EXPECT_EQ(warehousesIn(weekdayNext), 3);
    EXPECT_EQ(bytesOf(dated), ownersDated);
    EXPECT_EQ(QDir(folder.file("backup")).entryList({"*(3).bak"}, QDir::Files), QStringList{});

    // An exit copy the owner saved over by hand is his.
    ui.fileNames = {datedNext};
    DatabaseCare(*db, login).backupCommand();
    const QByteArray ownersNext = bytesOf(datedNext);
    db->execute("INSERT INTO BM_CK (BM, MC) VALUES ('04', 'd')");
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(bytesOf(datedNext), ownersNext);
    EXPECT_EQ(warehousesIn(folder.file("backup/20240315(3).bak")), 4);
    EXPECT_EQ(warehousesIn(weekdayNext), 4);
}

// The server's database is looked after on the server: the compaction refuses at once, before it
// asks or closes a window, and the connection stays as it was.
TEST_F(DatabaseCareTest, CompactionInNetworkModeRefusesBeforeClosingAnything)
{
    LANXU_REQUIRE_SERVER();
    PgTestDatabase pg(*testServer());
    auto server = pg.connect();
    db::migrate(*server);
    db.reset();
    ASSERT_TRUE(QFile::remove(folder.file("data/data.db")));
    login.NetMode = "TSQL";
    bool closed = false;
    ui.answers = {Answer::Yes};
    DatabaseCare(*server, login).compactCommand([&] { closed = true; return true; });
    EXPECT_FALSE(closed);
    ASSERT_EQ(ui.shown.size(), 1u) << ui.texts().join('|').toStdString();
    EXPECT_EQ(ui.shown[0].kind, Shown::Message);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("由服务器端负责维护"))) << ui.shown[0].text.toStdString();
    EXPECT_FALSE(ui.shown[0].text.contains(QStringLiteral("数据库文件不存在"))) << ui.shown[0].text.toStdString();
    EXPECT_EQ(server->scalar("SELECT COUNT(*) FROM BM_GSXX").toInt(), 1);
    EXPECT_FALSE(QFile::exists(folder.file("data/data.db")));
}

// The full-disk rule decides on the error's own code: a write refused with ENOSPC is a full
// disk although its folder has room afterwards; another refusal there is not.
TEST(FullDiskRule, DecidesOnTheErrorsOwnCode)
{
    TempProgramFolder folder;
    const QString roomy = folder.path();
    const struct {
        const char* name;
        std::function<void()> fail;
        bool full;
    } cases[] = {
        {"a file refused with ENOSPC", [] { throw db::FileError("x", ENOSPC); }, true},
        {"a file refused with EACCES", [] { throw db::FileError("x", EACCES); }, false},
        {"the engine's full disk", [] { throw db::DbError("x", {}, QString::number(SQLITE_FULL)); }, true},
        {"the server's full disk", [] { throw db::DbError("x", {}, "53100"); }, true},
        {"the engine's disk error", [] { throw db::DbError("x", {}, QString::number(SQLITE_IOERR_WRITE)); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.fail();
        } catch (const std::exception& e) {
            EXPECT_EQ(db::failedOnFullDisk(e, roomy), c.full);
        }
    }
    // A plain copy onto a full file system carries the system's code.
    const QString big = folder.file("big");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1 << 20, 'x'));
    }
    ASSERT_TRUE(QDir().mkpath(folder.file("full")));
    FullFolder full(folder.file("full"));
    if (!full.mounted())
        GTEST_SKIP() << "no right to mount a file system";
    try {
        db::copyOwnerOnly(big, folder.file("full/copy"));
        ADD_FAILURE() << "copied onto a full disk";
    } catch (const db::FileError& e) {
        EXPECT_EQ(e.error(), ENOSPC) << e.what();
    }
    EXPECT_EQ(QDir(folder.file("full")).entryList({"copy*"}, QDir::AllEntries | QDir::Hidden), QStringList{});
}

}  // namespace
}  // namespace lanxu::test
