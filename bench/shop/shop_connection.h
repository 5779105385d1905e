#pragma once
// Where the shop commands and benchmarks find a database: a SQLite file, or a database on a
// PostgreSQL server named by an environment variable (so no password stands on a command line).

#include "db/database.h"

#include <QStringList>
#include <memory>
#include <optional>

namespace lanxu::shop {

// The server and database of LANXU_BENCH_PG ("host=...;port=...;user=...;password=...;
// database=..."), or nothing when it is not set.
std::optional<db::PgParams> benchServer();

// Opens the database the arguments name: "--sqlite FILE" (created when missing and 'create' is
// set) or "--pg" (benchServer()). Removes those arguments from 'args'. Throws DbError, or
// std::invalid_argument with the usage text when neither is given or the file is missing.
std::unique_ptr<db::Database> openShop(QStringList& args, bool create);

// The value after 'option' in 'args' (both removed), or 'fallback'.
QString takeOption(QStringList& args, const QString& option, const QString& fallback = {});

}  // namespace lanxu::shop
