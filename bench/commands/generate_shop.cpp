// lanxu_generate: fills an empty database with the generated shop of the benchmarks, then runs
// the consistency check on it (exit code 1 and the rows that differ when it finds any).
//
//   lanxu_generate --sqlite shop.db [--seed 1] [--scale 1]
//   LANXU_BENCH_PG="host=127.0.0.1;port=55428;user=me;database=shop" lanxu_generate --pg
#include "db/migrations.h"
#include "shop/shop_check.h"
#include "shop/shop_connection.h"
#include "shop/shop_generator.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    try {
        lanxu::shop::ShopSize size;
        // Options are read before openShop, so whatever is still in args afterwards is an unknown
        // argument; a seed that is not a number reads as 0.
        size.seed = lanxu::shop::takeOption(args, QStringLiteral("--seed"), QStringLiteral("1")).toULongLong();
        const double scale = lanxu::shop::takeOption(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
        // A scale that is not a number reads as 0, so "--scale abc" is rejected here just like
        // "--scale 0" or "--scale 11".
        if (scale <= 0 || scale > 10)
            throw std::invalid_argument("--scale takes a number above 0 and up to 10");
        size = size.scaled(scale);
        auto db = lanxu::shop::openShop(args, true);
        if (!args.isEmpty())
            throw std::invalid_argument(("unknown argument " + args.first()).toStdString());

        QElapsedTimer clock;
        clock.start();
        lanxu::db::migrate(*db);
        // Starting at -1 makes the first report, at 0%, always draw the bar.
        int shown = -1;
        const auto counts = lanxu::shop::generateShop(*db, size, [&](qint64 done, qint64 total) {
            // Dividing by at least 1 keeps a total of 0 from dividing by zero; done 1234 of 50000
            // gives 2%.
            const int percent = int(done * 100 / std::max<qint64>(total, 1));
            // The line is redrawn only when the whole percentage changes, at most 101 times.
            if (percent == shown)
                return;
            shown = percent;
            // Fifty characters wide: 37% draws 18 '#' from the first string and 32 '.' from the
            // second, each cut by its %.* precision.
            const int bar = percent / 2;
            std::fprintf(stderr, "\r[%.*s%.*s] %3d%%  %lld / %lld sales lines  %llds", bar,
                         "##################################################", 50 - bar,
                         "..................................................", percent, static_cast<long long>(done),
                         static_cast<long long>(total), static_cast<long long>(clock.elapsed() / 1000));
        });
        // Ends the progress line, which each redraw began with '\r' to overwrite in place.
        std::fprintf(stderr, "\n");
        std::printf("goods %d, members %d, sales %lld with %lld lines, sales returns %lld, purchase receipts %lld, "
                    "purchase returns %lld in %.1f s\n",
                    counts.goods, counts.members, static_cast<long long>(counts.sales),
                    static_cast<long long>(counts.salesLines), static_cast<long long>(counts.salesReturns),
                    static_cast<long long>(counts.receipts), static_cast<long long>(counts.purchaseReturns),
                    double(clock.elapsed()) / 1000.0);
        const auto differences = lanxu::shop::checkShop(*db);
        for (const auto& d : differences)
            std::printf("%s\n", qPrintable(lanxu::shop::differenceText(d)));
        // Differences go to standard output, so they can be captured apart from the progress on
        // standard error.
        std::printf("consistency check: %zu values differ from the approved documents\n", differences.size());
        return differences.empty() ? 0 : 1;
    } catch (const lanxu::db::DbError& e) {
        // The leading newline moves past a half-drawn progress bar.
        std::fprintf(stderr, "\n%s\n%s\n", qPrintable(e.message()), qPrintable(e.sql()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "\n%s\n", e.what());
    }
    // Reached only after an exception, so 2 means the generation or check could not run, unlike 1
    // for differences found.
    return 2;
}
