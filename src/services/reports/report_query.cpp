/*
 * Reads a report from one schema table a page at a time, and reads its count and sums with a
 * separate aggregate statement. run sets the date range and conditions, reads the first page and
 * the unfiltered count, and reads the filtered count and sums too when a filter is set. fetchMore
 * and fetchAll append pages, using the number of rows already held as the OFFSET, until
 * shownCount_ is reached. runStatement instead opens a complete Statement and takes its count and
 * sums from the rows in memory, which turns paging and filter re-reads off. whereClause builds
 * both the condition text and its parameters, so the text and the parameter list come out in the
 * same order.
 */
#include "services/reports/report_query.h"

#include "db/schema.h"

#include <QSqlQuery>
#include <limits>
#include <stdexcept>

namespace lanxu::reports {

// Puts a backslash before each backslash, % and _ for use with ESCAPE '\'; for example "a%_b"
// becomes "a\%\_b".
QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Checks the requested columns against the schema and keeps the schema's spelling. An empty list
// takes every column of the table in schema order.
ReportQuery::ReportQuery(db::Database& db, ReportSource source)
    : db_(db), source_(std::move(source)), rows_(std::make_unique<db::RecordSet>(db))
{
    rows_->setExtraTables(source_.extraTables);
    rows_->setResultColumns(source_.resultColumns);
    const db::TableDef* def = db::findTable(source_.table);
    if (!def)
        throw std::invalid_argument("report on an unknown table");
    if (source_.columns.isEmpty()) {
        for (const db::ColumnDef& c : def->columns)
            columns_ << c.name;
    } else {
        for (const QString& c : source_.columns) {
            const db::ColumnDef* cd = def->column(c);
            if (!cd)
                throw std::invalid_argument("report column not in its table");
            columns_ << cd->name;
        }
    }
}

// Matches names case-insensitively; a name that is not among the columns is ignored.
void ReportQuery::removeColumns(const QStringList& columns)
{
    for (const QString& c : columns)
        columns_.removeIf([&](const QString& x) { return x.compare(c, Qt::CaseInsensitive) == 0; });
}

QString ReportQuery::qualified(const QString& column) const
{
    // A name that already holds a dot is taken as qualified and left as it is.
    if (source_.alias.isEmpty() || column.contains(QLatin1Char('.')))
        return column;
    return source_.alias + QLatin1Char('.') + column;
}

QString ReportQuery::whereClause(QVariantList& params, bool withFilter) const
{
    // The always-true start lets every later condition be added with " AND ".
    QString where = QStringLiteral(" WHERE 1 = 1");
    if (source_.dated) {
        where += QStringLiteral(" AND ") +
                 (source_.dateCondition.isEmpty()
                      ? QStringLiteral("%1 >= ? AND %1 < ?").arg(qualified(source_.dateColumn))
                      : source_.dateCondition);
        // The parameters follow the placeholders: the two dates, then each condition's own
        // parameters, then one pattern per filter column.
        params << from_ << to_.addDays(1);
    }
    for (const QString& c : source_.fixedConditions)
        where += QStringLiteral(" AND ") + c;
    for (const Condition& c : conditions_) {
        where += QStringLiteral(" AND ") + c.sql;
        params += c.params;
    }
    if (withFilter && !filter_.isEmpty() && !source_.filterColumns.isEmpty()) {
        const QString pattern = QLatin1Char('%') + likeLiteral(filter_) + QLatin1Char('%');
        QStringList alternatives;
        for (const QString& col : source_.filterColumns) {
            // A dotted column is not looked up and counts as text. A schema column of another
            // type, or an unknown one, is cast to TEXT so that LIKE can match it.
            const db::ColumnDef* cd = col.contains(QLatin1Char('.')) ? nullptr : db::findColumn(source_.table, col);
            const bool text = cd ? cd->type == db::ColumnType::Text : col.contains(QLatin1Char('.'));
            const QString expr = text
                                     ? qualified(cd ? cd->name : col)
                                     : QStringLiteral("CAST(%1 AS TEXT)").arg(qualified(col));
            alternatives << expr + QStringLiteral(" LIKE ? ESCAPE '\\'");
            params << pattern;
        }
        where += QStringLiteral(" AND (") + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    return where;
}

QString ReportQuery::rowStatement() const
{
    QStringList cols = source_.extraColumns;
    for (const QString& c : columns_)
        cols << qualified(c);
    QStringList order;
    for (const QString& c : source_.orderBy)
        order << qualified(c);
    // The text is built again here; callers take the matching parameters from their own
    // whereClause call with the same filter setting.
    QVariantList ignored;
    QString sql = QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                  source_.table;
    if (!source_.alias.isEmpty())
        sql += QLatin1Char(' ') + source_.alias;
    if (!source_.join.isEmpty())
        sql += QLatin1Char(' ') + source_.join;
    sql += whereClause(ignored);
    if (!order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    return sql;
}

QString ReportQuery::aggregateStatement(bool withFilter) const
{
    QString sql = QStringLiteral("SELECT COUNT(*)");
    for (const QString& c : source_.sumColumns)
        sql += QStringLiteral(", SUM(%1)").arg(source_.sumExpressions.value(c, qualified(c)));
    sql += QStringLiteral(" FROM ") + source_.table;
    if (!source_.alias.isEmpty())
        sql += QLatin1Char(' ') + source_.alias;
    if (!source_.join.isEmpty())
        sql += QLatin1Char(' ') + source_.join;
    QVariantList ignored;
    return sql + whereClause(ignored, withFilter);
}

void ReportQuery::readAggregate(bool withFilter)
{
    QVariantList params;
    whereClause(params, withFilter);
    QSqlQuery q = db_.exec(aggregateStatement(withFilter), params);
    QHash<QString, Decimal> sums;
    qint64 count = 0;
    if (q.next()) {
        count = q.value(0).toLongLong();
        for (int i = 0; i < source_.sumColumns.size(); ++i) {
            const QString name = source_.sumColumns[i].toUpper();
            const db::ColumnDef* cd = db::findColumn(source_.table, name);
            // A sum of an expression is an amount: four decimals.
            const QVariant raw = q.value(i + 1);
            const Decimal sum = raw.isNull() ? Decimal()
                                : cd      ? db::fromDatabase(*cd, raw).value<Decimal>()
                                          : Decimal::fromVariant(raw, 4);
            sums.insert(name, sum);
        }
    }
    // Only the unfiltered read sets runCount_. The shown count and sums come from the filtered
    // read when a filter is set, and otherwise from the unfiltered one.
    if (!withFilter)
        runCount_ = count;
    if (withFilter || filter_.isEmpty()) {
        sums_ = std::move(sums);
        shownCount_ = count;
    }
}

void ReportQuery::readPage(qint64 limit)
{
    QVariantList params;
    whereClause(params);
    // When ran_ is false the rows are replaced from offset 0. Otherwise the read continues after
    // the rows held: with 100 rows and pageSize 100 it reads LIMIT 100 OFFSET 100.
    const qint64 offset = ran_ ? rows_->rowCount() : 0;
    params << limit << offset;
    const QString sql = rowStatement() + QStringLiteral(" LIMIT ? OFFSET ?");
    if (offset == 0)
        rows_->open(source_.table, sql, params);
    else
        rows_->appendQuery(sql, params);
}

void ReportQuery::runStatement(const Statement& statement)
{
    ran_ = false;
    try {
        if (statement.prepare)
            statement.prepare(db_);
        rows_->open(QString(), statement.sql, statement.params);
    } catch (...) {
        // After a failure, ran_ tells whether the previous rows are still open and usable.
        ran_ = rows_->isOpen();
        throw;
    }
    computed_ = true;
    // Every row is held, so both counts equal the row count, and computed_ keeps canFetchMore
    // false.
    runCount_ = shownCount_ = rows_->rowCount();
    sums_.clear();
    for (const QString& c : source_.sumColumns)
        if (rows_->columnIndex(c) >= 0)
            sums_.insert(c.toUpper(), rows_->sum(c));
    ran_ = true;
}

void ReportQuery::run(const QDate& from, const QDate& to, std::vector<Condition> conditions)
{
    computed_ = false;
    // The new conditions take effect only when both statements succeeded.
    const QDate oldFrom = from_, oldTo = to_;
    std::vector<Condition> oldConditions = std::move(conditions_);
    from_ = from;
    to_ = to;
    conditions_ = std::move(conditions);
    try {
        // Clearing ran_ makes readPage replace the rows from offset 0.
        ran_ = false;
        readPage(source_.pageSize);
        // The run's count is that of the run itself, without the filter.
        readAggregate(false);
        if (!filter_.isEmpty())
            readAggregate(true);
        ran_ = true;
    } catch (...) {
        from_ = oldFrom;
        to_ = oldTo;
        conditions_ = std::move(oldConditions);
        ran_ = rows_->isOpen();
        throw;
    }
}

void ReportQuery::setFilter(const QString& text)
{
    filter_ = text;
    // Before any run, or for computed rows, only the text is stored; it is used by the next run.
    // If readPage throws here, ran_ stays false and no further pages are fetched.
    if (!ran_ || computed_)
        return;
    ran_ = false;
    readPage(source_.pageSize);
    ran_ = true;
    readAggregate(true);
}

bool ReportQuery::canFetchMore() const
{
    // When a filter is set, shownCount_ is the filtered count, so paging stops at the filtered
    // total.
    return ran_ && !computed_ && rows_->rowCount() < shownCount_;
}

void ReportQuery::fetchMore()
{
    if (canFetchMore())
        readPage(source_.pageSize);
}

void ReportQuery::fetchAll()
{
    // The largest qint64 as LIMIT reads every remaining row in one statement.
    if (canFetchMore())
        readPage(std::numeric_limits<qint64>::max());
}

}  // namespace lanxu::reports
