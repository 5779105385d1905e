// The movement summary, the sales ranking and the performance summary on the generated shop:
// our statements (the movement ledger, one grouped statement each, read into a record set as the
// windows read them) beside the original shapes (one grouped statement per document kind and
// pass over the joined headers and lines, merged row by row in the client).
//
// The shop: the SQLite file that LANXU_BENCH_SHOP names (made by lanxu_generate), or the
// PostgreSQL database that LANXU_BENCH_SHOP_PG names ("host=...;port=...;user=...;database=...",
// made by lanxu_generate --pg), else a shop generated for this run at LANXU_BENCH_SCALE of the
// full size (default 0.05: 50,000 sales lines).
// The year is the shop's last, the month its last month.

#include "db/database.h"
#include "db/migrations.h"
#include "db/movement_ledger.h"
#include "db/pg_params.h"
#include "db/recordset.h"
#include "services/reports/movement_summary.h"
#include "services/reports/sales_ranking.h"
#include "shop/shop_generator.h"

#include <QDir>
#include <QHash>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace lanxu;

struct BenchShop {
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<db::Database> db;
    QDate lastDay;
};

BenchShop& shop()
{
    static BenchShop s = [] {
        BenchShop b;
        const QString file = qEnvironmentVariable("LANXU_BENCH_SHOP");
        const QString server = qEnvironmentVariable("LANXU_BENCH_SHOP_PG");
        const shop::ShopSize full;
        if (!server.isEmpty()) {
            b.db = db::Database::openPostgres(db::parsePgParams(server));
            db::migrate(*b.db);
        } else if (!file.isEmpty()) {
            b.db = db::Database::openSqlite(file);
            db::migrate(*b.db);
        } else {
            b.dir = std::make_unique<QTemporaryDir>();
            b.db = db::Database::openSqlite(QDir(b.dir->path()).filePath(QStringLiteral("data.db")));
            db::migrate(*b.db);
            bool ok = false;
            double scale = qEnvironmentVariable("LANXU_BENCH_SCALE").toDouble(&ok);
            if (!ok || scale <= 0)
                scale = 0.05;
            shop::generateShop(*b.db, full.scaled(scale));
        }
        b.lastDay = b.db->scalar(QStringLiteral("SELECT MAX(RQ) FROM XSD_ZB")).toDate();
        if (!b.lastDay.isValid())
            b.lastDay = full.firstDay.addDays(full.days - 1);
        return b;
    }();
    return s;
}

// Range 0: the last year; 1: the last month. Warehouse 0: "全部"; 1: "01".
QDate rangeStart(int range)
{
    const QDate last = shop().lastDay;
    return range == 0 ? QDate(last.year(), 1, 1) : QDate(last.year(), last.month(), 1);
}
QString warehouseOf(int w)
{
    return w == 0 ? QStringLiteral("全部") : QStringLiteral("01");
}

// The range and warehouse of a benchmark as the per-kind statements filter their headers: whole
// days, RQ >= from AND RQ < end (the day after the last), as the ledger counts them. RQ holds the
// time of day, so "RQ <= last day" would leave out the last day's documents.
struct PerKindRange {
    QDate from, end;
    QString warehouse;
    QString where;          // " AND Z.CKBM = ?" for one warehouse
    QVariantList params;    // from, end[, warehouse]
};

PerKindRange perKindRange(const benchmark::State& state)
{
    PerKindRange r{rangeStart(int(state.range(0))), shop().lastDay.addDays(1), warehouseOf(int(state.range(1))), {}, {}};
    r.params = {r.from, r.end};
    if (r.warehouse != QStringLiteral("全部")) {
        r.where = QStringLiteral(" AND Z.CKBM = ?");
        r.params << r.warehouse;
    }
    return r;
}

void label(benchmark::State& state)
{
    state.SetLabel(std::string(state.range(0) == 0 ? "year" : "month") + (state.range(1) == 0 ? " all" : " 01"));
}

void readAll(benchmark::State& state, const reports::Statement& st, std::vector<db::ColumnDef> columns)
{
    if (st.prepare)
        st.prepare(*shop().db);
    db::RecordSet rows(*shop().db);
    rows.setResultColumns(std::move(columns));
    rows.open(QString(), st.sql, st.params);
    state.counters["rows"] = rows.rowCount();
}

