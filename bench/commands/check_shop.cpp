// lanxu_check: prints every stock row, member or supplier total that differs from the approved
// documents; exit code 0 when none differs, 1 when some do, 2 when the check could not run.
//
//   lanxu_check --sqlite shop.db
//   LANXU_BENCH_PG="host=127.0.0.1;port=55428;user=me;database=shop" lanxu_check --pg
#include "shop/shop_check.h"
#include "shop/shop_connection.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    try {
        auto db = lanxu::shop::openShop(args, false);
        if (!args.isEmpty())
            throw std::invalid_argument(("unknown argument " + args.first()).toStdString());
        const auto differences = lanxu::shop::checkShop(*db);
        for (const auto& d : differences)
            std::printf("%s\n", qPrintable(lanxu::shop::differenceText(d)));
        std::fprintf(stderr, "%zu values differ from the approved documents\n", differences.size());
        return differences.empty() ? 0 : 1;
    } catch (const lanxu::db::DbError& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(e.message()), qPrintable(e.sql()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    }
    return 2;
}
