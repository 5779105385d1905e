#pragma once
// Test fixtures: a temporary program folder per test and databases on SQLite or on the
// PostgreSQL server that the test script starts (LANXU_TEST_PG).

#include "db/database.h"
#include "base/decimal.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace lanxu::test {

// An exact decimal as a value to bind: dec("1.25").
inline QVariant dec(const char* text)
{
    return QVariant::fromValue(Decimal::fromString(QString::fromLatin1(text)));
}

// A fresh program folder, installed as the program folder for the test's lifetime.
class TempProgramFolder {
public:
    TempProgramFolder();
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// Connection settings of the test server, or nothing when LANXU_TEST_PG is not set.
std::optional<db::PgParams> testServer();
// True when the tests run in CI (CI=true): what a missing test server or locale would skip must
// fail there instead, so a green CI run has covered PostgreSQL.
bool runningInCi();
// The reason given when a PostgreSQL variant is skipped; the test runner counts these.
inline constexpr const char* NoServerReason = "LANXU_TEST_PG not set: ran on SQLite only";

// A new empty PostgreSQL database (with citext) that is dropped when the object goes away.
class PgTestDatabase {
public:
    explicit PgTestDatabase(const db::PgParams& server);
    ~PgTestDatabase();
    db::PgParams params() const { return params_; }
    std::unique_ptr<db::Database> connect() const;

private:
    db::PgParams server_;
    db::PgParams params_;
};

// Where a test runs: SQLite in a temporary folder, or PostgreSQL on the test server.
enum class Backend { SQLite, PostgreSQL };
const char* backendName(Backend b);

// Opens an empty database of the backend; for PostgreSQL returns nullptr when no server is
// configured (the caller skips). Keeps the temporary folder or database alive in 'keep'.
struct BackendDb {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<PgTestDatabase> pg;
    std::unique_ptr<db::Database> db;
    // Another connection to the same database (concurrency tests).
    std::unique_ptr<db::Database> connectAgain() const;
};
BackendDb openBackend(Backend b);

}  // namespace lanxu::test

// Skips the current test when the backend is PostgreSQL and no server is configured; in CI
// that fails the test instead.
#define LANXU_REQUIRE_BACKEND(b)                                                              \
    do {                                                                                      \
        if ((b) == ::lanxu::test::Backend::PostgreSQL && !::lanxu::test::testServer()) {      \
            if (::lanxu::test::runningInCi())                                                 \
                GTEST_FAIL() << "CI=true needs the PostgreSQL test server (LANXU_TEST_PG)";    \
            GTEST_SKIP() << ::lanxu::test::NoServerReason;                                    \
        }                                                                                     \
    } while (0)
// The same for a test that needs the server itself.
#define LANXU_REQUIRE_SERVER() LANXU_REQUIRE_BACKEND(::lanxu::test::Backend::PostgreSQL)
