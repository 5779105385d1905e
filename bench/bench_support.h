#pragma once
// What several benchmarks share: work to do after the last benchmark (while the Qt application
// object still exists), and throwaway databases on the PostgreSQL server of LANXU_BENCH_PG.

#include "db/database.h"

#include <functional>
#include <memory>
#include <optional>

namespace lanxu::bench {

// Runs 'work' after the benchmarks, last registered first.
void atExit(std::function<void()> work);
void runExitWork();

// A new database (with citext) on the benchmark server, dropped after the benchmarks or when the
// object goes away, whichever comes first.
class PgBenchDatabase {
public:
    // Nothing when LANXU_BENCH_PG is not set.
    static std::optional<db::PgParams> server();
    explicit PgBenchDatabase(const db::PgParams& server);
    ~PgBenchDatabase();
    PgBenchDatabase(const PgBenchDatabase&) = delete;
    PgBenchDatabase& operator=(const PgBenchDatabase&) = delete;

    db::PgParams params() const { return params_; }
    std::unique_ptr<db::Database> connect() const { return db::Database::openPostgres(params_); }
    void drop();

private:
    db::PgParams server_;
    db::PgParams params_;
    bool dropped_ = false;
};

// A database of its own on the benchmark server, migrated and filled by 'fill', kept until the
// benchmarks end; nullptr without a server. Keep the result in a function-local static, so the
// data is made once.
db::Database* filledPgDatabase(const std::function<void(db::Database&)>& fill);

// The text given when a benchmark lacks its server or shop.
inline const char* NoServerText = "LANXU_BENCH_PG not set (\"host=...;port=...;user=...;database=postgres\")";

}  // namespace lanxu::bench
