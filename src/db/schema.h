#pragma once
// The one description of every table, from which the DDL of both dialects is generated.

#include "db/database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace lanxu::db {

// Digits of every decimal column: NUMERIC(DecimalPrecision, scale).
inline constexpr int DecimalPrecision = 18;

enum class ColumnType {
    Text,      // length = max characters; 0 = unlimited
    Decimal,   // NUMERIC(DecimalPrecision, scale)
    Integer,   // 32-bit
    SmallInt,  // 16-bit
    Boolean,
    DateTime,  // date and time of day; SQLite stores ISO text ("yyyy-MM-dd" or "yyyy-MM-dd HH:mm:ss")
};

struct ColumnDef {
    QString name;
    ColumnType type = ColumnType::Text;
    int length = 0;  // Text only
    int scale = 0;   // Decimal only
    bool notNull = false;
    bool zeroDefault = false;  // DEFAULT 0: a running total that relative postings add to
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;
    QStringList primaryKey;          // empty: none (BM_GSXX)
    std::vector<QStringList> indexes;  // extra (non-unique) indexes

    // Case-insensitive look-up; nullptr when the table has no such column.
    const ColumnDef* column(QStringView name) const;
};

// The document headers whose line reports read the approved documents of a day range: they
// carry an index (SH, RQ, ID).
const QStringList& approvedByDateTables();

// Every table of the database, in a fixed order.
const std::vector<TableDef>& tables();
// Case-insensitive look-up; nullptr when unknown.
const TableDef* findTable(QStringView name);
// Case-insensitive look-up of a column of a table; nullptr when either is unknown.
const ColumnDef* findColumn(QStringView table, QStringView column);

// CREATE TABLE and CREATE INDEX statements of one table for a dialect.
QStringList createStatements(const TableDef& table, Dialect dialect);
// The CREATE TABLE statement alone, under another name, with further column definitions (SQL
// text) after the described columns.
QString createTableStatement(const TableDef& table, Dialect dialect, const QString& name,
                             const QStringList& moreColumns = {});
// The names of the described indexes, as createStatements() makes them.
QStringList indexNames(const TableDef& table);
// ALTER TABLE ... ADD COLUMN for a column of the description (a migration adding it); on
// PostgreSQL it does nothing when the column exists.
QString addColumnStatement(const TableDef& table, QStringView column, Dialect dialect);

// Converts a value read from the database to the program's type for the column:
// Text -> QString, Decimal -> lanxu::Decimal rounded to the column's scale, Integer/SmallInt -> int,
// Boolean -> bool, DateTime -> QDateTime (QDate-only text gives midnight). NULL stays a null QVariant.
QVariant fromDatabase(const ColumnDef& column, const QVariant& raw);
// A stored date text as fromDatabase() reads it for a DateTime column: the QDateTime, or null.
QVariant storedDateTime(QStringView text);

}  // namespace lanxu::db
