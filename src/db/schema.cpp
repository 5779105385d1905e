/*
 * Looks up tables and columns of the fixed description by name without regard to case, and turns
 * the description into SQL for SQLite or PostgreSQL: CREATE TABLE, CREATE INDEX and ALTER TABLE
 * ADD COLUMN statements. The create and add-column statements both build their column text through
 * columnSql, so a column added by a migration gets the same type, NOT NULL, DEFAULT and CHECK as
 * one created with its table. The index names come from indexNames, which createStatements also
 * uses. In the other direction, fromDatabase converts a value read from either database to the
 * program's type for its column.
 */
#include "db/schema.h"

#include "base/date_text.h"
#include "base/decimal.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace lanxu::db {

const ColumnDef* TableDef::column(QStringView name) const
{
    // Linear scan in declaration order; the first column matching without case is returned.
    for (const ColumnDef& c : columns)
        if (name.compare(c.name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

const TableDef* findTable(QStringView name)
{
    for (const TableDef& t : tables())
        if (name.compare(t.name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const ColumnDef* findColumn(QStringView table, QStringView column)
{
    const TableDef* t = findTable(table);
    return t ? t->column(column) : nullptr;
}

namespace {

// Identifiers are written unquoted: PostgreSQL folds them to lower case and SQLite compares
// them without case, so statements may spell them in any case.
QString columnSql(const ColumnDef& c, Dialect dialect)
{
    const bool pg = dialect == Dialect::PostgreSQL;
    QString type;
    QString check;
    switch (c.type) {
    case ColumnType::Text:
        // Text compares without case on both: NOCASE collation in SQLite, citext in PostgreSQL.
        type = pg ? QStringLiteral("citext") : QStringLiteral("TEXT COLLATE NOCASE");
        // A length of 0 adds no check; text("BM", 50) on SQLite gives "BM TEXT COLLATE NOCASE
        // CHECK(length(BM)<=50)".
        if (c.length > 0)
            check = QStringLiteral("%1(%2)<=%3")
                        .arg(pg ? QStringLiteral("char_length") : QStringLiteral("length"), c.name)
                        .arg(c.length);
        break;
    case ColumnType::Decimal:
        type = QStringLiteral("NUMERIC(%1,%2)").arg(DecimalPrecision).arg(c.scale);
        break;
    case ColumnType::Integer:
        type = QStringLiteral("INTEGER");
        // SQLite's INTEGER holds 64 bits, so the 32-bit range is kept by a check; PostgreSQL's
        // type bounds it already.
        if (!pg)
            check = QStringLiteral("%1 BETWEEN -2147483648 AND 2147483647").arg(c.name);
        break;
    case ColumnType::SmallInt:
        type = pg ? QStringLiteral("SMALLINT") : QStringLiteral("INTEGER");
        if (!pg)
            check = QStringLiteral("%1 BETWEEN -32768 AND 32767").arg(c.name);
        break;
    case ColumnType::Boolean:
        // SQLite has no boolean type, so the value is an integer held to 0 or 1 by the check.
        type = pg ? QStringLiteral("BOOLEAN") : QStringLiteral("INTEGER");
        if (!pg)
            check = QStringLiteral("%1 IN (0,1)").arg(c.name);
        break;
    case ColumnType::DateTime:
        // SQLite: ISO text, 'yyyy-MM-dd' or 'yyyy-MM-dd HH:mm:ss', so text order is date order.
        type = pg ? QStringLiteral("TIMESTAMP") : QStringLiteral("TEXT");
        break;
    }
    QString sql = c.name + QLatin1Char(' ') + type;
    if (c.notNull)
        sql += QStringLiteral(" NOT NULL");
    if (c.zeroDefault)
        sql += QStringLiteral(" DEFAULT 0");
    if (!check.isEmpty())
        sql += QStringLiteral(" CHECK(%1)").arg(check);
    return sql;
}

}  // namespace

QString addColumnStatement(const TableDef& table, QStringView column, Dialect dialect)
{
    const ColumnDef* c = table.column(column);
    if (!c)
        throw std::invalid_argument("schema: unknown column " + column.toString().toStdString());
    // Example on PostgreSQL: "ALTER TABLE BM_SP ADD COLUMN IF NOT EXISTS TP citext
    // CHECK(char_length(TP)<=255)"; SQLite gets no IF NOT EXISTS.
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2%3")
        .arg(table.name, dialect == Dialect::PostgreSQL ? QStringLiteral("IF NOT EXISTS ") : QString(),
             columnSql(*c, dialect));
}

QString createTableStatement(const TableDef& table, Dialect dialect, const QString& name, const QStringList& moreColumns)
{
    QStringList parts;
    for (const ColumnDef& c : table.columns)
        parts << columnSql(c, dialect);
    parts << moreColumns;
    // A table with an empty key, such as BM_GSXX, gets no PRIMARY KEY clause.
    if (!table.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(table.primaryKey.join(QLatin1Char(',')));
    // The given name may differ from table.name; the extra column texts come after the described
    // columns and before the key.
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(name, parts.join(QStringLiteral(", ")));
}

QStringList indexNames(const TableDef& table)
{
    QStringList out;
    for (const QStringList& index : table.indexes)
        out << QStringLiteral("IX_%1_%2").arg(table.name, index.join(QLatin1Char('_')));
    return out;
}

QStringList createStatements(const TableDef& table, Dialect dialect)
{
    QStringList out;
    out << createTableStatement(table, dialect, table.name);
    const QStringList names = indexNames(table);
    // names[i] belongs to table.indexes[i], since indexNames walks the indexes in the same order.
    for (std::size_t i = 0; i < table.indexes.size(); ++i)
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(names[qsizetype(i)], table.name, table.indexes[i].join(QLatin1Char(',')));
    return out;
}

namespace {

QVariant toBool(const QVariant& raw)
{
    // Text "1", "t" or "true", in any case and with spaces trimmed, is true; other non-empty text
    // is false; blank text is null; numbers are true when non-zero.
    if (raw.typeId() == QMetaType::Bool)
        return raw.toBool();
    if (raw.typeId() == QMetaType::QString || raw.typeId() == QMetaType::QByteArray) {
        const QString s = raw.toString().trimmed().toLower();
        if (s.isEmpty())
            return {};
        return s == QLatin1String("1") || s == QLatin1String("t") || s == QLatin1String("true");
    }
    return raw.toLongLong() != 0;
}

QVariant toDateTime(const QVariant& raw)
{
    if (raw.typeId() == QMetaType::QDateTime)
        return raw.toDateTime();
    if (raw.typeId() == QMetaType::QDate)
        return QDateTime(raw.toDate(), QTime(0, 0));
    // A QString is parsed directly; any other type is parsed through its string form.
    return raw.typeId() == QMetaType::QString ? storedDateTime(*static_cast<const QString*>(raw.constData()))
                                              : storedDateTime(raw.toString());
}

}  // namespace

QVariant storedDateTime(QStringView text)
{
    const QDateTime dt = parseStoredDateTime(text);
    // Text that does not parse gives a null value rather than an invalid QDateTime.
    return dt.isValid() ? QVariant(dt) : QVariant();
}

QVariant fromDatabase(const ColumnDef& column, const QVariant& raw)
{
    if (raw.isNull())
        return {};
    switch (column.type) {
    case ColumnType::Text:
        return raw.toString();
    case ColumnType::Decimal:
        // Blank decimal text reads as null, the same as SQL NULL.
        if (raw.typeId() == QMetaType::QString && raw.toString().trimmed().isEmpty())
            return {};
        // The value is rounded to the column's scale, for example to 4 decimals for an Amount
        // column.
        return Decimal::fromVariant(raw, column.scale).rounded(column.scale).toVariant();
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        return raw.toInt();
    case ColumnType::Boolean:
        return toBool(raw);
    case ColumnType::DateTime:
        return toDateTime(raw);
    }
    // Reached only for a type value outside the enumerators handled above.
    return {};
}

}  // namespace lanxu::db
