// Backups of the database file at exit and on command.

#include "maintenance/database_care.h"
#include "base/program_folder.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "db/migrations.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

TEST_F(DatabaseCareTest, ExitInNetworkModeCopiesNothingAndAMissingFolderFails)
{
    login.NetMode = "TSQL";
    ui.answers = {Answer::Yes};
    ASSERT_TRUE(QDir().mkpath(folder.file("backup")));
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().value(1), maintenance::networkBackupText());
    EXPECT_TRUE(QDir(folder.file("backup")).entryList(QDir::Files).isEmpty());

    // Outside network mode, with neither folder: "备份失败！" and the program still ends.
    login.NetMode.clear();
    QDir(folder.file("backup")).removeRecursively();
    ui.clear();
    ui.answers = {Answer::Yes};
    EXPECT_TRUE(DatabaseCare(*db, login).exitQuery());
    EXPECT_EQ(ui.texts().last(), QStringLiteral("备份失败！"));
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

    // A name typed with ".bak" gets another; a missing folder fails and says so.
    ui.fileNames = {folder.file("x.bak")};
    DatabaseCare(*db, login).backupCommand();
    EXPECT_TRUE(QFile::exists(folder.file("x.bak.bak")));
    ui.fileNames = {folder.file("missing/x")};
    DatabaseCare(*db, login).backupCommand();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("备份失败，请重试！"));
    login.NetMode = "TSQL";
    ui.clear();
    DatabaseCare(*db, login).backupCommand();
    EXPECT_EQ(ui.texts(), QStringList{maintenance::networkBackupText()});
}

}  // namespace
}  // namespace lanxu::test
