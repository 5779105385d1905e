/*
 * Presents a RecordSet as a Qt table model, optionally filtered, with per-column display formats.
 * Each RecordSet signal is relayed as the matching model insert, remove, reset or dataChanged
 * notification, followed by sumsChanged. With a filter, rows_ holds the ascending RecordSet row
 * indexes shown, which sourceRow() and modelRow() translate in each direction. Edits arrive
 * through setData(), where typed text is converted by typedValue() to a Decimal or QDateTime and
 * range-checked before RecordSet::setValue() stores it.
 */
#include "db/recordset_model.h"

#include "base/date_text.h"
#include "db/schema.h"

#include <QDateTime>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace lanxu::db {

namespace {

// A NUMERIC(DecimalPrecision, scale) column holds magnitudes below 10^(DecimalPrecision - scale).
bool fitsColumn(const Decimal& d, int scale)
{
    // Computes 10^(DecimalPrecision - scale) in 128-bit integers; for example, with 16 digits left
    // after a scale of 2 the limit is 10^16.
    __int128 limit = 1;
    for (int i = 0; i < DecimalPrecision - scale; ++i)
        limit *= 10;
    // The comparison is strict, so a magnitude exactly equal to the limit is refused.
    return d.abs() < Decimal::fromUnits(limit, 0);
}

bool isNumberType(const QVariant& v)
{
    // Only these numeric types count, so a string holding digits is not treated as a number; the
    // result drives right alignment.
    const int id = v.metaType().id();
    return id == qMetaTypeId<Decimal>() || id == QMetaType::Int || id == QMetaType::LongLong ||
           id == QMetaType::Double || id == QMetaType::Float;
}

}  // namespace

RecordSetModel::RecordSetModel(RecordSet* rs, QObject* parent) : QAbstractTableModel(parent), rs_(rs)
{
    // The model reset begins here and ends in the reset handler, after rows_ has been rebuilt
    // against the new rows.
    connect(rs, &RecordSet::aboutToReset, this, [this] { beginResetModel(); });
    connect(rs, &RecordSet::reset, this, [this] {
        rebuild();
        endResetModel();
        emit sumsChanged();
    });
    connect(rs, &RecordSet::rowInserted, this, [this](int row) {
        if (!filter_) {
            beginInsertRows({}, row, row);
            endInsertRows();
        } else {
            // A new row is always shown, even when it does not match the filter yet.
            beginResetModel();
            // Indexes at or after the inserted row move up by one; sorting then keeps rows_
            // ascending, as modelRow()'s binary search requires.
            for (int& r : rows_)
                if (r >= row)
                    ++r;
            rows_.push_back(row);
            std::sort(rows_.begin(), rows_.end());
            endResetModel();
        }
        emit sumsChanged();
    });
    connect(rs, &RecordSet::rowsAppended, this, [this](int first, int last) {
        if (!filter_) {
            beginInsertRows({}, first, last);
            endInsertRows();
        } else {
            // Appended rows are filtered by re-running the filter over every row.
            beginResetModel();
            rebuild();
            endResetModel();
        }
        emit sumsChanged();
    });
    connect(rs, &RecordSet::rowRemoved, this, [this](int row) {
        if (!filter_) {
            beginRemoveRows({}, row, row);
            endRemoveRows();
        } else {
            beginResetModel();
            // The removed index leaves the list, and every later index moves down by one to follow
            // the RecordSet.
            rows_.erase(std::remove(rows_.begin(), rows_.end(), row), rows_.end());
            for (int& r : rows_)
                if (r > row)
                    --r;
            endResetModel();
        }
        emit sumsChanged();
    });
    connect(rs, &RecordSet::valueChanged, this, [this](int row, int column) {
        // A row hidden by the filter gets -1 and raises no dataChanged. The filter is not re-run
        // here, so an edited row stays shown or hidden until the next rebuild.
        const int m = modelRow(row);
        if (m >= 0) {
            const QModelIndex i = index(m, column);
            emit dataChanged(i, i);
        }
        emit sumsChanged();
    });
}

void RecordSetModel::setFormat(QStringView column, const ColumnFormat& f)
{
    // Keys are upper-cased so lookups ignore case, and a format can be set before the column
    // exists.
    formats_.insert(column.toString().toUpper(), f);
    const int c = rs_ ? rs_->columnIndex(column) : -1;
    if (c >= 0) {
        emit headerDataChanged(Qt::Horizontal, c, c);
        // Only the single affected column is repainted, and only when rows exist, because index(0,
        // c) is invalid on an empty model.
        if (rowCount() > 0)
            emit dataChanged(index(0, c), index(rowCount() - 1, c));
    }
}

