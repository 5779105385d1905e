// Report queries on the generated shop (LANXU_BENCH_SHOP: a SQLite file made by lanxu_generate),
// each beside the simple statement of the same report: every row read into a record set and the
// footer sums taken from it, where the report query reads the first screen and then the count and
// the sums from one aggregate statement.
//   - a year of sales lines, category "全部", every warehouse (the simple statement selects the
//     approved numbers in a subquery and joins the goods inside);
//   - a year of sales headers, every warehouse, the whole day, approved or not;
//   - the stock detail of every warehouse and category without empty rows.
#include "db/database.h"
#include "db/recordset.h"
#include "reports/document_lists.h"
#include "reports/line_queries.h"
#include "reports/stock_windows.h"
#include "services/goods_categories.h"
#include "services/reports/report_query.h"
#include "session/app_context.h"

#include <QDate>
#include <QFileInfo>
#include <benchmark/benchmark.h>

namespace {

using lanxu::Decimal;

struct GeneratedShop {
    lanxu::AppContext ctx;
    lanxu::AppContext* previous = nullptr;
    QDate from, to;

    static GeneratedShop* open()
    {
        static GeneratedShop* shop = []() -> GeneratedShop* {
            const QString file = qEnvironmentVariable("LANXU_BENCH_SHOP");
            if (file.isEmpty() || !QFileInfo::exists(file))
                return nullptr;
            auto* s = new GeneratedShop;
            s->ctx.setDb(lanxu::db::Database::openSqliteReadOnly(file));
            s->ctx.login().OperatorCode = QStringLiteral("000");
            s->previous = lanxu::setApp(&s->ctx);
            // The last year with sales.
            const QDateTime last = s->ctx.db().scalar(QStringLiteral("SELECT MAX(RQ) FROM XSD_ZB")).toDateTime();
            s->from = QDate(last.date().year(), 1, 1);
            s->to = QDate(last.date().year(), 12, 31);
            return s;
        }();
        return shop;
    }
};

const char* NoShopText = "LANXU_BENCH_SHOP not set to a shop made by lanxu_generate --sqlite FILE";

void BM_SimpleStatementSalesLinesYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const QString sql = QStringLiteral(
        "select LB,z.rq,z.khmc,x.* from xsd_zb z,xsd_mx x,bm_sp where (x.id in (select ID from xsd_zb where sh='T' "
        "and  RQ>=? and RQ<=? )) and (x.id=z.id) and (x.spbm=bm) order by z.rq asc,x.id asc,x.spbm asc");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        rs.setExtraTables({QStringLiteral("XSD_ZB"), QStringLiteral("BM_SP")});
        rs.open(QStringLiteral("XSD_MX"), sql, {shop->from, shop->to});
        Decimal sl, je, jj, jjze, ml;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const Decimal quantity = rs.decimal(r, u"SL");
            const Decimal cost = rs.decimal(r, u"JJ");
            sl += quantity;
            je += rs.decimal(r, u"JE");
            jj += cost;
            jjze += cost * quantity;
            ml += rs.decimal(r, u"ML");
        }
        benchmark::DoNotOptimize(jjze);
        rows = rs.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SimpleStatementSalesLinesYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportQuerySalesLinesYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const auto spec = lanxu::reports::lineQuerySpec(QStringLiteral("Tbbxsdmx"));
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::reports::ReportQuery query(shop->ctx.db(), spec.source);
        query.run(shop->from, shop->to);
        benchmark::DoNotOptimize(query.sum(QStringLiteral("JJZE")));
        rows = query.runCount();
        if (query.rows().rowCount() == 0)
            state.SkipWithError("no rows in the first screen");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportQuerySalesLinesYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimpleStatementSalesListYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const QString sql = QStringLiteral("select * from xsd_zb where RQ>=? and RQ<=?  and sj>='00:00' and sj<='23:59' "
                                       "order by rq asc, id asc");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        rs.open(QStringLiteral("XSD_ZB"), sql, {shop->from, shop->to});
        Decimal total, owed;
        for (int r = 0; r < rs.rowCount(); ++r) {
            total += rs.decimal(r, u"ZJE");
            owed += rs.decimal(r, u"QK");
        }
        benchmark::DoNotOptimize(total);
        rows = rs.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SimpleStatementSalesListYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportQuerySalesListYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const auto spec = lanxu::reports::documentListSpec(QStringLiteral("Tbbxsd"));
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::reports::ReportQuery query(shop->ctx.db(), spec.source);
        query.run(shop->from, shop->to);
        benchmark::DoNotOptimize(query.sum(QStringLiteral("ZJE")));
        rows = query.runCount();
        if (query.rows().rowCount() == 0)
            state.SkipWithError("no rows in the first screen");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportQuerySalesListYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimpleStatementStockDetail(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const QString sql = QStringLiteral("select * from KC_KCDTB K,BM_SP S where K.SPBM=S.BM and (K.KCSL<>0) and S.LB "
                                       "like '%' order by K.CKBM,S.LB,S.BM");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        rs.setExtraTables({QStringLiteral("BM_SP")});
        rs.open(QStringLiteral("KC_KCDTB"), sql);
        Decimal quantity, value;
        for (int r = 0; r < rs.rowCount(); ++r) {
            quantity += rs.decimal(r, u"KCSL");
            value += rs.decimal(r, u"KCJE");
        }
        benchmark::DoNotOptimize(value);
        rows = rs.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SimpleStatementStockDetail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportQueryStockDetail(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::open();
    if (!shop) {
        state.SkipWithError(NoShopText);
        return;
    }
    const auto spec = lanxu::reports::stockDetailSpec();
    QVariantList params;
    const QString category = lanxu::categoryCondition(QStringLiteral("s.LB"), QString(), params);
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::reports::ReportQuery query(shop->ctx.db(), spec.source);
        query.run({}, {}, {{QStringLiteral("k.KCSL <> 0"), {}}, {category, params}});
        benchmark::DoNotOptimize(query.sum(QStringLiteral("KCJE")));
        rows = query.runCount();
        if (query.rows().rowCount() == 0)
            state.SkipWithError("no rows in the first screen");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportQueryStockDetail)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
