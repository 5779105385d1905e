#pragma once
// The current row of a forward-only PostgreSQL query, read from the driver's own result with
// libpq: the stored texts as the server sent them, for readers that convert each column
// themselves instead of taking the driver's per-value QVariant.

#include "db/column_text.h"

#include <QSqlQuery>
#include <QString>
#include <vector>

struct pg_result;

namespace lanxu::db {

class PgResultRow {
public:
    // Type numbers of the server's built-in types read without the driver.
    enum Oid : unsigned { Bool = 16, Int2 = 21, Int4 = 23, Numeric = 1700, Timestamp = 1114 };

    // 'query' is executed, forward-only, on a PostgreSQL connection.
    explicit PgResultRow(QSqlQuery& query);

    // Steps to the next row as QSqlQuery::next() does.
    bool next();
    int columnCount() const { return columns_; }
    // The server's type of a column; 0 when the driver's result is not at hand.
    unsigned type(int column) const;
    // The driver reads the column's values as text (QString::fromUtf8).
    bool isDriverText(int column) const;

    // Of the current row:
    bool isNull(int column) const;
    // The value as the server sent it (text format), null-terminated.
    const char* bytes(int column) const;
    int size(int column) const;
    // The value as the driver's QString::fromUtf8; a text equal to the column's previous one
    // shares its string.
    QString text(int column) const;
    // The driver's QVariant.
    QVariant value(int column) const { return query_.value(column); }

private:
    QSqlQuery& query_;
    pg_result* result_ = nullptr;
    int row_ = 0;
    int columns_ = 0;
    std::vector<unsigned> types_;
    mutable std::vector<RepeatedText> lastText_;
};

}  // namespace lanxu::db