void BM_MovementSummaryLedger(benchmark::State& state)
{
    reports::MovementSummaryOptions o;
    o.from = rangeStart(int(state.range(0)));
    o.to = shop().lastDay;
    o.warehouse = warehouseOf(int(state.range(1)));
    for (auto _ : state)
        readAll(state, reports::movementSummary(o, shop().db->dialect()), reports::movementSummaryColumns());
    label(state);
}

// The original computation: for the days before the range and for the range, one statement per
// document kind grouped by goods, each result row located by code in the client's table.
void BM_MovementSummaryPerKind(benchmark::State& state)
{
    db::Database& db = *shop().db;
    const PerKindRange range = perKindRange(state);
    const QDate& from = range.from;
    // The goods table is held open by the window; only its look-ups count.
    QHash<QString, QString> names;
    for (QSqlQuery q = db.exec(QStringLiteral("SELECT BM, MC FROM BM_SP ORDER BY BM")); q.next();)
        names.insert(q.value(0).toString(), q.value(1).toString());
    struct Row {
        double before = 0, in = 0, out = 0;
        QString name;
    };
    const std::vector<std::pair<const char*, int>> kinds = {
        {"RKD", 1}, {"XTD", 1}, {"XSD", -1}, {"THD", -1}, {"PDD", 0}};
    for (auto _ : state) {
        QHash<QString, Row> result;
        for (const auto& [first, end] : {std::pair{QDate(1905, 1, 1), from}, std::pair{from, range.end}}) {
            for (const auto& [kind, direction] : kinds) {
                QString sql = QStringLiteral("SELECT M.SPBM, SUM(M.%3) FROM %1_ZB Z, %1_MX M WHERE Z.ID = M.ID "
                                             "AND Z.SH = 'T' AND Z.RQ >= ? AND Z.RQ < ?%2 GROUP BY M.SPBM")
                                  .arg(QLatin1String(kind), range.where,
                                       direction == 0 ? QStringLiteral("YKSL") : QStringLiteral("SL"));
                QVariantList params{first, end};
                if (!range.where.isEmpty())
                    params << range.warehouse;
                for (QSqlQuery q = db.exec(sql, params); q.next();) {
                    Row& r = result[q.value(0).toString()];
                    const double v = q.value(1).toDouble();
                    if (direction == 0)  // a net gain adds, a net loss removes
                        (v > 0 ? r.in : r.out) += v > 0 ? v : -v;
                    else
                        (direction > 0 ? r.in : r.out) += v;
                }
            }
            if (first.year() == 1905)
                for (Row& r : result) {
                    r.before = r.in - r.out;
                    r.in = r.out = 0;
                }
        }
        for (auto it = result.begin(); it != result.end(); ++it)
            it->name = names.value(it.key());
        state.counters["rows"] = double(result.size());
    }
    label(state);
}

void BM_SalesRankingLedger(benchmark::State& state)
{
    const reports::SalesRangeOptions o{rangeStart(int(state.range(0))), shop().lastDay, warehouseOf(int(state.range(1)))};
    for (auto _ : state)
        readAll(state, reports::salesRanking(o, shop().db->dialect()), reports::salesRankingColumns());
    label(state);
}

// The original ranking: sales grouped by the line's code and four texts, then the returns by
// code subtracted from the first row of each code.
void BM_SalesRankingPerKind(benchmark::State& state)
{
    db::Database& db = *shop().db;
    const auto [from, end, warehouse, where, params] = perKindRange(state);
    struct Row {
        QString code, name, barcode, model, unit;
        double quantity = 0, amount = 0, margin = 0;
    };
    for (auto _ : state) {
        std::vector<Row> rows;
        QHash<QString, int> firstOf;
        for (QSqlQuery q = db.exec(QStringLiteral("SELECT M.SPBM, M.SPMC, M.TXM, M.XH, M.DW, SUM(M.SL), SUM(M.JE), "
                                                  "SUM(M.ML) FROM XSD_ZB Z, XSD_MX M WHERE Z.ID = M.ID AND Z.SH = 'T' "
                                                  "AND Z.RQ >= ? AND Z.RQ < ?%1 "
                                                  "GROUP BY M.SPBM, M.SPMC, M.TXM, M.XH, M.DW")
                                       .arg(where),
                                   params);
             q.next();) {
            rows.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString(), q.value(5).toDouble(), q.value(6).toDouble(), q.value(7).toDouble()});
            firstOf.insert(rows.back().code, int(rows.size()) - 1);
        }
        for (QSqlQuery q = db.exec(QStringLiteral("SELECT M.SPBM, SUM(M.SL), SUM(M.JE), SUM(M.ML) FROM XTD_ZB Z, XTD_MX M "
                                                  "WHERE Z.ID = M.ID AND Z.SH = 'T'%1 AND Z.RQ >= ? AND Z.RQ < ? "
                                                  "GROUP BY M.SPBM")
                                       .arg(where),
                                   where.isEmpty() ? params : QVariantList{warehouse, from, end});
             q.next();) {
            const QString code = q.value(0).toString();
            auto it = firstOf.find(code);
            if (it == firstOf.end()) {
                rows.push_back({code, {}, {}, {}, {}, 0, 0, 0});
                it = firstOf.insert(code, int(rows.size()) - 1);
            }
            Row& r = rows[std::size_t(*it)];
            r.quantity -= q.value(1).toDouble();
            r.amount -= q.value(2).toDouble();
            r.margin -= q.value(3).toDouble();
        }
        state.counters["rows"] = double(rows.size());
    }
    label(state);
}

