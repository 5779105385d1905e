// Record sets on large tables: reading 100,000 sales lines into memory, and the conversion of
// single driver values to the program's types.
#include "db/database.h"
#include "base/decimal.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "db/schema.h"

#include <QDate>
#include <QDir>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>

namespace {

using lanxu::Decimal;
using namespace lanxu::db;

// A migrated SQLite database with 'rows' sales lines of varied prices, quantities and dates.
struct SalesLines {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;

    explicit SalesLines(int rows)
    {
        db = Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        migrate(*db);
        Transaction tx(*db);
        for (int i = 0; i < rows; ++i) {
            const Decimal price = Decimal::fromUnits(100 + (i % 9973), 2);
            const Decimal qty = Decimal::fromUnits(1 + (i % 37), 1);
            db->execute(QStringLiteral("INSERT INTO XSD_MX (ID, DJXH, SPBM, SPMC, SCPH, YXQZ, ZQDJ, SL, ZK, DJ, "
                                       "JE, JJ, ML, TDZ, TJF, MXJF) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                        {QStringLiteral("D%1").arg(i / 10, 8, 10, QLatin1Char('0')), i % 10,
                         QStringLiteral("SP%1").arg(i % 5000), QStringLiteral("商品%1").arg(i % 5000),
                         QStringLiteral(" "), QDate(2024, 1, 1).addDays(i % 700), price.toVariant(),
                         qty.toVariant(), Decimal::fromString(u"0.85").toVariant(), price.toVariant(),
                         (price * qty).rounded(2).toVariant(), price.toVariant(), Decimal(1).toVariant(), true,
                         i % 2 == 0, qty.toVariant()});
        }
        tx.commit();
    }
};

// Filled once: the benchmark bodies run several times while the iterations are settled.
SalesLines& salesLines(int rows)
{
    static SalesLines data(rows);
    return data;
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
void BM_QSqlQueryForwardSalesLines(benchmark::State& state)
{
    SalesLines& data = salesLines(int(state.range(0)));
    for (auto _ : state) {
        QSqlQuery q(data.db->handle());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM XSD_MX"));
        const int n = q.record().count();
        while (q.next())
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(q.value(i));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QSqlQueryForwardSalesLines)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RecordSetOpenSalesLines(benchmark::State& state)
{
    SalesLines& data = salesLines(int(state.range(0)));
    for (auto _ : state) {
        RecordSet rs(*data.db);
        rs.open(QStringLiteral("XSD_MX"), QStringLiteral("SELECT * FROM XSD_MX"));
        benchmark::DoNotOptimize(rs.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordSetOpenSalesLines)->Arg(100000)->Unit(benchmark::kMillisecond);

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
