// Saving a list in which every row changed one column (new initials for all goods): the record
// set's save, which checks each changed column against the stored row before it writes, beside
// the floor of the bare updates by key in one transaction; on SQLite and on PostgreSQL
// (LANXU_BENCH_PG).
#include "bench_support.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

using namespace lanxu::db;

// Ordering by BM keeps row r on the goods with code r: the codes are zero-padded to six digits, so
// their text order is their numeric order, and row 42 is "G000042" in both the save and the bare
// updates.
const QString GoodsSql = QStringLiteral("SELECT * FROM BM_SP ORDER BY BM");

// Inserts one statement per row inside a single transaction, with JP bound to a null QString and
// every row in category '01'; the codes keep their order while rows is at most 1,000,000, past
// which they grow a seventh digit.
void fillGoods(Database& db, int rows)
{
    Transaction tx(db);
    for (int i = 0; i < rows; ++i)
        db.execute(QStringLiteral("INSERT INTO BM_SP (BM, MC, JP, LB) VALUES (?, ?, ?, '01')"),
                   {QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), QString()});
    tx.commit();
}

// dir is declared before db, so db is destroyed first and the database is closed before the
// temporary folder is removed.
struct SqliteGoods {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    explicit SqliteGoods(int rows)
    {
        db = Database::openSqlite(QDir(dir.path()).filePath(QStringLiteral("data.db")));
        migrate(*db);
        fillGoods(*db, rows);
    }
};

// The static is built by the first call with that call's rows; both SQLite benchmarks then work on
// the same file, the later one finding the initials the earlier one wrote.
Database* sqliteGoods(int rows)
{
    static SqliteGoods data(rows);
    return data.db.get();
}

Database* pgGoods(int rows)
{
    // The fill runs once, on the first call; a null result without a server is kept as well, so
    // later calls do not try again.
    static Database* db = lanxu::bench::filledPgDatabase([rows](Database& d) { fillGoods(d, rows); });
    return db;
}

// Each pass writes other initials, so every row is changed.
QString initials(int pass, int row)
{
    return QStringLiteral("P%1R%2").arg(pass).arg(row);
}

// The record set lives across iterations; each pass reopens it so it reads what the previous save
// stored, and only save() is timed, opening and editing being paused.
void saveChangedList(benchmark::State& state, Database& db)
{
    RecordSet list(db);
    int pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        list.open(QStringLiteral("BM_SP"), GoodsSql);
        // pass grows before the edits, so pass 3 sets row 42's JP to "P3R42", never the text an
        // earlier pass of this run wrote.
        ++pass;
        for (int r = 0; r < list.rowCount(); ++r)
            list.setValue(r, u"JP", initials(pass, r));
        state.ResumeTiming();
        list.save();
    }
    // The item count uses the rows of the last open, one item per saved row.
    state.SetItemsProcessed(state.iterations() * list.rowCount());
}

void bareUpdates(benchmark::State& state, Database& db)
{
    // The row count comes from the argument, not from the table, so it has to match the rows the
    // fill wrote for every key to hit a row.
    const int rows = int(state.range(0));
    int pass = 0;
    for (auto _ : state) {
        ++pass;
        Transaction tx(db);
        // The key is rebuilt in fillGoods' format, so r here and the record set's row r name the
        // same goods and get the same initials.
        for (int r = 0; r < rows; ++r)
            db.execute(QStringLiteral("UPDATE BM_SP SET JP = ? WHERE BM = ?"),
                       {initials(pass, r), QStringLiteral("G%1").arg(r, 6, 10, QLatin1Char('0'))});
        tx.commit();
    }
    state.SetItemsProcessed(state.iterations() * rows);
}

void BM_RecordSetSaveChangedGoods(benchmark::State& state)
{
    saveChangedList(state, *sqliteGoods(int(state.range(0))));
}
BENCHMARK(BM_RecordSetSaveChangedGoods)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BareUpdatesChangedGoods(benchmark::State& state)
{
    bareUpdates(state, *sqliteGoods(int(state.range(0))));
}
BENCHMARK(BM_BareUpdatesChangedGoods)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_RecordSetSaveChangedGoodsPg(benchmark::State& state)
{
    if (Database* db = pgGoods(int(state.range(0))))
        saveChangedList(state, *db);
    else
        state.SkipWithError(lanxu::bench::NoServerText);
}
BENCHMARK(BM_RecordSetSaveChangedGoodsPg)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareUpdatesChangedGoodsPg(benchmark::State& state)
{
    if (Database* db = pgGoods(int(state.range(0))))
        bareUpdates(state, *db);
    else
        state.SkipWithError(lanxu::bench::NoServerText);
}
BENCHMARK(BM_BareUpdatesChangedGoodsPg)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