ColumnFormat RecordSetModel::format(int column) const
{
    if (!rs_ || column < 0 || column >= rs_->columnCount())
        return {};
    return formats_.value(rs_->columnNames().at(column).toUpper());
}

ColumnFormat RecordSetModel::format(QStringView column) const
{
    return formats_.value(column.toString().toUpper());
}

void RecordSetModel::setRowFilter(std::function<bool(const RecordSet&, int)> keep)
{
    // An empty function removes the filter: rebuild() leaves rows_ empty and the row mapping
    // becomes the identity.
    beginResetModel();
    filter_ = std::move(keep);
    rebuild();
    endResetModel();
    emit sumsChanged();
}

void RecordSetModel::setContainsFilter(const QStringList& columns, const QString& text)
{
    // Empty search text shows all rows rather than filtering with an empty match.
    if (text.isEmpty()) {
        setRowFilter({});
        return;
    }
    setRowFilter([columns, text](const RecordSet& rs, int row) {
        for (const QString& c : columns) {
            // Columns the set lacks are skipped; a row is kept when any listed column contains the
            // text, ignoring case.
            if (rs.columnIndex(c) < 0)
                continue;
            if (rs.text(row, c).contains(text, Qt::CaseInsensitive))
                return true;
        }
        return false;
    });
}

void RecordSetModel::rebuild()
{
    rows_.clear();
    // Without a filter rows_ stays empty and is never consulted.
    if (!filter_ || !rs_)
        return;
    for (int i = 0; i < rs_->rowCount(); ++i)
        if (filter_(*rs_, i))
            rows_.push_back(i);
}

int RecordSetModel::sourceRow(int modelRow) const
{
    if (!filter_)
        return modelRow;
    // A model row outside the filtered list maps to -1, which data() and setData() treat as no
    // row.
    return modelRow >= 0 && size_t(modelRow) < rows_.size() ? rows_[modelRow] : -1;
}

int RecordSetModel::modelRow(int sourceRow) const
{
    if (!filter_)
        return sourceRow;
    // Depends on rows_ being ascending: rebuild() fills it in row order, and inserts re-sort it.
    auto it = std::lower_bound(rows_.begin(), rows_.end(), sourceRow);
    return it != rows_.end() && *it == sourceRow ? int(it - rows_.begin()) : -1;
}

Decimal RecordSetModel::columnSum(int column) const
{
    Decimal total;
    if (!rs_ || column < 0 || column >= rs_->columnCount())
        return total;
    // Only visible rows are summed, so the total follows the filter.
    for (int r = 0; r < rowCount(); ++r)
        total += Decimal::fromVariant(rs_->value(sourceRow(r), column));
    return total;
}

QString RecordSetModel::displayText(int sourceRow, int column) const
{
    const QVariant v = rs_->value(sourceRow, column);
    if (v.isNull() || !v.isValid())
        return {};
    const ColumnFormat f = format(column);
    // A non-negative decimals setting fixes the digits for any value Decimal::fromValue accepts;
    // otherwise a Decimal keeps its own scale.
    if (f.decimals >= 0) {
        if (const auto d = Decimal::fromValue(v))
            return d->toString(f.decimals);
    }
    if (v.metaType().id() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toString();
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(f.dateFormat);
    }
    case QMetaType::QDate:
        return v.toDate().toString(f.dateFormat);
    // A flag has no text; data() reports it through CheckStateRole instead.
    case QMetaType::Bool:
        return {};
    default:
        return v.toString();
    }
}

int RecordSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !rs_)
        return 0;
    return filter_ ? int(rows_.size()) : rs_->rowCount();
}

int RecordSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !rs_)
        return 0;
    return rs_->columnCount();
}

