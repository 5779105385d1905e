// Record sets on large tables: reading 100,000 sales lines into memory, and the conversion of
// single driver values to the program's types.
#include "db/database.h"
#include "base/decimal.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "db/schema.h"

#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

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

void BM_RecordSetOpenSalesLines(benchmark::State& state)
{
    // Filled once: the benchmark body runs several times while the iterations are settled.
    static SalesLines data(int(state.range(0)));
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

void BM_FromDatabaseDateText(benchmark::State& state)
{
    const ColumnDef* when = findColumn(u"XSD_ZB", u"RQ");
    const QVariant date(QStringLiteral("2024-03-05"));
    const QVariant dateTime(QStringLiteral("2024-03-05 10:30:00"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(fromDatabase(*when, date));
        benchmark::DoNotOptimize(fromDatabase(*when, dateTime));
    }
}
BENCHMARK(BM_FromDatabaseDateText);

}  // namespace
