/*
 * Reads a PostgreSQL query's current row straight from the PGresult that Qt's driver holds, so
 * callers can convert the server's text themselves. next() advances the QSqlQuery, then finds that
 * row's result and index; if the handle is of another type or does not fit, the result is dropped
 * and type() gives 0, so callers fall back to value(). The column types are taken once, at the
 * first usable row. text() reuses a column's previous QString when the bytes repeat.
 */
#include "db/pg_result.h"

#include <QSqlRecord>
#include <QSqlResult>
#include <libpq-fe.h>
#include <string_view>

namespace lanxu::db {

PgResultRow::PgResultRow(QSqlQuery& query) : query_(query), columns_(query.record().count())
{
    lastText_.resize(size_t(columns_));
}

bool PgResultRow::next()
{
    if (!query_.next())
        return false;
    // In single-row mode each row is a result of its own.
    const QVariant handle = query_.result()->handle();
    const bool isResult = qstrcmp(handle.typeName(), "pg_result*") == 0 || qstrcmp(handle.typeName(), "PGresult*") == 0;
    result_ = isResult ? *static_cast<PGresult* const*>(handle.constData()) : nullptr;
    // A forward-only query in single-row mode holds its one row at index 0; otherwise the query's
    // position indexes the result.
    row_ = query_.isForwardOnly() ? 0 : query_.at();
    // A result with another column count than the query's record is not read, since the cached
    // types and column numbers would not match it.
    if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || PQnfields(result_) != columns_) {
        result_ = nullptr;
        types_.clear();
    } else if (types_.empty()) {
        for (int i = 0; i < columns_; ++i)
            types_.push_back(PQftype(result_, i));
    }
    return true;
}

unsigned PgResultRow::type(int column) const
{
    return result_ ? types_[size_t(column)] : 0;
}

bool PgResultRow::isDriverText(int column) const
{
    // text, varchar, bpchar, name and the types of extensions (citext).
    const unsigned t = type(column);
    return t == 25 || t == 1043 || t == 1042 || t == 19 || t >= 16384;
}

bool PgResultRow::isNull(int column) const
{
    return PQgetisnull(result_, row_, column);
}

const char* PgResultRow::bytes(int column) const
{
    return PQgetvalue(result_, row_, column);
}

int PgResultRow::size(int column) const
{
    return PQgetlength(result_, row_, column);
}

QString PgResultRow::text(int column) const
{
    const std::string_view stored(bytes(column), size_t(size(column)));
    // RepeatedText hands back the column's last string when the same bytes come again, and only
    // otherwise builds a new QString from UTF-8.
    return lastText_[size_t(column)].of(stored, [&] { return QString::fromUtf8(stored.data(), qsizetype(stored.size())); });
}

}  // namespace lanxu::db
