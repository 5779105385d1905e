// Record sets on large tables: reading 100,000 sales lines into memory on SQLite and on
// PostgreSQL (LANXU_BENCH_PG), and the conversion of single driver values to the program's types.
#include "bench_support.h"
#include "base/decimal.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "db/schema.h"

#include <QDate>
#include <QDir>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using lanxu::Decimal;
using namespace lanxu::db;

// 'rows' sales lines of varied prices, quantities and dates, written in blocks.
void fillSalesLines(Database& db, int rows)
{
    const QString tuple = QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    constexpr int PerBlock = 500;
    Transaction tx(db);
    for (int from = 0; from < rows; from += PerBlock) {
        const int n = std::min(PerBlock, rows - from);
        QVariantList params;
        for (int i = from; i < from + n; ++i) {
            const Decimal price = Decimal::fromUnits(100 + (i % 9973), 2);
            const Decimal qty = Decimal::fromUnits(1 + (i % 37), 1);
            params << QStringLiteral("D%1").arg(i / 10, 8, 10, QLatin1Char('0')) << i % 10
                   << QStringLiteral("SP%1").arg(i % 5000) << QStringLiteral("商品%1").arg(i % 5000)
                   << QStringLiteral(" ") << QDate(2024, 1, 1).addDays(i % 700) << price.toVariant() << qty.toVariant()
                   << Decimal::fromString(u"0.85").toVariant() << price.toVariant() << (price * qty).rounded(2).toVariant()
                   << price.toVariant() << Decimal(1).toVariant() << true << (i % 2 == 0) << qty.toVariant();
        }
        db.execute(QStringLiteral("INSERT INTO XSD_MX (ID, DJXH, SPBM, SPMC, SCPH, YXQZ, ZQDJ, SL, ZK, DJ, JE, JJ, ML, "
                                  "TDZ, TJF, MXJF) VALUES ") +
                       QStringList(n, tuple).join(QLatin1Char(',')),
                   params);
    }
    tx.commit();
}

// A migrated SQLite database with 'rows' sales lines.
struct SalesLines {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    explicit SalesLines(int rows)
    {
        db = Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        migrate(*db);
        fillSalesLines(*db, rows);
    }
};

// Filled once: the benchmark bodies run several times while the iterations are settled.
SalesLines& salesLines(int rows)
{
    static SalesLines data(rows);
    return data;
}

// The same lines in a database of the PostgreSQL benchmark server; nullptr without a server.
Database* pgSalesLines(int rows)
{
    static Database* db = lanxu::bench::filledPgDatabase([rows](Database& d) { fillSalesLines(d, rows); });
    return db;
}

// The floor: stepping the statement with the SQLite C interface, every value read as text.
void BM_RawStepSalesLines(benchmark::State& state)
{
    SalesLines& data = salesLines(int(state.range(0)));
    const QVariant h = data.db->handle().driver()->handle();
    sqlite3* db = *static_cast<sqlite3* const*>(h.constData());
    for (auto _ : state) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM XSD_MX", -1, &stmt, nullptr);
        const int n = sqlite3_column_count(stmt);
        std::size_t bytes = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            for (int i = 0; i < n; ++i) {
                benchmark::DoNotOptimize(sqlite3_column_text(stmt, i));
                bytes += std::size_t(sqlite3_column_bytes(stmt, i));
            }
        sqlite3_finalize(stmt);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawStepSalesLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same statement through a plain forward-only QSqlQuery, every value taken once.
void readForward(benchmark::State& state, Database& db)
{
    for (auto _ : state) {
        QSqlQuery q(db.handle());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM XSD_MX"));
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void openRecordSet(benchmark::State& state, Database& db)
{
    for (auto _ : state) {
        RecordSet rs(db);
        rs.open(QStringLiteral("XSD_MX"), QStringLiteral("SELECT * FROM XSD_MX"));
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_QSqlQueryForwardSalesLines(benchmark::State& state)
{
    readForward(state, *salesLines(int(state.range(0))).db);
}
BENCHMARK(BM_QSqlQueryForwardSalesLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecordSetOpenSalesLines(benchmark::State& state)
{
    openRecordSet(state, *salesLines(int(state.range(0))).db);
}
BENCHMARK(BM_RecordSetOpenSalesLines)->Arg(100000)->Unit(benchmark::kMillisecond);

// On PostgreSQL the floor is the plain forward-only QSqlQuery (the driver reads the whole result
// from the server before the first row), measured in wall time since the server works too.
void BM_QSqlQueryForwardSalesLinesPg(benchmark::State& state)
{
    if (Database* db = pgSalesLines(int(state.range(0))))
        readForward(state, *db);
    else
        state.SkipWithError(lanxu::bench::NoServerText);
}
BENCHMARK(BM_QSqlQueryForwardSalesLinesPg)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RecordSetOpenSalesLinesPg(benchmark::State& state)
{
    if (Database* db = pgSalesLines(int(state.range(0))))
        openRecordSet(state, *db);
    else
        state.SkipWithError(lanxu::bench::NoServerText);
}
BENCHMARK(BM_RecordSetOpenSalesLinesPg)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FromDatabaseDecimalText(benchmark::State& state)
{
    const ColumnDef* price = findColumn(u"XSD_MX", u"DJ");
    const QVariant raw(QStringLiteral("1234.5678"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fromDatabase(*price, raw));
}
BENCHMARK(BM_FromDatabaseDecimalText);

void BM_FromDatabaseDecimalDouble(benchmark::State& state)
{
    const ColumnDef* price = findColumn(u"XSD_MX", u"DJ");
    const QVariant raw(1234.5678);
    for (auto _ : state)
        benchmark::DoNotOptimize(fromDatabase(*price, raw));
}
BENCHMARK(BM_FromDatabaseDecimalDouble);

void BM_FromDatabaseDate(benchmark::State& state)
{
    const ColumnDef* when = findColumn(u"XSD_ZB", u"RQ");
    const QVariant date(QStringLiteral("2024-03-05"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fromDatabase(*when, date));
}
BENCHMARK(BM_FromDatabaseDate);

void BM_FromDatabaseDateTime(benchmark::State& state)
{
    const ColumnDef* when = findColumn(u"XSD_ZB", u"RQ");
    const QVariant dateTime(QStringLiteral("2024-03-05 10:30:00"));
    for (auto _ : state)
        benchmark::DoNotOptimize(fromDatabase(*when, dateTime));
}
BENCHMARK(BM_FromDatabaseDateTime);


}  // namespace
