/*
 * Holds the rows of one query as QVariants converted by their columns' definitions, tracks each
 * row's edits against the values as read, and writes them back as DELETE, UPDATE and INSERT
 * statements found by the key. open() and appendQuery() read through query(), which walks the
 * SQLite statement or the driver's PGresult and converts each value itself where the column's type
 * allows. setValue, insertRow and deleteRow change only memory and emit signals. applyUpdates,
 * postRow and postDeletes write to the database, and the read values are replaced by the written
 * ones only after a commit. Before an UPDATE, the changed columns are read again, and the write is
 * refused if another writer changed them.
 */
#include "db/recordset.h"

#include "base/date_text.h"
#include "db/pg_result.h"
#include "db/sqlite_statement.h"

#include <algorithm>
#include <numeric>
#include <string>

#include <QDateTime>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlError>
#include <QSqlRecord>
#include <cstdlib>
#include <stdexcept>

namespace lanxu::db {

namespace {

bool sameValue(const QVariant& a, const QVariant& b)
{
    // Nulls equal only nulls. A Decimal on either side compares both as Decimals. Other pairs of
    // different types compare by their texts, so an int 5 equals the text "5".
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    const int dec = qMetaTypeId<Decimal>();
    if (a.metaType().id() == dec || b.metaType().id() == dec)
        return Decimal::fromVariant(a) == Decimal::fromVariant(b);
    if (a.metaType() != b.metaType())
        return a.toString() == b.toString();
    return a == b;
}

// A stored value compared with the one the list read, both converted by the column's definition:
// an empty text is no change from NULL, nor 0 from NULL in a total that starts at 0, and times
// count to the second (SQLite keeps no fractions of a second).
bool sameStored(const ColumnDef& def, const QVariant& stored, const QVariant& read)
{
    auto blank = [&def](const QVariant& v) {
        if (v.isNull())
            return true;
        if (def.type == ColumnType::Text)
            return v.toString().isEmpty();
        return def.zeroDefault && Decimal::fromVariant(v).isZero();
    };
    if (blank(stored) && blank(read))
        return true;
    // Milliseconds are ignored: 10:00:00.400 equals 10:00:00.900, while 10:00:00 and 10:00:01
    // differ.
    if (def.type == ColumnType::DateTime && !stored.isNull() && !read.isNull()) {
        const QDateTime a = stored.toDateTime(), b = read.toDateTime();
        return a.date() == b.date() && a.time().hour() == b.time().hour() &&
               a.time().minute() == b.time().minute() && a.time().second() == b.time().second();
    }
    return sameValue(stored, read);
}

// A value of the current row as fromDatabase() converts the driver's value, read without it for
// the forms a column of its type stores (numbers and dates as SQLite keeps them).
QVariant sqliteValue(const SqliteStatement& st, int column, const ColumnDef* cd)
{
    // Without a column definition, the statement's own value passes through unconverted.
    if (!cd)
        return st.value(column);
    const SqliteStatement::Type type = st.type(column);
    if (type == SqliteStatement::Null)
        return {};
    switch (cd->type) {
    case ColumnType::Text:
        if (type == SqliteStatement::Text)
            return st.text(column);
        break;
    case ColumnType::Decimal:
        // A REAL or an INTEGER in a decimal column is rounded to the column's scale, so every
        // value of the column carries the same scale.
        if (type == SqliteStatement::Real)
            return Decimal::fromDouble(st.real(column), cd->scale).rounded(cd->scale).toVariant();
        if (type == SqliteStatement::Integer)
            return Decimal(st.integer(column)).rounded(cd->scale).toVariant();
        break;
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        if (type == SqliteStatement::Integer)
            return QVariant(st.integer(column)).toInt();
        break;
    case ColumnType::Boolean:
        if (type == SqliteStatement::Integer)
            return st.integer(column) != 0;
        break;
    case ColumnType::DateTime:
        if (type == SqliteStatement::Text) {
            char16_t buffer[32];
            // asciiText copies into the 32-unit buffer; when it gives a null view, the value goes
            // on to fromDatabase below.
            const QStringView text = st.asciiText(column, buffer, std::size(buffer));
            if (!text.isNull())
                return storedDateTime(text);
        }
        break;
    }
    // Forms not handled above, such as a text stored in a decimal column, are converted from the
    // driver's value.
    return fromDatabase(*cd, st.value(column));
}

// 'yyyy-MM-dd HH:mm:ss' or 'yyyy-MM-dd HH:mm:ss.zzz'.
bool isPlainTimestamp(const char* s, int n)
{
    // Checks only the length and the positions of the separators (4, 7, 10, 13, 16, and '.' at 19
    // for 23 characters); the digits are left for parseStoredDateTime to check.
    return (n == 19 || (n == 23 && s[19] == '.')) && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':'
           && s[16] == ':';
}

// A value of the current row as fromDatabase() converts the driver's value, read from the
// server's text without it for the built-in types of the columns.
QVariant pgValue(const PgResultRow& row, int column, const ColumnDef* cd)
{
    const unsigned type = row.type(column);
    // A type of 0 means the driver's PGresult could not be reached, so the driver's value is used,
    // converted by fromDatabase when the column has a definition.
    if (!cd || type == 0)
        return cd ? fromDatabase(*cd, row.value(column)) : row.value(column);
    if (row.isNull(column))
        return {};
    char16_t buffer[64];
    switch (cd->type) {
    case ColumnType::Text:
        if (row.isDriverText(column))
            return row.text(column);
        break;
    case ColumnType::Decimal:
        if (type == PgResultRow::Numeric) {
            const QStringView text = asciiView(row.bytes(column), row.size(column), buffer, std::size(buffer));
            // An empty numeric text, or one that Decimal::parse rejects, falls through to the
            // driver's value.
            if (!text.trimmed().isEmpty())
                if (const auto d = Decimal::parse(text, cd->scale))
                    return d->rounded(cd->scale).toVariant();
        }
        break;
    case ColumnType::Integer:
    case ColumnType::SmallInt:
        if (type == PgResultRow::Int4 || type == PgResultRow::Int2)
            return std::atoi(row.bytes(column));
        break;
    case ColumnType::Boolean:
        if (type == PgResultRow::Bool)
            return row.bytes(column)[0] == 't';
        break;
    case ColumnType::DateTime:
        // 'yyyy-MM-dd HH:mm:ss' and with milliseconds, as the driver reads them: local clock time.
        if (type == PgResultRow::Timestamp && isPlainTimestamp(row.bytes(column), row.size(column))) {
            const QStringView text = asciiView(row.bytes(column), row.size(column), buffer, std::size(buffer));
            if (!text.isNull())
                if (const QDateTime dt = parseStoredDateTime(text); dt.isValid())
                    return dt;
        }
        break;
    }
    // Any pairing not handled above, such as a numeric column read into an integer definition, is
    // converted from the driver's value.
    return fromDatabase(*cd, row.value(column));
}

}  // namespace

RecordSet::RecordSet(Database& db, QObject* parent) : QObject(parent), db_(db) {}

void RecordSet::open(const QString& table, const QString& sql, const QVariantList& params, const QStringList& key)
{
    const TableDef* def = findTable(table);

    // Everything is read and converted before anything changes, so a failure (a value that is
    // not of its column's type) leaves the rows as they were.
    QStringList columns;
    std::vector<const ColumnDef*> defs;
    QBitArray fromJoined;
    // Names each result column: first from the table's own definition, then from the extra tables,
    // then from the result columns set on this record set. A column found in either of the last
    // two is marked as joined, so writeRow leaves it out.
    std::vector<Row> rows = query(sql, params, [&](const QStringList& names) {
        columns.clear();
        defs.clear();
        fromJoined = QBitArray(names.size());
        for (int i = 0; i < names.size(); ++i) {
            const QString& name = names[i];
            const ColumnDef* cd = def ? def->column(name) : nullptr;
            for (int t = 0; !cd && t < extraTables_.size(); ++t) {
                cd = findColumn(extraTables_[t], name);
                fromJoined.setBit(i, cd != nullptr);
            }
            for (std::size_t r = 0; !cd && r < resultColumns_.size(); ++r) {
                if (resultColumns_[r].name.compare(name, Qt::CaseInsensitive) == 0) {
                    cd = &resultColumns_[r];
                    fromJoined.setBit(i);
                }
            }
            // A column with a definition takes the definition's spelling; any other is
            // upper-cased, so a column read as 'qty' without a definition is named 'QTY'.
            columns << (cd ? cd->name : name.toUpper());
            defs.push_back(cd);
        }
        return defs;
    });

    // Everything read above is swapped in between these two signals, so views drop the old rows
    // before the new ones arrive.
    emit aboutToReset();
    table_ = def ? def->name : table;
    sql_ = sql;
    params_ = params;
    // An empty key falls back to the table's primary key. A table without a definition keeps the
    // empty key, so keyCondition refuses to save its changed or deleted rows.
    key_ = key.isEmpty() && def ? def->primaryKey : key;
    columns_ = std::move(columns);
    defs_ = std::move(defs);
    fromJoined_ = fromJoined;
    rows_ = std::move(rows);
    deleted_.clear();
    open_ = true;
    emit reset();
}

// Builds one row by asking valueOf for each column, passing its definition (null for a column
// without one).
template <class ValueOf>
void RecordSet::addRow(std::vector<Row>& rows, const std::vector<const ColumnDef*>& defs, ValueOf valueOf)
{
    const int n = int(defs.size());
    Row r;
    r.values.resize(n);
    QVariant* values = r.values.data();
    for (int i = 0; i < n; ++i)
        values[i] = valueOf(i, defs[size_t(i)]);
    // Shared until the first edit; the changed bits are made by the first edit too.
    r.original = r.values;
    rows.push_back(std::move(r));
}

// typesOf receives the column names before the first row is read and returns their definitions,
// which choose how every value is converted.
std::vector<RecordSet::Row> RecordSet::query(const QString& sql, const QVariantList& params, const ColumnTyping& typesOf)
{
    std::vector<Row> rows;
    if (db_.dialect() == Dialect::SQLite) {
        db_.readSqlite(sql, params, [&](SqliteStatement& st) {
            // The rows vector is cleared here because readSqlite may run this callback again.
            rows.clear();  // a read run again after a lost connection starts over
            QStringList names;
            for (int i = 0; i < st.columnCount(); ++i)
                names << st.columnName(i);
            const std::vector<const ColumnDef*> defs = typesOf(names);
            while (st.next())
                addRow(rows, defs, [&st](int i, const ColumnDef* cd) { return sqliteValue(st, i, cd); });
        });
        return rows;
    }
    QSqlQuery q = db_.exec(sql, params);
    const QSqlRecord rec = q.record();
    QStringList names;
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    const std::vector<const ColumnDef*> defs = typesOf(names);
    // PgResultRow reads the PGresult behind q, so it is q's own next() that steps through the
    // rows.
    PgResultRow row(q);
    while (row.next())
        addRow(rows, defs, [&row](int i, const ColumnDef* cd) { return pgValue(row, i, cd); });
    // A row the server fails to give ends the driver's rows as if there were no more.
    if (q.lastError().isValid())
        throw db_.errorOf(q.lastError(), sql);
    return rows;
}

// Adds the rows of another query to the end, typed by the open query's definitions; existing rows
// and their pending edits stay as they are.
void RecordSet::appendQuery(const QString& sql, const QVariantList& params)
{
    if (!open_)
        throw std::logic_error("appendQuery on a record set that is not open");
    std::vector<Row> rows = query(sql, params, [this](const QStringList& names) {
        // Only the number of columns is compared; the new rows' values are matched to columns by
        // position.
        if (names.size() != columns_.size())
            throw std::logic_error("appendQuery with other columns than the open query");
        return defs_;
    });
    if (rows.empty())
        return;
    const int first = int(rows_.size());
    rows_.insert(rows_.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    emit rowsAppended(first, int(rows_.size()) - 1);
}

// Reads the same SQL and parameters again; open() replaces the rows, so pending edits and
// deletions are dropped.
void RecordSet::requery()
{
    if (!open_)
        return;
    open(table_, sql_, params_, key_);
}

void RecordSet::close()
{
    emit aboutToReset();
    open_ = false;
    columns_.clear();
    defs_.clear();
    fromJoined_.clear();
    rows_.clear();
    deleted_.clear();
    emit reset();
}

// Searches the column names without case and returns -1 when the name is absent. locate and sum
// treat -1 as no match or a total of 0, while requireColumn throws.
int RecordSet::columnIndex(QStringView name) const
{
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const ColumnDef* RecordSet::columnDef(int column) const
{
    return column >= 0 && column < int(defs_.size()) ? defs_[column] : nullptr;
}

static void checkRow(int row, size_t count)
{
    if (row < 0 || size_t(row) >= count)
        throw std::out_of_range("RecordSet row out of range");
}

static void checkColumn(int column, qsizetype count)
{
    if (column < 0 || column >= count)
        throw std::out_of_range("RecordSet column out of range");
}

int RecordSet::requireColumn(QStringView name) const
{
    const int c = columnIndex(name);
    if (c < 0)
        throw std::out_of_range("RecordSet has no column " + name.toString().toStdString());
    return c;
}

// Writing needs the table's definition; a record set opened on a table name without one can be
// read but not saved.
void RecordSet::requireKnownTable() const
{
    if (!findTable(table_))
        throw DbError(QStringLiteral("未知的表 %1").arg(table_));
}

QVariant RecordSet::value(int row, int column) const
{
    checkRow(row, rows_.size());
    checkColumn(column, columns_.size());
    return rows_[row].values[column];
}

QVariant RecordSet::value(int row, QStringView column) const
{
    return value(row, requireColumn(column));
}

// A Decimal is turned into text by its own toString rather than by QVariant's.
QString RecordSet::text(int row, QStringView column) const
{
    const QVariant v = value(row, column);
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return v.toString();
}

QVariant RecordSet::storedValue(int row, QStringView column) const
{
    const int c = requireColumn(column);
    checkRow(row, rows_.size());
    const Row& r = rows_[row];
    // Gives the value as read or as last saved; a new row has no stored values, so the result is
    // null.
    return r.state == RowState::New ? QVariant() : r.original[c];
}

QVariant RecordSet::deletedValue(int index, QStringView column) const
{
    const int c = requireColumn(column);
    checkRow(index, deleted_.size());
    // Here index counts the deleted rows held for the next write, not the visible rows.
    return deleted_[index].original[c];
}

Decimal RecordSet::decimal(int row, QStringView column) const
{
    return Decimal::fromVariant(value(row, column));
}

QVariant RecordSet::convert(int column, const QVariant& v) const
{
    const ColumnDef* cd = columnDef(column);
    // Null or invalid values, and columns without a definition, pass through as given. A Decimal
    // set into a text column becomes its text; anything else is converted by fromDatabase as if it
    // had been read.
    if (!cd || v.isNull() || !v.isValid())
        return v;
    if (cd->type == ColumnType::Text && v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    return fromDatabase(*cd, v);
}

void RecordSet::setValue(int row, int column, const QVariant& v)
{
    checkRow(row, rows_.size());
    checkColumn(column, columns_.size());
    Row& r = rows_[row];
    const QVariant nv = convert(column, v);
    // An equal value leaves the row and its state unchanged and emits no signal.
    if (sameValue(r.values[column], nv) && r.values[column].isNull() == nv.isNull())
        return;
    r.values[column] = nv;
    if (r.state != RowState::New) {
        r.changed.resize(columns_.size());
        // For a stored row, the bit records whether the column differs from the value read, so
        // editing PRICE from 5 to 6 and back to 5 clears the bit, and the row returns to
        // Unchanged.
        r.changed.setBit(column, !sameValue(nv, r.original[column]));
        r.state = r.changed.count(true) > 0 ? RowState::Changed : RowState::Unchanged;
    } else {
        // A new row only records which columns were set; its state stays New, and writeRow inserts
        // from its values, not from these bits.
        r.changed.resize(columns_.size());
        r.changed.setBit(column, true);
    }
    emit valueChanged(row, column);
}

void RecordSet::sortRows(QStringView column, Qt::SortOrder order)
{
    // Both paths below use std::stable_sort, so rows with equal keys keep their current order.
    const int c = requireColumn(column);
    // The rows are ordered by their positions and then moved once; a column of texts takes each
    // text's key once instead of at every comparison.
    std::vector<int> position(rows_.size());
    std::iota(position.begin(), position.end(), 0);
    auto sortBy = [&position, order](const auto& less) {
        if (order == Qt::AscendingOrder)
            std::stable_sort(position.begin(), position.end(), less);
        else
            std::stable_sort(position.begin(), position.end(), [&less](int a, int b) { return less(b, a); });
    };
    // The text path is taken only when every value in the column is a QString or null.
    const bool texts = std::all_of(rows_.begin(), rows_.end(), [c](const Row& r) {
        return r.values[c].isNull() || r.values[c].metaType() == QMetaType::fromType<QString>();
    });
    if (texts) {
        // An ASCII text compares without case by its bytes with A-Z lowered, as QString's
        // comparison without case folds them; a pair with another text compares as QString does.
        struct Key {
            const QString* text = nullptr;  // null value: first
            std::string ascii;
            bool isAscii = false;
        };
        std::vector<Key> keys(rows_.size());
        for (size_t i = 0; i < rows_.size(); ++i) {
            const QVariant& v = rows_[i].values[c];
            if (v.isNull())
                continue;
            Key& k = keys[i];
            k.text = static_cast<const QString*>(v.constData());
            k.isAscii = std::all_of(k.text->begin(), k.text->end(), [](QChar ch) { return ch.unicode() < 0x80; });
            if (k.isAscii) {
                k.ascii.resize(size_t(k.text->size()));
                for (qsizetype j = 0; j < k.text->size(); ++j) {
                    const char ch = char(k.text->at(j).unicode());
                    k.ascii[size_t(j)] = ch >= 'A' && ch <= 'Z' ? char(ch - 'A' + 'a') : ch;
                }
            }
        }
        sortBy([&keys](int a, int b) {
            const Key& x = keys[size_t(a)];
            const Key& y = keys[size_t(b)];
            // Nulls sort first in ascending order; a descending sort swaps the arguments, so they
            // come last.
            if (!x.text || !y.text)
                return !x.text && y.text;
            if (x.isAscii && y.isAscii)
                return x.ascii < y.ascii;
            return x.text->compare(*y.text, Qt::CaseInsensitive) < 0;
        });
    } else {
        sortBy([this, c](int a, int b) {
            const QVariant& x = rows_[size_t(a)].values[c];
            const QVariant& y = rows_[size_t(b)].values[c];
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            // Two Decimals compare as numbers. If either value is a text, both compare as texts
            // without case. Other pairs use QVariant::compare, and an unordered pair counts as not
            // less.
            if (x.metaType() == QMetaType::fromType<Decimal>() && y.metaType() == QMetaType::fromType<Decimal>())
                return x.value<Decimal>() < y.value<Decimal>();
            if (x.metaType() == QMetaType::fromType<QString>() || y.metaType() == QMetaType::fromType<QString>())
                return x.toString().compare(y.toString(), Qt::CaseInsensitive) < 0;
            return QVariant::compare(x, y) == QPartialOrdering::Less;
        });
    }
    emit aboutToReset();
    std::vector<Row> sorted;
    sorted.reserve(rows_.size());
    for (int p : position)
        sorted.push_back(std::move(rows_[size_t(p)]));
    rows_ = std::move(sorted);
    emit reset();
}

void RecordSet::setValue(int row, QStringView column, const QVariant& v)
{
    setValue(row, requireColumn(column), v);
}

int RecordSet::appendRow()
{
    return insertRow(rowCount());
}

int RecordSet::insertRow(int row)
{
    if (row < 0 || row > rowCount())
        row = rowCount();
    Row r;
    r.values.resize(columns_.size());
    // A new row starts with every value null, its originals equal to those values, and no changed
    // bits.
    r.original = r.values;
    r.changed = QBitArray(columns_.size());
    r.state = RowState::New;
    rows_.insert(rows_.begin() + row, std::move(r));
    emit rowInserted(row);
    return row;
}

void RecordSet::deleteRow(int row)
{
    checkRow(row, rows_.size());
    Row r = std::move(rows_[row]);
    rows_.erase(rows_.begin() + row);
    // A stored row is kept in deleted_ so it can later be deleted by its original key; a new row,
    // which was never written, simply disappears.
    if (r.state != RowState::New)
        deleted_.push_back(std::move(r));
    emit rowRemoved(row);
}

RowState RecordSet::state(int row) const
{
    checkRow(row, rows_.size());
    return rows_[row].state;
}

bool RecordSet::isColumnChanged(int row, int column) const
{
    checkRow(row, rows_.size());
    checkColumn(column, columns_.size());
    return isChanged(rows_[row], column);
}

bool RecordSet::hasPendingChanges() const
{
    if (!deleted_.empty())
        return true;
    for (const Row& r : rows_)
        if (r.state != RowState::Unchanged)
            return true;
    return false;
}

int RecordSet::locate(QStringView column, const QVariant& v) const
{
    const int c = columnIndex(column);
    if (c < 0)
        return -1;
    // A text is matched without case against each value's text, so 'abc' finds 'ABC'; other values
    // are compared with sameValue. The first matching row is returned.
    const bool text = v.metaType().id() == QMetaType::QString;
    for (int i = 0; i < rowCount(); ++i) {
        const QVariant& x = rows_[i].values[c];
        if (text ? x.toString().compare(v.toString(), Qt::CaseInsensitive) == 0 : sameValue(x, v))
            return i;
    }
    return -1;
}

Decimal RecordSet::sum(QStringView column) const
{
    // A missing column gives a total of 0; otherwise every row's value is added through
    // Decimal::fromVariant.
    const int c = columnIndex(column);
    Decimal total;
    if (c < 0)
        return total;
    for (const Row& r : rows_)
        total += Decimal::fromVariant(r.values[c]);
    return total;
}

// Builds 'K1 = ? AND K2 = ?' from the key columns' original values, so a row whose key was edited
// is still found by the key it was read with. An empty key list throws, and so does a key column
// the query did not read.
QString RecordSet::keyCondition(const Row& r, QVariantList& params) const
{
    if (key_.isEmpty())
        throw DbError(QStringLiteral("表 %1 没有主键，无法保存").arg(table_));
    QStringList where;
    for (const QString& k : key_) {
        const int c = columnIndex(k);
        if (c < 0)
            throw DbError(QStringLiteral("查询缺少主键列 %1").arg(k));
        where << k + QStringLiteral(" = ?");
        params << r.original[c];
    }
    return where.join(QStringLiteral(" AND "));
}

void RecordSet::deleteStored(const Row& r)
{
    QVariantList params;
    const QString where = keyCondition(r, params);
    db_.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table_, where), params);
}

void RecordSet::writeRow(const Row& r)
{
    if (r.state == RowState::New) {
        QStringList cols;
        QStringList marks;
        QVariantList params;
        for (int c = 0; c < columns_.size(); ++c) {
            // The INSERT leaves out columns without a definition, joined columns and null values,
            // so the database fills them with its defaults. A new row with nothing set writes
            // nothing.
            if (!defs_[c] || fromJoined_.testBit(c) || r.values[c].isNull())
                continue;
            cols << defs_[c]->name;
            marks << QStringLiteral("?");
            params << r.values[c];
        }
        if (cols.isEmpty())
            return;
        db_.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table_, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                    params);
        return;
    }
    if (r.state != RowState::Changed)
        return;
    QStringList sets;
    QVariantList params;
    std::vector<int> written;
    for (int c = 0; c < columns_.size(); ++c) {
        // The UPDATE sets only the changed columns that belong to the table itself.
        if (!isChanged(r, c) || !defs_[c] || fromJoined_.testBit(c))
            continue;
        sets << defs_[c]->name + QStringLiteral(" = ?");
        params << r.values[c];
        written.push_back(c);
    }
    if (sets.isEmpty())
        return;
    // The stored values are checked first. On PostgreSQL they are read FOR UPDATE, and that lock
    // lasts until the enclosing transaction ends, so the values checked are the ones the UPDATE
    // overwrites.
    requireStoredAsRead(r, written);
    const QString where = keyCondition(r, params);
    const int n = db_.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, sets.join(QLatin1Char(',')), where),
                              params);
    // Zero rows updated means that no row carries the original key any more.
    if (n == 0)
        throw DbError(QStringLiteral("记录已被其他用户删除或修改了编码，无法保存"));
}

