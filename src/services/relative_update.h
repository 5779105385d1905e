#pragma once
// Relative updates of stored numbers: "column = column + ?" with an empty value counting as 0.

#include "db/database.h"

#include <QString>
#include <QStringView>

namespace lanxu {

// "COALESCE(C, 0) + ?" ('op' '+' or '-') for the assignment "C = ...". SQLite keeps NUMERIC
// values with fractions as doubles; there the result is rounded to the column's scale, so binary
// fractions do not pile up over many postings. PostgreSQL's NUMERIC(18,s) rounds by itself.
// The table and column must be names of the schema.
QString movedColumn(db::Database& db, QStringView table, QStringView column, char op);

}  // namespace lanxu
