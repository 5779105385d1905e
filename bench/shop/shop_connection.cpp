/*
 * Opens the database a shop command names on its command line, taking the options it consumes out
 * of the argument list. PostgreSQL connection details come only from the LANXU_BENCH_PG variable,
 * parsed by db::parsePgParams.
 */
#include "shop/shop_connection.h"

#include "db/pg_params.h"

#include <QFileInfo>
#include <stdexcept>

namespace lanxu::shop {

std::optional<db::PgParams> benchServer()
{
    const QString spec = qEnvironmentVariable("LANXU_BENCH_PG");
    if (spec.isEmpty())
        return std::nullopt;
    return db::parsePgParams(spec);
}

QString takeOption(QStringList& args, const QString& option, const QString& fallback)
{
    const qsizetype i = args.indexOf(option);
    // An option with no value after it yields the fallback and leaves args untouched.
    if (i < 0 || i + 1 >= args.size())
        return fallback;
    const QString value = args[i + 1];
    args.remove(i, 2);
    return value;
}

std::unique_ptr<db::Database> openShop(QStringList& args, bool create)
{
    const QString file = takeOption(args, QStringLiteral("--sqlite"));
    // --sqlite is looked at first, so when both options are given the SQLite file wins and --pg
    // stays in args.
    if (!file.isEmpty()) {
        if (!create && !QFileInfo::exists(file))
            throw std::invalid_argument(("no such file: " + file).toStdString());
        return db::Database::openSqlite(file);
    }
    // removeAll takes out every --pg, however often it was given.
    if (args.removeAll(QStringLiteral("--pg")) > 0) {
        const std::optional<db::PgParams> server = benchServer();
        if (!server || server->database.isEmpty())
            throw std::invalid_argument("--pg needs LANXU_BENCH_PG=\"host=...;port=...;user=...;database=...\"");
        return db::Database::openPostgres(*server);
    }
    throw std::invalid_argument("name the database: --sqlite FILE, or --pg with LANXU_BENCH_PG set");
}

}  // namespace lanxu::shop