// Example: PRICE was read as 5 and edited to 6. If another user has since stored 7, the write
// throws ChangedElsewhereError; if 6 is stored, the write goes ahead, because that is the value
// this write sets.
void RecordSet::requireStoredAsRead(const Row& r, const std::vector<int>& columns) const
{
    QStringList names;
    for (int c : columns)
        names << defs_[c]->name;
    QVariantList params;
    const QString where = keyCondition(r, params);
    QSqlQuery q = db_.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(names.join(QLatin1Char(',')), table_, where) +
                               (db_.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
                           params);
    if (!q.next())
        throw DbError(QStringLiteral("记录已被其他用户删除或修改了编码，无法保存"));
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const ColumnDef& def = *defs_[columns[i]];
        const QVariant stored = fromDatabase(def, q.value(int(i)));
        // Changed since read, unless to the very value this list writes: nothing would be lost.
        if (!sameStored(def, stored, r.original[columns[i]]) && !sameStored(def, stored, r.values[columns[i]]))
            throw ChangedElsewhereError();
    }
}

// Writes deletions, then updates, then inserts, so a new row can take a key freed by a deleted
// row. It runs in the caller's transaction and accepts nothing, so acceptUpdates must follow the
// commit.
void RecordSet::applyUpdates()
{
    requireKnownTable();
    for (const Row& r : deleted_)
        deleteStored(r);
    for (const Row& r : rows_)
        if (r.state == RowState::Changed)
            writeRow(r);
    for (const Row& r : rows_)
        if (r.state == RowState::New)
            writeRow(r);
}

