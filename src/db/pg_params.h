#pragma once
// Connection settings of a PostgreSQL server written as one text, as the test and benchmark
// environment variables give them.

#include "db/database.h"

namespace lanxu::db {

// "host=...;port=...;user=...;password=...;database=..."; keys not given keep their defaults.
PgParams parsePgParams(const QString& spec);

}  // namespace lanxu::db
