#pragma once
// One statement on a SQLite connection's own handle, stepped with the C interface. It binds and
// reads values as the Qt SQLite driver does (the same types, texts and errors), without the
// driver's per-value QVariants, for readers that convert each column themselves.

#include "db/column_text.h"

#include <QByteArray>
#include <QSqlError>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lanxu::db {

class SqliteStatement {
public:
    // Storage classes of a value (SQLITE_INTEGER ... SQLITE_NULL).
    enum Type { Integer = 1, Real = 2, Text = 3, Blob = 4, Null = 5 };

    // Prepares 'sql' and binds the values (already converted for SQLite) to its '?' marks in order.
    // A failure is kept in error().
    SqliteStatement(sqlite3* connection, const QString& sql, const QVariantList& values);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // Steps to the next row: false at the end and on failure (kept in error()).
    bool next();
    // The driver's error of the preparation, binding or last step; invalid when none failed.
    const QSqlError& error() const { return error_; }

    int columnCount() const { return columns_; }
    // The column's name as the driver's record gives it (without double quotes).
    QString columnName(int column) const;

    // Of the current row:
    Type type(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    QString text(int column) const;
    // The text when it is ASCII, widened into 'buffer' (at least 'size' characters, or it is not
    // used); a null view for longer or other text.
    QStringView asciiText(int column, char16_t* buffer, qsizetype size) const;
    // The value as the driver's QVariant: qint64, double, QString, QByteArray, or a null QString.
    QVariant value(int column) const;

private:
    void fail(const char* what, QSqlError::ErrorType type, int code);

    sqlite3* connection_;
    sqlite3_stmt* stmt_ = nullptr;
    int columns_ = 0;
    QSqlError error_;
    mutable std::vector<RepeatedText> lastText_;
};

}  // namespace lanxu::db
