/*
 * Test fixtures: a temporary program folder installed for the test, and databases on SQLite in a
 * temporary folder or in a fresh randomly named PostgreSQL database on the LANXU_TEST_PG server.
 * openBackend fills a BackendDb whose members keep the folder or database alive beside the
 * connection.
 */
#include "support/test_env.h"

#include "base/program_folder.h"
#include "db/pg_params.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QUuid>
#include <stdexcept>

namespace lanxu::test {

TempProgramFolder::TempProgramFolder()
{
    // Throws when no temporary folder can be made; the data subfolder exists before the folder is
    // installed.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary program folder");
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    setProgramFolder(dir_.path());
}

TempProgramFolder::~TempProgramFolder()
{
    // Resets to an empty path, not to the folder set before.
    setProgramFolder({});
}

QString TempProgramFolder::file(const QString& relative) const
{
    return QDir(dir_.path()).filePath(relative);
}

bool runningInCi()
{
    // Only "true" or "1" count, in any letter case and with spaces trimmed.
    const QString ci = qEnvironmentVariable("CI").trimmed().toLower();
    return ci == QLatin1String("true") || ci == QLatin1String("1");
}

std::optional<db::PgParams> testServer()
{
    const QString spec = qEnvironmentVariable("LANXU_TEST_PG");
    if (spec.isEmpty())
        return std::nullopt;
    return db::parsePgParams(spec);
}

PgTestDatabase::PgTestDatabase(const db::PgParams& server) : server_(server), params_(server)
{
    // t_ plus the first 20 hex digits of a random UUID, so each object gets its own database.
    params_.database = QStringLiteral("t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(20));
    auto admin = db::Database::openPostgres(server_);
    admin->execute(QStringLiteral("CREATE DATABASE %1").arg(params_.database));
    auto fresh = connect();
    fresh->execute(QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
}

PgTestDatabase::~PgTestDatabase()
{
    // A destructor must not throw, so errors are swallowed; WITH (FORCE) drops it even while
    // connections are still open.
    try {
        auto admin = db::Database::openPostgres(server_);
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(params_.database));
    } catch (...) {
    }
}

std::unique_ptr<db::Database> PgTestDatabase::connect() const
{
    return db::Database::openPostgres(params_);
}

const char* backendName(Backend b)
{
    return b == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

BackendDb openBackend(Backend b)
{
    BackendDb out;
    if (b == Backend::SQLite) {
        out.dir = std::make_unique<QTemporaryDir>();
        out.db = db::Database::openSqlite(QDir(out.dir->path()).filePath(QStringLiteral("test.db")));
        return out;
    }
    auto server = testServer();
    // No server: db stays null, which the caller treats as a skip.
    if (!server)
        return out;
    out.pg = std::make_unique<PgTestDatabase>(*server);
    out.db = out.pg->connect();
    return out;
}

std::unique_ptr<db::Database> BackendDb::connectAgain() const
{
    if (pg)
        return pg->connect();
    // For SQLite another connection opens the same file by path.
    return db::Database::openSqlite(db->filePath());
}

}  // namespace lanxu::test
