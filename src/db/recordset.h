#pragma once
// Rows of a query held in memory with per-row state, edited in batch and written back by key.
// Backs the grids, the code tables and the document lines.

#include "db/database.h"
#include "base/decimal.h"
#include "db/schema.h"

#include <QBitArray>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>
#include <vector>

namespace lanxu::db {

enum class RowState { Unchanged, New, Changed };

// A save refused because a column this list changed was changed in the table since the list read
// it, to another value than the list writes.
inline const QString ChangedElsewhereText = QStringLiteral("记录已被其他用户修改，请重新打开后再修改");
class ChangedElsewhereError : public DbError {
public:
    ChangedElsewhereError() : DbError(ChangedElsewhereText) {}
};

class RecordSet : public QObject {
    Q_OBJECT
public:
    explicit RecordSet(Database& db, QObject* parent = nullptr);

    // Runs the query and holds its rows. 'table' names the table that applyUpdates() writes,
    // 'key' its key columns (default: the table's primary key). Values of the table's columns are
    // converted by the schema (Decimal, bool, QDateTime); other columns stay as read.
    void open(const QString& table, const QString& sql, const QVariantList& params = {},
              const QStringList& key = {});
    // Appends the rows of another query with the same columns, converted as open() does (the
    // next page of a long result). Throws DbError, or std::logic_error when the set is not open
    // or the query's columns differ; the rows held stay as they were.
    void appendQuery(const QString& sql, const QVariantList& params = {});
    // Tables whose column definitions convert the result columns the main table lacks (a join);
    // set before open(). Those columns are read only: applyUpdates() never writes them.
    void setExtraTables(const QStringList& tables) { extraTables_ = tables; }
    // Definitions of computed result columns (the sums of a grouped statement) that no table
    // defines; set before open(). Those columns are read only too.
    void setResultColumns(std::vector<ColumnDef> columns) { resultColumns_ = std::move(columns); }
    // Re-runs the last query; pending changes are dropped.
    void requery();
    // Drops rows, columns and pending changes.
    void close();
    bool isOpen() const { return open_; }

    Database& database() const { return db_; }
    QString table() const { return table_; }
    QStringList keyColumns() const { return key_; }

    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return int(columns_.size()); }
    QStringList columnNames() const { return columns_; }
    // Case-insensitive; -1 when missing.
    int columnIndex(QStringView name) const;
    // The schema definition of a column, nullptr for a computed column.
    const ColumnDef* columnDef(int column) const;

    QVariant value(int row, int column) const;
    QVariant value(int row, QStringView column) const;
    QString text(int row, QStringView column) const;
    Decimal decimal(int row, QStringView column) const;
    // The value as the table holds it (read, or last written by this set), whatever was typed
    // since; null for a row not yet written.
    QVariant storedValue(int row, QStringView column) const;
    // Stores a value converted to the column's type; marks the row changed when it differs.
    void setValue(int row, int column, const QVariant& v);
    void setValue(int row, QStringView column, const QVariant& v);

    // Appends a new row (all columns null) and returns its index.
    int appendRow();
    // Inserts a new row before 'row'.
    int insertRow(int row);
    // Removes a row from the list; a stored row is deleted from the table by applyUpdates().
    void deleteRow(int row);

    RowState state(int row) const;
    bool isColumnChanged(int row, int column) const;
    bool hasPendingChanges() const;
    // Whether rows were removed from the list since the last write.
    bool hasPendingDeletes() const { return !deleted_.empty(); }
    // The rows removed since the last write: how many, and a column of one as the table holds it.
    int pendingDeleteCount() const { return int(deleted_.size()); }
    QVariant deletedValue(int index, QStringView column) const;

    // Reorders the rows held by a column (numbers by value, texts without case, empty first),
    // equal values keeping their order; nothing is written.
    void sortRows(QStringView column, Qt::SortOrder order);
    // First row whose column equals the value (text compared without case), or -1.
    int locate(QStringView column, const QVariant& value) const;
    // Sum of a numeric column over all rows.
    Decimal sum(QStringView column) const;

