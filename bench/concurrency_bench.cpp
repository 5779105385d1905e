// N workstations approving sales at once on one PostgreSQL server (LANXU_BENCH_PG): a small
// generated shop in a fresh database, 400 unapproved sales of 10 lines over its most sold goods
// and first members, shared out among N connections that each approve through the posting
// service. Wall time for all of them, then the consistency check of stock and member totals; a
// single difference fails the run.
#include "bench_support.h"
#include "db/migrations.h"
#include "services/stock_posting.h"
#include "shop/shop_check.h"
#include "shop/shop_generator.h"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

constexpr int Sales = 400;
constexpr int LinesPerSale = 10;

lanxu::shop::ShopSize contendedShop()
{
    lanxu::shop::ShopSize s;
    s.goods = 400;
    s.categories = 10;
    s.members = 100;
    s.suppliers = 5;
    s.salesLines = 2000;
    s.days = 20;
    return s;
}

void BM_ConcurrentSalesApproval(benchmark::State& state)
{
    const auto server = lanxu::bench::PgBenchDatabase::server();
    if (!server) {
        state.SkipWithError(lanxu::bench::NoServerText);
        return;
    }
    const int workers = int(state.range(0));
    lanxu::bench::PgBenchDatabase database(*server);
    auto db = database.connect();
    lanxu::db::migrate(*db);
    lanxu::shop::generateShop(*db, contendedShop());
    db->execute(QStringLiteral("INSERT INTO BM_YG (BM, MC) VALUES ('900', 'bench')"));
    const QStringList ids = lanxu::shop::addUnapprovedSales(*db, contendedShop(), Sales, LinesPerSale);

    const auto approvedSales = [&db] {
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM XSD_ZB WHERE SH = 'T'")).toInt();
    };
    const int before = approvedSales();
    std::atomic<int> next{0};
    std::atomic<int> failed{0};
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int w = 0; w < workers; ++w)
            threads.emplace_back([&] {
                // Each workstation its own connection, opened in its own thread.
                auto own = database.connect();
                const lanxu::PostingKind& kind = *lanxu::findPostingKind(u"XSD");
                for (int i = next++; i < ids.size(); i = next++) {
                    const lanxu::PostingResult r = lanxu::postDocument(*own, QStringLiteral("900"), kind, ids[i],
                                                                       lanxu::PostingOperation::Approve, {});
                    if (!r.posted()) {
                        std::fprintf(stderr, "%s: %s\n", qPrintable(ids[i]), qPrintable(r.reason));
                        ++failed;
                    }
                }
            });
        for (std::thread& t : threads)
            t.join();
    }

    const auto differences = lanxu::shop::checkShop(*db);
    for (const auto& d : differences)
        std::fprintf(stderr, "%s\n", qPrintable(lanxu::shop::differenceText(d)));
    const int approved = approvedSales() - before;
    state.counters["sales_per_s"] = benchmark::Counter(double(approved), benchmark::Counter::kIsRate);
    state.counters["failed"] = double(failed);
    state.counters["differences"] = double(differences.size());
    if (!differences.empty() || failed > 0 || approved != Sales)
        state.SkipWithError("postings failed or stock and member totals differ from the documents");
    db.reset();
    database.drop();
}
BENCHMARK(BM_ConcurrentSalesApproval)
    ->Arg(1)->Arg(2)->Arg(4)->Arg(8)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
