// The busy cursor shown while a statement waits for another program's lock on the database file.

#include "support/test_env.h"

#include <QGuiApplication>
#include <QThread>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

using namespace lanxu;

namespace {

// The cursor belongs to the windows' thread: a wait on a connection of another thread leaves it
// alone (setting it there raced with the windows and crashed), a wait on the windows' thread
// restores it when it ends.
TEST(WaitCursor, OnlyAWaitOnTheWindowsThreadTouchesTheCursor)
{
    test::TempProgramFolder folder;
    const QString path = folder.file(QStringLiteral("data/data.db"));
    auto db = db::Database::openSqlite(path);
    db->execute("CREATE TABLE t (a)");
    auto other = db::Database::openSqlite(path);
    db::Transaction holding(*other);
    other->execute("INSERT INTO t (a) VALUES (1)");

    std::atomic<bool> waiting{false};
    std::atomic<bool> written{false};
    std::thread worker([&] {
        auto conn = db::Database::openSqlite(path);
        conn->setBusyTimeout(30000);
        waiting = true;
        db::Transaction tx(*conn);
        conn->execute("INSERT INTO t (a) VALUES (2)");
        tx.commit();
        written = true;
    });
    while (!waiting)
        QThread::msleep(5);
    // The worker now waits for the lock; a cursor it set would show here.
    bool cursorShown = false;
    for (int i = 0; i < 20; ++i) {
        QThread::msleep(10);
        cursorShown = cursorShown || QGuiApplication::overrideCursor() != nullptr;
    }
    EXPECT_FALSE(cursorShown);
    EXPECT_FALSE(written);
    holding.commit();
    worker.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM t").toInt(), 2);

    // On the windows' thread the cursor is restored once the wait ends, here by giving up.
    db::Transaction again(*other);
    other->execute("INSERT INTO t (a) VALUES (3)");
    db->setBusyTimeout(100);
    EXPECT_THROW(db::Transaction{*db}, db::DbError);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