QVariant RecordSetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !rs_)
        return {};
    const int src = sourceRow(index.row());
    if (src < 0)
        return {};
    const ColumnFormat f = format(index.column());
    const QVariant v = rs_->value(src, index.column());
    const ColumnDef* def = rs_->columnDef(index.column());
    // A Boolean schema column counts even when its value is null, so the cell still shows a
    // checkbox.
    const bool boolColumn = v.metaType().id() == QMetaType::Bool || (def && def->type == ColumnType::Boolean);
    if (f.checkBox || boolColumn) {
        if (role == Qt::CheckStateRole) {
            // A NULL flag shows as not ticked.
            const bool on = boolColumn ? v.toBool() : v.toString() == f.trueText;
            return on ? Qt::Checked : Qt::Unchecked;
        }
        if (role == Qt::DisplayRole)
            return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return displayText(src, index.column());
    case Qt::EditRole:
        // The editor receives a Decimal as text, and setData() parses it back through
        // typedValue().
        if (v.metaType().id() == qMetaTypeId<Decimal>())
            return v.value<Decimal>().toString();
        return v;
    case Qt::TextAlignmentRole:
        if (isNumberType(v) || (f.decimals >= 0 && Decimal::fromValue(v)))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool RecordSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    refused_ = false;
    if (!index.isValid() || !rs_)
        return false;
    const Qt::ItemFlags fl = flags(index);
    // Toggling a checkbox requires ItemIsUserCheckable and other edits require ItemIsEditable, so
    // read-only cells refuse both.
    if (role == Qt::CheckStateRole ? !(fl & Qt::ItemIsUserCheckable) : !(fl & Qt::ItemIsEditable))
        return false;
    const int src = sourceRow(index.row());
    if (src < 0)
        return false;
    const ColumnFormat f = format(index.column());
    const ColumnDef* def = rs_->columnDef(index.column());
    if (role == Qt::CheckStateRole) {
        const bool on = value.toInt() == Qt::Checked;
        // A Boolean column stores a bool; a text column shown as a checkbox stores trueText or
        // falseText.
        if (def && def->type == ColumnType::Boolean)
            rs_->setValue(src, index.column(), on);
        else
            rs_->setValue(src, index.column(), on ? f.trueText : f.falseText);
        return true;
    }
    if (role != Qt::EditRole)
        return false;
    QVariant v = value;
    // Only string input is parsed; a value of any other type is passed on unchanged.
    if (value.metaType().id() == QMetaType::QString && typedValue(index.column(), value.toString(), &v) != Typed::Ok)
        return false;
    // editCheck_ may veto the edit, and it sees the converted value together with the source row.
    if (editCheck_ && !editCheck_(src, index.column(), v))
        return false;
    rs_->setValue(src, index.column(), v);
    return true;
}

RecordSetModel::Typed RecordSetModel::typedValue(int column, const QString& text, QVariant* value) const
{
    const ColumnDef* def = rs_ ? rs_->columnDef(column) : nullptr;
    const QString t = text.trimmed();
    // Computed columns and columns that are neither Decimal nor DateTime keep the text as typed,
    // untrimmed.
    if (!def || (def->type != ColumnType::Decimal && def->type != ColumnType::DateTime)) {
        *value = text;
        return Typed::Ok;
    }
    // Blank or whitespace-only input stores null.
    if (t.isEmpty()) {
        *value = QVariant();
        return Typed::Ok;
    }
    if (def->type == ColumnType::DateTime) {
        const QDateTime dt = typedDateTime(t);
        if (!dt.isValid())
            return Typed::NotADate;
        *value = dt;
        return Typed::Ok;
    }
    std::optional<Decimal> d;
    try {
        d = Decimal::parse(t);
    } catch (const std::overflow_error&) {
        return Typed::OutOfRange;
    }
    if (!d)
        return Typed::NotANumber;
    // The value is rounded before the range check, so an input such as 12.345 in a scale-2 column
    // is tested as its two-decimal rounding.
    const int scale = std::min(def->scale, Decimal::MaxScale);
    const Decimal rounded = d->rounded(scale);
    if (!fitsColumn(rounded, scale))
        return Typed::OutOfRange;
    *value = QVariant::fromValue(rounded);
    return Typed::Ok;
}

QVariant RecordSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers and other roles fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !rs_ || section < 0 ||
        section >= rs_->columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const ColumnFormat f = format(section);
    return f.title.isEmpty() ? rs_->columnNames().at(section) : f.title;
}

Qt::ItemFlags RecordSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !rs_)
        return Qt::NoItemFlags;
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const ColumnFormat f = format(index.column());
    const QVariant v = rs_->value(sourceRow(index.row()), index.column());
    // Checkbox handling is decided per cell from the format, the value's type and the schema type.
    const bool check = f.checkBox || v.metaType().id() == QMetaType::Bool ||
                       (rs_->columnDef(index.column()) &&
                        rs_->columnDef(index.column())->type == ColumnType::Boolean);
    // This test comes before the checkbox test, so read-only cells gain neither the checkable nor
    // the editable flag.
    if (readOnly_ || f.readOnly)
        return fl;
    if (check)
        return fl | Qt::ItemIsUserCheckable;
    return fl | Qt::ItemIsEditable;
}

}  // namespace lanxu::db
