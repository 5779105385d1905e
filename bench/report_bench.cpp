// Report queries on the generated shop (LANXU_BENCH_SHOP: a SQLite file made by lanxu_generate;
// else LANXU_BENCH_SHOP_PG: "host=...;database=..." of a shop made by lanxu_generate --pg), each
// beside the simple statement of the same report: every row read into a record set and the
// footer sums taken from it, where the report query reads the first screen and then the count and
// the sums from one aggregate statement.
//   - a year of sales lines, category "全部", every warehouse (the simple statement selects the
//     approved numbers in a subquery and joins the goods inside);
//   - a year of sales headers, every warehouse, the whole day, approved or not;
//   - the stock detail of every warehouse and category without empty rows;
//   - the profit and cash window's sums of a year (the simple form: one sum statement per kind);
//   - the journal of a year with its three balances (the simple form reads each of the nine
//     kinds of headers whole and runs nine sums for each balance).
// The simple forms of the last two take whole days as the reports do (RQ >= the first day and
// RQ < the day after the last): RQ holds the time of day, so "RQ <= last day" would leave out
// every document of the last day and of the day before a balance's range.
#include "db/database.h"
#include "db/pg_params.h"
#include "db/recordset.h"
#include "reports/document_lists.h"
#include "reports/line_queries.h"
#include "reports/stock_windows.h"
#include "services/goods_categories.h"
#include "services/reports/journal.h"
#include "services/reports/profit_cash.h"
#include "services/reports/report_query.h"
#include "session/app_context.h"

#include <QDate>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

using lanxu::Decimal;

// Holds the benchmarks' app context on the shop database, and from and to, the calendar year of
// the latest sales header.
struct GeneratedShop {
    lanxu::AppContext ctx;
    lanxu::AppContext* previous = nullptr;
    QDate from, to;

    static GeneratedShop* orSkip(benchmark::State& state);
    static GeneratedShop* open()
    {
        // The lambda runs once and its result, nullptr included, is kept, so the environment is
        // read only on the first call.
        static GeneratedShop* shop = []() -> GeneratedShop* {
            const QString file = qEnvironmentVariable("LANXU_BENCH_SHOP");
            const QString server = qEnvironmentVariable("LANXU_BENCH_SHOP_PG");
            std::unique_ptr<lanxu::db::Database> db;
            // A set SQLite file wins only if it exists; a missing file falls through to the server
            // string, and with neither the shop is nullptr.
            if (!file.isEmpty() && QFileInfo::exists(file))
                db = lanxu::db::Database::openSqliteReadOnly(file);
            else if (!server.isEmpty())
                db = lanxu::db::Database::openPostgres(lanxu::db::parsePgParams(server));
            else
                return nullptr;
            // The shop is never deleted, so the context that setApp installs stays valid for every
            // later benchmark in the process.
            auto* s = new GeneratedShop;
            s->ctx.setDb(std::move(db));
            s->ctx.login().OperatorCode = QStringLiteral("000");
            // From here code that reaches the application context finds this one, with operator
            // "000" logged in.
            s->previous = lanxu::setApp(&s->ctx);
            // The last year with sales.
            const QDateTime last = s->ctx.db().scalar(QStringLiteral("SELECT MAX(RQ) FROM XSD_ZB")).toDateTime();
            // A latest header on any day of a year gives from as January 1 and to as December 31
            // of that year, the whole year every report below reads.
            s->from = QDate(last.date().year(), 1, 1);
            s->to = QDate(last.date().year(), 12, 31);
            return s;
        }();
        return shop;
    }
};

// The shop, or nothing and the benchmark skipped.
GeneratedShop* GeneratedShop::orSkip(benchmark::State& state)
{
    // Every benchmark calls this first and returns at once on nullptr, since its body would
    // otherwise dereference the shop.
    GeneratedShop* shop = open();
    if (!shop)
        state.SkipWithError("neither LANXU_BENCH_SHOP (lanxu_generate --sqlite FILE) nor LANXU_BENCH_SHOP_PG set");
    return shop;
}

void BM_SimpleStatementSalesLinesYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // Both bounds are bound as dates; the approved IDs come from the subquery and the join with
    // BM_SP supplies LB.
    const QString sql = QStringLiteral(
        "select LB,z.rq,z.khmc,x.* from xsd_zb z,xsd_mx x,bm_sp where (x.id in (select ID from xsd_zb where sh='T' "
        "and  RQ>=? and RQ<=? )) and (x.id=z.id) and (x.spbm=bm) order by z.rq asc,x.id asc,x.spbm asc");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        // The record set is told the two joined tables besides XSD_MX, the table it is opened on.
        rs.setExtraTables({QStringLiteral("XSD_ZB"), QStringLiteral("BM_SP")});
        rs.open(QStringLiteral("XSD_MX"), sql, {shop->from, shop->to});
        // The footer sums: jjze adds cost times quantity per row, so a line with JJ 2.50 and SL 4
        // adds 10.00 to it while jj adds only 2.50.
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
        // rows keeps the count of the last iteration for the rows counter.
        rows = rs.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SimpleStatementSalesLinesYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReportQuerySalesLinesYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // The "Tbbxsdmx" spec's source is the report's statement, which ReportQuery runs over the same
    // year as the simple form.
    const auto spec = lanxu::reports::lineQuerySpec(QStringLiteral("Tbbxsdmx"));
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::reports::ReportQuery query(shop->ctx.db(), spec.source);
        // run reads the first screen; runCount and sum then give the total rows and the JJZE
        // footer, and an empty first screen marks the benchmark skipped rather than timing an
        // empty report.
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
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // The time column sj is bounded from '00:00' to '23:59', the whole day, as the report's
    // default.
    const QString sql = QStringLiteral("select * from xsd_zb where RQ>=? and RQ<=?  and sj>='00:00' and sj<='23:59' "
                                       "order by rq asc, id asc");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        rs.open(QStringLiteral("XSD_ZB"), sql, {shop->from, shop->to});
        Decimal total, owed;
        for (int r = 0; r < rs.rowCount(); ++r) {
            // The two footer sums, ZJE and QK, taken through the record set's decimal accessor.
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
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // The list spec keyed by "Tbbxsd" reads the sales headers; ZJE is its footer sum.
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
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // LIKE '%' matches any non-null LB, the all-categories choice, and KCSL <> 0 drops the empty
    // stock rows.
    const QString sql = QStringLiteral("select * from KC_KCDTB K,BM_SP S where K.SPBM=S.BM and (K.KCSL<>0) and S.LB "
                                       "like '%' order by K.CKBM,S.LB,S.BM");
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        rs.setExtraTables({QStringLiteral("BM_SP")});
        // Opened without parameters: the stock detail has no date range.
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
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    const auto spec = lanxu::reports::stockDetailSpec();
    QVariantList params;
    // With an empty category text, categoryCondition builds the condition on s.LB and appends any
    // parameters it needs to params.
    const QString category = lanxu::categoryCondition(QStringLiteral("s.LB"), QString(), params);
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::reports::ReportQuery query(shop->ctx.db(), spec.source);
        // Default dates, since stock has no period, and two conditions each with its own
        // parameters: the nonzero stock and the category.
        query.run({}, {}, {{QStringLiteral("k.KCSL <> 0"), {}}, {category, params}});
        benchmark::DoNotOptimize(query.sum(QStringLiteral("KCJE")));
        rows = query.runCount();
        if (query.rows().rowCount() == 0)
            state.SkipWithError("no rows in the first screen");
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_ReportQueryStockDetail)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SimpleStatementsProfitYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // Each statement ends in a where clause so the date range can be appended with " and"; "where
    // 1=1" gives the two kinds read without approval a clause to attach to.
    const char* statements[] = {
        "select sum(zje) as tzje,sum(sf) as tsf,sum(qk) as tqk from rkd_zb  where SH='T'",
        "select sum(zje) as tzje,sum(sf) as tsf,sum(qk) as tqk,sum(zml) as tzml from xtd_zb  where SH='T'",
        "select sum(je) as tje from zcd_zb where 1=1",
        "select sum(zje) as tzje,sum(ss) as tsf,sum(qk) as tqk from thd_zb where SH='T'",
        "select sum(je) as tzje from czd_zb where SH='T'",
        "select sum(zje) as tzje,sum(ss) as tsf,sum(zl) as tzl,sum(ss_cz) as tcz,sum(ss_sk) as tsk,sum(ss_djq) as tdjq,"
        "sum(qk) as tqk,sum(zml) as tzml from xsd_zb  where SH='T'",
        "select sum(je) as tje from srd_zb where 1=1",
        "select sum(ss) as tje from fkd_zb where SH='T'",
        "select sum(ss) as tje from skd_zb where SH='T'",
    };
    for (auto _ : state) {
        Decimal all;
        for (const char* select : statements) {
            // The end bound is the day after to and exclusive, so the whole last day is read: to
            // of December 31 gives RQ < January 1 of the next year.
            QSqlQuery q = shop->ctx.db().exec(QString::fromUtf8(select) + QStringLiteral(" and RQ>=? and RQ<? "),
                                              {shop->from, shop->to.addDays(1)});
            // Each statement returns one row of sums; a null sum, from no matching headers, counts
            // as zero, and all columns of all nine go into one figure that only keeps the work
            // from being dropped.
            if (q.next())
                for (int i = 0; i < q.record().count(); ++i)
                    all += q.value(i).isNull() ? Decimal() : Decimal::fromVariant(q.value(i), 4);
        }
        benchmark::DoNotOptimize(all);
    }
}
BENCHMARK(BM_SimpleStatementsProfitYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MoneySumsYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    // moneySums with the Profit figures over the same year, the report side of the nine sum
    // statements above.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            lanxu::reports::moneySums(shop->ctx.db(), shop->from, shop->to, lanxu::reports::MoneyFigures::Profit)
                .profit());
}
BENCHMARK(BM_MoneySumsYear)->Unit(benchmark::kMillisecond)->UseRealTime();

