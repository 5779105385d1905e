/*
 * Wraps one prepared SQLite statement. The constructor prepares the text, refuses any second
 * statement, checks the parameter count and binds each value, so every later call finds either a
 * ready statement or a kept error. next() steps through the rows, and the column readers read the
 * current row through the C interface. A failure in fail() or next() finalizes the statement and
 * clears the handle; after that next() returns false and error() keeps the reason.
 */
#include "db/sqlite_statement.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <sqlite3.h>
#include <string_view>

namespace lanxu::db {

namespace {

// A value the driver binds as NULL.
bool isNullValue(const QVariant& v)
{
    // These all bind as NULL: a null QVariant, a held null QString or QByteArray, a null QDate, or
    // an invalid QDateTime or QTime. An empty but non-null QString binds as text.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    // The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the text, so
    // a temporary such as a formatted date may die right after the call.
    return sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * sizeof(QChar)), SQLITE_TRANSIENT);
}

int bind(sqlite3_stmt* stmt, int index, const QVariant& v)
{
    if (isNullValue(v))
        return sqlite3_bind_null(stmt, index);
    switch (v.typeId()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(stmt, index, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(stmt, index, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, v.toDouble());
    // UInt goes through the 64-bit bind, so values above 2147483647 keep their magnitude.
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(stmt, index, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        // Times are stored as text: QTime(10,30,0,250) gives 10:30:00.250, and date-times are ISO
        // text with milliseconds.
        return bindText(stmt, index, v.toTime().toString(u"hh:mm:ss.zzz"));
    case QMetaType::QString:
        return bindText(stmt, index, *static_cast<const QString*>(v.constData()));
    default:
        return bindText(stmt, index, v.toString());
    }
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* connection, const QString& sql, const QVariantList& values)
    : connection_(connection)
{
    const void* tail = nullptr;
    // The byte count includes the terminating null of utf16(). tail receives the point where
    // parsing stopped.
    const int rc = sqlite3_prepare16_v2(connection_, sql.utf16(), int((sql.size() + 1) * sizeof(QChar)), &stmt_, &tail);
    if (rc != SQLITE_OK) {
        fail("Unable to execute statement", QSqlError::StatementError, rc);
        return;
    }
    // Anything but whitespace after the first statement is refused: "SELECT 1; SELECT 2" leaves "
    // SELECT 2" and fails, while "SELECT 1;  " passes.
    if (tail && !QStringView(static_cast<const char16_t*>(tail)).trimmed().isEmpty()) {
        fail("Unable to execute multiple statements at a time", QSqlError::StatementError, SQLITE_MISUSE);
        return;
    }
    // Every '?' needs exactly one value. This error carries no SQLite message or code, and
    // columns_ stays 0.
    if (sqlite3_bind_parameter_count(stmt_) != values.size()) {
        error_ = QSqlError(QCoreApplication::translate("QSQLiteResult", "Parameter count mismatch"), QString(),
                           QSqlError::StatementError);
        return;
    }
    for (int i = 0; i < values.size(); ++i) {
        const int bound = bind(stmt_, i + 1, values[i]);
        if (bound != SQLITE_OK) {
            fail("Unable to bind parameters", QSqlError::StatementError, bound);
            return;
        }
    }
    // Set only after full success, so columnCount() is 0 after any failure in the constructor.
    columns_ = sqlite3_column_count(stmt_);
    lastText_.resize(size_t(columns_));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(stmt_);
}

void SqliteStatement::fail(const char* what, QSqlError::ErrorType type, int code)
{
    error_ = QSqlError(QCoreApplication::translate("QSQLiteResult", what),
                       QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(connection_))), type,
                       QString::number(code));
    // Finalizing a null statement does nothing, so a failed prepare is covered too. Clearing stmt_
    // makes next() and the destructor see no statement.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    columns_ = 0;
}

bool SqliteStatement::next()
{
    if (!stmt_)
        return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // SQLITE_ERROR is generic: the reset gives the specific code.
    const int code = rc == SQLITE_ERROR || rc == SQLITE_CONSTRAINT ? sqlite3_reset(stmt_) : rc;
    error_ = QSqlError(QCoreApplication::translate("QSQLiteResult", "Unable to fetch row"),
                       QString::fromUtf16(static_cast<const char16_t*>(sqlite3_errmsg16(connection_))),
                       QSqlError::ConnectionError, QString::number(code));
    // Once finalized, every later next() returns false while error_ keeps this failure.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return false;
}

QString SqliteStatement::columnName(int column) const
{
    // Every double quote is removed, wherever it stands: a name given as "total" becomes total.
    return QString::fromUtf16(static_cast<const char16_t*>(sqlite3_column_name16(stmt_, column))).remove(u'"');
}

SqliteStatement::Type SqliteStatement::type(int column) const
{
    return Type(sqlite3_column_type(stmt_, column));
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

double SqliteStatement::real(int column) const
{
    return sqlite3_column_double(stmt_, column);
}

QString SqliteStatement::text(int column) const
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // For a NULL value bytes is null and size is 0, so the view falls back to an empty string.
    const int size = sqlite3_column_bytes(stmt_, column);
    return lastText_[size_t(column)].of(std::string_view(bytes ? bytes : "", size_t(size)), [&] {
        // Most stored texts (codes, numbers, dates) are ASCII: widened directly, without SQLite's
        // conversion to UTF-16 in a buffer of its own.
        bool ascii = true;
        // "2024-01-05" has only bytes below 0x80 and is widened by fromLatin1. "café" holds a
        // two-byte UTF-8 sequence, so SQLite is asked for UTF-16 instead.
        for (int i = 0; i < size && ascii; ++i)
            ascii = static_cast<unsigned char>(bytes[i]) < 0x80;
        if (ascii)
            return QString::fromLatin1(bytes, size);
        const auto* wide = static_cast<const QChar*>(sqlite3_column_text16(stmt_, column));
        // The UTF-16 byte count is halved to give the QChar count.
        return QString(wide, sqlite3_column_bytes16(stmt_, column) / qsizetype(sizeof(QChar)));
    });
}

QStringView SqliteStatement::asciiText(int column, char16_t* buffer, qsizetype size) const
{
    return asciiView(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                     sqlite3_column_bytes(stmt_, column), buffer, size);
}

QVariant SqliteStatement::value(int column) const
{
    switch (type(column)) {
    case Blob:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, column)),
                          sqlite3_column_bytes(stmt_, column));
    case Integer:
        return integer(column);
    case Real:
        return real(column);
    case Null:
        // NULL gives a null QVariant typed as QString, not an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case Text:
        // Text leaves the switch, so any code outside the five cases is also read as text.
        break;
    }
    return text(column);
}

}  // namespace lanxu::db