    // Writes pending deletes, updates (only the changed columns, by the original key) and inserts,
    // in that order. Run inside the caller's transaction; throws DbError and leaves every row
    // pending, so a rolled-back save can be corrected and saved again. A changed column whose
    // stored value is no longer the one read (another workstation wrote it) refuses the row with
    // ChangedElsewhereError; columns this list did not change keep what others wrote.
    void applyUpdates();
    // Writes the pending changes of only these columns of one stored row, checked as
    // applyUpdates() does, inside the caller's transaction; the row stays pending.
    void applyColumns(int row, const QStringList& columns);
    // After the caller's commit: the written rows become unchanged.
    void acceptUpdates();
    // A save: applyUpdates() in a transaction of its own, then acceptUpdates(). On failure the
    // transaction is rolled back, DbError is thrown and every row stays pending.
    // 'check', when given, runs inside the transaction before anything is written; what it
    // throws rolls the write back as a failure does. The same for postRow() and postDeletes().
    void save(const std::function<void()>& check = {});
    // Writes the pending change of one row, checked as applyUpdates() does, and accepts it
    // (immediate posting).
    void postRow(int row, const std::function<void()>& check = {});
    // Deletes the rows removed since the last write from the table at once (immediate posting),
    // in one transaction (joining the caller's): on DbError no row is deleted and all stay pending.
    void postDeletes(const std::function<void()>& check = {});
    // Drops all pending changes, restoring the values as read.
    void cancelUpdates();

signals:
    void aboutToReset();
    void reset();
    void rowInserted(int row);
    // Rows first..last were added at the end by appendQuery().
    void rowsAppended(int first, int last);
    void rowRemoved(int row);
    void valueChanged(int row, int column);

private:
    struct Row {
        QVector<QVariant> values;
        QVector<QVariant> original;
        QBitArray changed;  // empty until the first edit
        RowState state = RowState::Unchanged;
    };
    // The definitions that convert the columns of a result, given their names; may throw to refuse them.
    using ColumnTyping = std::function<std::vector<const ColumnDef*>(const QStringList& names)>;
    // Runs a query and returns its rows converted by the definitions 'typesOf' gives. On SQLite
    // the rows are read with the C interface, each value converted once without the driver's
    // QVariant where its stored form allows.
    std::vector<Row> query(const QString& sql, const QVariantList& params, const ColumnTyping& typesOf);
    // Appends a row of the values valueOf(column, definition) gives.
    template <class ValueOf>
    static void addRow(std::vector<Row>& rows, const std::vector<const ColumnDef*>& defs, ValueOf valueOf);
    // Rows as read carry no changed bits until their first edit.
    static bool isChanged(const Row& r, int column) { return column < r.changed.size() && r.changed.testBit(column); }
    QVariant convert(int column, const QVariant& v) const;
    // Index of a column by name; std::out_of_range when the set has none.
    int requireColumn(QStringView name) const;
    // applyUpdates() and the immediate postings write only tables of the schema.
    void requireKnownTable() const;
    // "K1 = ? AND K2 = ?" over the key columns, with the row's key values as read.
    QString keyCondition(const Row& r, QVariantList& params) const;
    void writeRow(const Row& r);
    // Locks the stored row and throws unless its values of 'columns' are still those read.
    void requireStoredAsRead(const Row& r, const std::vector<int>& columns) const;
    void deleteStored(const Row& r);

    Database& db_;
    bool open_ = false;
    QString table_;
    QString sql_;
    QVariantList params_;
    QStringList key_;
    QStringList columns_;
    std::vector<const ColumnDef*> defs_;
    QBitArray fromJoined_;  // columns typed by an extra table
    std::vector<Row> rows_;
    std::vector<Row> deleted_;
    QStringList extraTables_;
    std::vector<ColumnDef> resultColumns_;
};

}  // namespace lanxu::db