void RecordSet::applyColumns(int row, const QStringList& columns)
{
    checkRow(row, rows_.size());
    requireKnownTable();
    // The write works on a copy with only the named columns marked. The row itself keeps its
    // Changed state and all its bits, including those of the columns just written.
    Row limited = rows_[row];
    if (limited.state != RowState::Changed)
        return;
    for (int c = 0; c < limited.changed.size(); ++c)
        if (limited.changed.testBit(c) && !columns.contains(columns_[c], Qt::CaseInsensitive))
            limited.changed.clearBit(c);
    writeRow(limited);
}

void RecordSet::save(const std::function<void()>& check)
{
    // check runs inside the transaction before anything is written, so it can throw to stop the
    // save. The rows are accepted only after the commit, so a failure leaves every edit pending.
    Transaction tx(db_);
    if (check)
        check();
    applyUpdates();
    tx.commit();
    acceptUpdates();
}

void RecordSet::acceptUpdates()
{
    deleted_.clear();
    for (Row& r : rows_) {
        // Makes the current values the new originals, so later edits and the check before an
        // UPDATE compare against what was written.
        r.original = r.values;
        r.changed.fill(false);
        r.state = RowState::Unchanged;
    }
}

void RecordSet::postRow(int row, const std::function<void()>& check)
{
    checkRow(row, rows_.size());
    Row& r = rows_[row];
    if (r.state == RowState::Unchanged)
        return;
    requireKnownTable();
    // The check and the write in one transaction (joining the caller's), so the row stays locked.
    Transaction tx(db_);
    if (check)
        check();
    writeRow(r);
    tx.commit();
    // The originals are replaced only after the commit; if the write throws, the row stays pending
    // as it was.
    r.original = r.values;
    r.changed.fill(false);
    r.state = RowState::Unchanged;
}

void RecordSet::postDeletes(const std::function<void()>& check)
{
    if (deleted_.empty())
        return;
    requireKnownTable();
    // All or none: a failure leaves every row pending, none of them half deleted.
    Transaction tx(db_);
    if (check)
        check();
    for (const Row& r : deleted_)
        deleteStored(r);
    tx.commit();
    deleted_.clear();
}

void RecordSet::cancelUpdates()
{
    // New rows are dropped, edited rows get back the values they were read with, and deleted rows
    // return at the end of the list rather than at their former places.
    emit aboutToReset();
    std::vector<Row> kept;
    for (Row& r : rows_) {
        if (r.state == RowState::New)
            continue;
        r.values = r.original;
        r.changed.fill(false);
        r.state = RowState::Unchanged;
        kept.push_back(std::move(r));
    }
    for (Row& r : deleted_) {
        r.values = r.original;
        r.changed.fill(false);
        r.state = RowState::Unchanged;
        kept.push_back(std::move(r));
    }
    rows_ = std::move(kept);
    deleted_.clear();
    emit reset();
}

}  // namespace lanxu::db
