/*
 * Keeps a process-wide list of callbacks that run after the last benchmark, newest first, and
 * creates throwaway PostgreSQL databases on the benchmark server. PgBenchDatabase creates a
 * randomly named database through a connection to the server's own database and drops it at most
 * once. filledPgDatabase keeps such a database and one connection to it on the heap, migrates and
 * fills it, and registers exit work that closes the connection before dropping the database.
 */
#include "bench_support.h"

#include "db/migrations.h"
#include "shop/shop_connection.h"

#include <QCoreApplication>
#include <QUuid>
#include <vector>

namespace lanxu::bench {

namespace {

std::vector<std::function<void()>>& exitWork()
{
    // A function-local static, so the list exists on first use, whichever file registers work
    // first.
    static std::vector<std::function<void()>> work;
    return work;
}

}  // namespace

void atExit(std::function<void()> work)
{
    exitWork().push_back(std::move(work));
}

void runExitWork()
{
    auto& work = exitWork();
    while (!work.empty()) {
        // The callback is taken out before it runs, so a callback that calls atExit adds to the
        // list and that new work runs next.
        auto next = std::move(work.back());
        work.pop_back();
        next();
    }
}

std::optional<db::PgParams> PgBenchDatabase::server()
{
    return shop::benchServer();
}

PgBenchDatabase::PgBenchDatabase(const db::PgParams& server) : server_(server), params_(server)
{
    // The name comes from this program, never from outside.
    params_.database = QStringLiteral("bench_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    db::Database::openPostgres(server_)->execute(QStringLiteral("CREATE DATABASE %1").arg(params_.database));
    connect()->execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
}

PgBenchDatabase::~PgBenchDatabase()
{
    drop();
}

void PgBenchDatabase::drop()
{
    if (dropped_)
        return;
    // Set before the attempt, so a failed drop is not tried again by the destructor.
    dropped_ = true;
    try {
        db::Database::openPostgres(server_)->execute(
            QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
    } catch (const db::DbError&) {
        // Left for the server's owner to drop; the benchmark's figures stand.
    }
}

db::Database* filledPgDatabase(const std::function<void(db::Database&)>& fill)
{
    const auto params = PgBenchDatabase::server();
    if (!params)
        return nullptr;
    struct Pg {
        std::unique_ptr<PgBenchDatabase> server;
        std::unique_ptr<db::Database> db;
    };
    auto* pg = new Pg{std::make_unique<PgBenchDatabase>(*params), nullptr};
    pg->db = pg->server->connect();
    db::migrate(*pg->db);
    fill(*pg->db);
    // The connection is released before the database is dropped; the returned pointer stays valid
    // until runExitWork.
    atExit([pg] {
        pg->db.reset();
        pg->server.reset();
        delete pg;
    });
    return pg->db.get();
}

}  // namespace lanxu::bench