void BM_PerformanceSummary(benchmark::State& state)
{
    const reports::SalesRangeOptions o{rangeStart(int(state.range(0))), shop().lastDay, warehouseOf(int(state.range(1)))};
    for (auto _ : state)
        readAll(state, reports::performanceSummary(o), reports::performanceColumns());
    label(state);
}

// The original summary: sales and returns per handler in two statements joined with the goods,
// merged by handler name.
void BM_PerformanceSummaryPerKind(benchmark::State& state)
{
    db::Database& db = *shop().db;
    const auto [from, end, warehouse, where, params] = perKindRange(state);
    for (auto _ : state) {
        QHash<QString, std::array<double, 6>> rows;
        int sign = 1;
        for (const char* kind : {"XSD", "XTD"}) {
            for (QSqlQuery q = db.exec(QStringLiteral("SELECT Z.JBR, SUM(M.SL), SUM(M.JE), SUM(M.ML), SUM(M.SL * S.TSL), "
                                                      "SUM(M.JE * S.TJE) FROM %1_ZB Z, %1_MX M, BM_SP S "
                                                      "WHERE Z.ID = M.ID AND M.SPBM = S.BM AND Z.SH = 'T' "
                                                      "AND Z.RQ >= ? AND Z.RQ < ?%2 GROUP BY Z.JBR")
                                           .arg(QLatin1String(kind), where),
                                       params);
                 q.next();) {
                auto& r = rows[q.value(0).toString()];
                for (int i = 0; i < 5; ++i)
                    r[std::size_t(i)] += sign * q.value(i + 1).toDouble();
            }
            sign = -1;
        }
        state.counters["rows"] = double(rows.size());
    }
    label(state);
}

// The catch-up before a report: with nothing queued (range 0), and with the shop's last
// 'range' sales written past the postings, as the point-of-sale program writes them (approved
// in the table; taken out of the ledger by an un-approval and a catch-up while the timer stops).
void BM_LedgerCatchUp(benchmark::State& state)
{
    db::Database& db = *shop().db;
    const QString last = QStringLiteral("UPDATE XSD_ZB SET SH = ? WHERE ID IN "
                                        "(SELECT ID FROM XSD_ZB ORDER BY RQ DESC, ID DESC LIMIT %1)")
                             .arg(state.range(0));
    db::catchUpMovementLedger(db);
    for (auto _ : state) {
        if (state.range(0) > 0) {
            state.PauseTiming();
            db.execute(last, {QStringLiteral("F")});
            db::catchUpMovementLedger(db);
            db.execute(last, {QStringLiteral("T")});
            state.ResumeTiming();
        }
        state.counters["documents"] = db::catchUpMovementLedger(db);
    }
}

void ranges(benchmark::internal::Benchmark* b)
{
    b->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_MovementSummaryLedger)->Apply(ranges);
BENCHMARK(BM_MovementSummaryPerKind)->Apply(ranges);
BENCHMARK(BM_SalesRankingLedger)->Apply(ranges);
BENCHMARK(BM_SalesRankingPerKind)->Apply(ranges);
BENCHMARK(BM_PerformanceSummary)->Apply(ranges);
BENCHMARK(BM_PerformanceSummaryPerKind)->Apply(ranges);
BENCHMARK(BM_LedgerCatchUp)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LedgerCatchUp)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