// One row of the journal table.
struct JournalRow {
    QString kind, id, date, detail;
    Decimal income, expense;
};

void BM_SimpleStatementsJournalYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    lanxu::db::Database& db = shop->ctx.db();
    // today lies 30 days after the year and closes the balance after it.
    const QDate today = shop->to.addDays(30);
    struct Kind {
        // Each kind sets exactly one of income and expense, the column it adds to that side;
        // partyName is null where the party has no name column, and approved adds SH='T'.
        const char *name, *table, *party, *partyName, *income, *expense;
        bool approved;
    };
    const Kind kinds[] = {
        {"采购入库单", "rkd_ZB", "ghsbm", "ghsmc", nullptr, "SF", true},
        {"采购退货单", "thd_ZB", "ghsbm", "ghsmc", "SS", nullptr, true},
        {"销售出库单", "xsd_ZB", "khbm", "khmc", "sk", nullptr, true},
        {"销售退货单", "xtd_ZB", "khbm", "khmc", nullptr, "SF", true},
        {"付款单", "fkd_ZB", "ghsbm", "ghsmc", nullptr, "SS", true},
        {"收款单", "skd_ZB", "khbm", "khmc", "SS", nullptr, true},
        {"充值单", "czd_ZB", "kh", nullptr, "JE", nullptr, true},
        {"其他收入单", "srd_ZB", "xm", nullptr, "JE", nullptr, false},
        {"费用支出单", "zcd_ZB", "xm", nullptr, nullptr, "JE", false},
    };
    const auto where = [](const Kind& k) {
        return QString::fromLatin1(k.approved ? " where SH='T' and RQ>=? and RQ<?" : " where RQ>=? and RQ<?");
    };
    // The nine sums of one balance, over the days [from, end).
    const auto balance = [&](const QDate& from, const QDate& end) {
        Decimal income, expense;
        for (const Kind& k : kinds) {
            const char* column = k.income ? k.income : k.expense;
            const QVariant sum = db.scalar(QStringLiteral("select sum(%1) as TJE from %2").arg(QString::fromLatin1(column),
                                                                                                QString::fromLatin1(k.table)) +
                                               where(k),
                                           {from, end});
            (k.income ? income : expense) += sum.isNull() ? Decimal() : Decimal::fromVariant(sum, 4);
        }
        return income - expense;
    };
    qint64 rows = 0;
    for (auto _ : state) {
        std::vector<JournalRow> table;
        Decimal income, expense;
        for (const Kind& k : kinds) {
            // Each kind's headers of the year are read whole, every column, under the same where
            // as the sums.
            QSqlQuery q = db.exec(QStringLiteral("select * from %1").arg(QString::fromLatin1(k.table)) + where(k),
                                  {shop->from, shop->to.addDays(1)});
            const QSqlRecord r = q.record();
            // indexOf gives -1 for a column the result lacks; the name and money columns are
            // looked up only when the kind names them.
            const int id = r.indexOf(QStringLiteral("ID")), rq = r.indexOf(QStringLiteral("RQ"));
            const int party = r.indexOf(QString::fromLatin1(k.party));
            const int partyName = k.partyName ? r.indexOf(QString::fromLatin1(k.partyName)) : -1;
            const int in = k.income ? r.indexOf(QString::fromLatin1(k.income)) : -1;
            const int out = k.expense ? r.indexOf(QString::fromLatin1(k.expense)) : -1;
            while (q.next()) {
                // The detail is "code-name" where a name column exists, else the code alone, and
                // the side the kind lacks stays a zero Decimal.
                JournalRow row{QString::fromUtf8(k.name), q.value(id).toString(), q.value(rq).toString(),
                               partyName >= 0 ? q.value(party).toString() + QLatin1Char('-') + q.value(partyName).toString()
                                              : q.value(party).toString(),
                               in >= 0 ? Decimal::fromVariant(q.value(in), 4) : Decimal(),
                               out >= 0 ? Decimal::fromVariant(q.value(out), 4) : Decimal()};
                income += row.income;
                expense += row.expense;
                table.push_back(std::move(row));
            }
        }
        // The table's index: by number ("按单号排序").
        std::sort(table.begin(), table.end(), [](const JournalRow& a, const JournalRow& b) {
            // Sorted by ID text, with the kind name breaking ties between equal numbers of
            // different kinds.
            return a.id != b.id ? a.id < b.id : a.kind < b.kind;
        });
        benchmark::DoNotOptimize(income - expense);
        // The balance before the year runs from the fixed earliest day up to from; the one after
        // runs from the day after to through today, 30 days.
        benchmark::DoNotOptimize(balance(QDate(1905, 6, 20), shop->from));
        benchmark::DoNotOptimize(balance(shop->to.addDays(1), today.addDays(1)));
        rows = qint64(table.size());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SimpleStatementsJournalYear)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JournalYear(benchmark::State& state)
{
    GeneratedShop* shop = GeneratedShop::orSkip(state);
    if (!shop)
        return;
    const QDate today = shop->to.addDays(30);
    qint64 rows = 0;
    for (auto _ : state) {
        lanxu::db::RecordSet rs(shop->ctx.db());
        // readJournal fills rs with the year's rows in number order and returns the balances;
        // rs.rowCount then gives the rows counter, as table.size does in the simple form.
        const auto balances =
            lanxu::reports::readJournal(rs, shop->from, shop->to, today, lanxu::reports::JournalOrder::ByNumber);
        benchmark::DoNotOptimize(balances.before.balance());
        rows = rs.rowCount();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_JournalYear)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
