#pragma once
// The query behind a report window: one statement from fixed fragments with every value bound,
// read on demand (the first page at once, more as the grid scrolls), and one aggregate
// statement under the same conditions for the row count and the footer sums. A filter text
// narrows both in the database; the count stays that of the run.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <memory>
#include <vector>

namespace lanxu::reports {

// A condition of a run: SQL from the window's own fragments, with its bound values.
struct Condition {
    QString sql;
    QVariantList params;
};

// A whole statement with its bound values.
struct Statement {
    QString sql;
    QVariantList params;
    // Runs on the connection before the statement is read (the movement ledger's catch-up).
    std::function<void(db::Database&)> prepare;
};

// What a report reads: the rows of one table (its columns converted by the schema), optionally
// joined, between two days, in a fixed order. Column names without a "." are the table's and
// take its alias.
struct ReportSource {
    QString table;                // "XSD_ZB"
    QString alias;                // "c" when the table is joined; empty otherwise
    QString join;                 // "JOIN BM_KH k ON k.BM = c.KHBM"; empty: none
    QStringList columns;          // result columns of the table; empty: every column of the schema
    QStringList extraColumns;     // selected before them from the joined tables ("z.RQ")
    QStringList extraTables;      // whose columns convert the extra columns ("XSD_ZB")
    bool dated = true;            // false: no day range (stock reports)
    QString dateColumn = QStringLiteral("RQ");
    // The day range with two parameters (from, day after to); empty: on dateColumn.
    QString dateCondition;
    QStringList fixedConditions;  // always applied ("z.SH = 'T'")
    QStringList orderBy = {QStringLiteral("RQ"), QStringLiteral("ID")};
    QStringList filterColumns;    // a filter text matches any of them as text
    QStringList sumColumns;       // footer sums
    QHash<QString, QString> sumExpressions;  // a sum of an expression instead of the column
    int pageSize = 200;
    // The computed columns of a grouped result (runStatement), typed here; the other result
    // columns are typed by the table and extraTables.
    std::vector<db::ColumnDef> resultColumns;
};

class ReportQuery {
public:
    ReportQuery(db::Database& db, ReportSource source);

    const ReportSource& source() const { return source_; }
    // Leaves columns out of the result (cost and margin without right "10"); before the run.
    void removeColumns(const QStringList& columns);
    QStringList columns() const { return columns_; }

    // Runs the report for the days from..to (both whole days included; a date stored with a time
    // of day counts on its day; ignored when the source is not dated) under the extra
    // conditions, with the current filter. Throws DbError; the previous result then stays.
    void run(const QDate& from, const QDate& to, std::vector<Condition> conditions = {});
    // Runs a grouped statement of the window's own (a computed result, small enough to read
    // whole): every row is read at once, the sums are those of the rows and a filter text has
    // no effect. Throws DbError; the previous result then stays.
    void runStatement(const Statement& statement);
    bool hasRun() const { return ran_; }
    // Sets the filter text and, after a run, reads the first page and the sums again. A "%", "_"
    // or quote typed matches itself; an empty text shows every row of the run.
    void setFilter(const QString& text);
    // The columns a filter text searches (from the next setFilter on).
    void setFilterColumns(const QStringList& columns) { source_.filterColumns = columns; }
    QString filter() const { return filter_; }

    // The rows read so far (the grid's record set).
    db::RecordSet& rows() { return *rows_; }
    // Rows of the result (filtered) not read yet.
    bool canFetchMore() const;
    // Reads the next page.
    void fetchMore();
    // Reads every row left (print and export take the whole result).
    void fetchAll();

    // Rows of the run, without the filter.
    qint64 runCount() const { return runCount_; }
    // Rows of the result with the filter.
    qint64 shownCount() const { return shownCount_; }
    // Sum of a sum column over the filtered result.
    Decimal sum(const QString& column) const { return sums_.value(column.toUpper()); }

    // The statements of the last run (for tests and benchmarks).
    QString rowStatement() const;
    QString aggregateStatement(bool withFilter = true) const;

private:
    QString qualified(const QString& column) const;
    QString whereClause(QVariantList& params, bool withFilter = true) const;
    // Count and sums with or without the filter: without it the run's count, with it (or when
    // no filter is set) the shown count and the footer sums.
    void readAggregate(bool withFilter);
    void readPage(qint64 limit);

    db::Database& db_;
    ReportSource source_;
    QStringList columns_;
    std::unique_ptr<db::RecordSet> rows_;
    QDate from_;
    QDate to_;
    std::vector<Condition> conditions_;
    QString filter_;
    bool ran_ = false;
    bool computed_ = false;  // the rows of runStatement()
    qint64 runCount_ = 0;
    qint64 shownCount_ = 0;
    QHash<QString, Decimal> sums_;
};

// Text matched as itself by LIKE ... ESCAPE '\': "%", "_" and "\" escaped.
QString likeLiteral(const QString& text);

}  // namespace lanxu::reports
