/*
 * GridModel shows the rows of a RecordSetModel through a list of GridColumn descriptions.
 * setColumns and setSourceModel store these, and resolve() maps each grid column to a record-set
 * column index in sourceColumns_, which data, setData, flags, typedProblem and columnSum all read.
 * Plain columns forward to the source cell in the same row, calculated columns call compute on the
 * record-set row, and per-cent columns show the stored fraction times 100 and store typed per
 * cents divided by 100. The source's reset, row and layout signals are relayed as this model's
 * own. applyFormats writes titles, decimals and check-box texts back into the source's column
 * formats.
 */
#include "ui/grid/grid_model.h"

#include <QFont>
#include <algorithm>
#include <optional>

namespace lanxu::grid {

// Text before the first '|' of the title, or empty when there is none: "Amount|Net" gives
// "Amount".
QString GridColumn::upperTitle() const
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? QString() : title.left(bar);
}

// Text after the first '|', or the whole title when there is none: "Amount|Net" gives "Net", and
// "Total" gives "Total".
QString GridColumn::lowerTitle() const
{
    const qsizetype bar = title.indexOf(QLatin1Char('|'));
    return bar < 0 ? title : title.mid(bar + 1);
}

// Counts the '0' and '#' characters that follow the first '.', stopping at any other character.
// "#,##0.00" gives 2, "0.0#x" gives 2, "0." gives 0, and a format without '.' gives -1.
int decimalsOfFormat(QStringView format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    if (point < 0)
        return -1;
    int n = 0;
    for (qsizetype i = point + 1; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (ch == QLatin1Char('0') || ch == QLatin1Char('#'))
            ++n;
        else
            break;
    }
    return n;
}

std::optional<Decimal> typedPercent(const QString& text)
{
    QString number = text.trimmed();
    // Only one trailing sign is removed, either the ASCII '%' or the full-width U+FF05.
    if (number.endsWith(QLatin1Char('%')) || number.endsWith(QChar(0xFF05)))
        number = number.chopped(1).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    // A text that Decimal cannot take ends in nullopt, whether fromValue throws or returns
    // nothing.
    try {
        if (std::optional<Decimal> d = Decimal::fromValue(QVariant(number)))
            return d->normalized();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

namespace {

// The text of a stored fraction in per cent; a value that is no number shows as it is.
QVariant percentText(const QVariant& stored, int decimals)
{
    const std::optional<Decimal> fraction = Decimal::fromValue(stored);
    if (!fraction)
        return stored;
    // A stored 0.0525 becomes 5.25. With decimals 2 it prints "5.25"; with -1 it prints the
    // normalized form.
    const Decimal percent = *fraction * 100;
    return decimals >= 0 ? percent.toString(decimals) : percent.normalized().toString();
}

// The fraction a per-cent number typed into a cell stands for, as text for the record set to
// check and store; text that is no number (or empty) goes on as typed, to be refused (or
// cleared) there.
QVariant fractionOfPercent(const QVariant& typed)
{
    const std::optional<Decimal> percent = typedPercent(typed.toString());
    if (!percent)
        return typed;
    // Two more places than were typed keep the division exact: "5.25" has scale 2, so the fraction
    // gets 4 places and is 0.0525. The count is capped at Decimal::MaxScale.
    const int places = std::min(percent->scale() + 2, Decimal::MaxScale);
    return percent->divided(100, places).normalized().toString();
}

}  // namespace

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

// The reset begins before the old connections are dropped and source_ is swapped. resolve then
// maps the columns against the new record set before endResetModel. Formats and sums are refreshed
// only after the reset, so views read the final formats.
void GridModel::setSourceModel(db::RecordSetModel* model)
{
    beginResetModel();
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = model;
    if (model) {
        connections_ << connect(model, &QAbstractItemModel::modelAboutToBeReset, this,
                                [this] { beginResetModel(); });
        connections_ << connect(model, &QAbstractItemModel::modelReset, this, [this] {
            resolve();
            endResetModel();
        });
        // Insertions and removals are relayed with the same row numbers, because grid rows are the
        // source model's rows one for one.
        connections_ << connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this,
                                [this](const QModelIndex&, int first, int last) { beginInsertRows({}, first, last); });
        connections_ << connect(model, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
        connections_ << connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                                [this](const QModelIndex&, int first, int last) { beginRemoveRows({}, first, last); });
        connections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { endRemoveRows(); });
        // A layout change of the source is relayed as a full reset, and resolve runs again before
        // the reset ends.
        connections_ << connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this,
                                [this] { beginResetModel(); });
        connections_ << connect(model, &QAbstractItemModel::layoutChanged, this, [this] {
            resolve();
            endResetModel();
        });
        // Calculated columns may follow any value of the row: the whole row is refreshed.
        connections_ << connect(model, &QAbstractItemModel::dataChanged, this,
                                [this](const QModelIndex& tl, const QModelIndex& br, const QList<int>& roles) {
                                    // With no columns, columnCount() - 1 would be -1 and the
                                    // bottom-right index would be invalid.
                                    if (columns_.empty())
                                        return;
                                    emit dataChanged(index(tl.row(), 0), index(br.row(), columnCount() - 1), roles);
                                });
        connections_ << connect(model, &db::RecordSetModel::sumsChanged, this, &GridModel::sumsChanged);
    }
    resolve();
    endResetModel();
    applyFormats();
    emit sumsChanged();
}

void GridModel::setColumns(std::vector<GridColumn> columns)
{
    beginResetModel();
    columns_ = std::move(columns);
    resolve();
    endResetModel();
    applyFormats();
    emit sumsChanged();
}

// The callback edits the column in place, so resolve runs again in case its field or compute
// changed. Only column c's header and cells are then signalled. A c out of range does nothing.
void GridModel::updateColumn(int c, const std::function<void(GridColumn&)>& change)
{
    if (c < 0 || c >= columnCount())
        return;
    change(columns_[size_t(c)]);
    resolve();
    applyFormats();
    emit headerDataChanged(Qt::Horizontal, c, c);
    if (rowCount() > 0)
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
    emit sumsChanged();
}

void GridModel::resolve()
{
    // Every column starts at -1. It stays -1 without a record set, for calculated columns, for
    // columns without a field, and for fields the record set lacks.
    sourceColumns_.assign(columns_.size(), -1);
    db::RecordSet* rs = recordSet();
    if (!rs)
        return;
    for (size_t i = 0; i < columns_.size(); ++i) {
        const GridColumn& gc = columns_[i];
        if (!gc.compute && !gc.field.isEmpty())
            sourceColumns_[i] = rs->columnIndex(gc.field);
    }
}

// For each plain field column, writes the lower title, the decimals when set (>= 0) and the
// check-box texts into the source's format for that field. When two grid columns show one field,
// the later column's format is the one kept.
void GridModel::applyFormats()
{
    if (!source_)
        return;
    for (const GridColumn& gc : columns_) {
        if (gc.field.isEmpty() || gc.compute)
            continue;
        db::ColumnFormat f = source_->format(QStringView(gc.field));
        f.title = gc.lowerTitle();
        if (gc.decimals >= 0)
            f.decimals = gc.decimals;
        if (gc.checkBox) {
            f.checkBox = true;
            f.trueText = gc.trueText;
            f.falseText = gc.falseText;
        }
        source_->setFormat(gc.field, f);
    }
}

int GridModel::sourceColumn(int c) const
{
    // Bounds-checked, so a c past sourceColumns_ gives -1 instead of reading out of range.
    return c >= 0 && size_t(c) < sourceColumns_.size() ? sourceColumns_[size_t(c)] : -1;
}

const db::ColumnDef* GridModel::columnDef(int c) const
{
    const int sc = sourceColumn(c);
    return sc >= 0 && recordSet() ? recordSet()->columnDef(sc) : nullptr;
}

db::RecordSetModel::Typed GridModel::typedProblem(const QModelIndex& index, const QString& text) const
{
    const int sc = sourceColumn(index.column());
    QVariant ignored;
    if (sc < 0)
        return db::RecordSetModel::Typed::Ok;
    // Per-cent text is checked as the fraction it becomes: "5.25%" is checked as "0.0525".
    const bool percent = column(index.column()).percent;
    return source_->typedValue(sc, percent ? fractionOfPercent(text).toString() : text, &ignored);
}

int GridModel::columnOfField(QStringView field) const
{
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].field.compare(field, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

int GridModel::recordRow(int row) const
{
    // Grid rows go through the source model's row mapping, so with a filter, grid row 0 may be a
    // later record-set row.
    return source_ && row >= 0 && row < rowCount() ? source_->sourceRow(row) : -1;
}

int GridModel::gridRow(int recordRow) const
{
    return source_ && recordRow >= 0 ? source_->modelRow(recordRow) : -1;
}

void GridModel::setReadOnly(bool ro)
{
    if (readOnly_ == ro)
        return;
    readOnly_ = ro;
    // All cells are signalled so that views ask for their flags again.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setCellLock(std::function<bool(int, int)> locked)
{
    locked_ = std::move(locked);
}

Decimal GridModel::columnSum(int c) const
{
    Decimal total;
    if (!source_ || c < 0 || c >= columnCount())
        return total;
    // Field columns use the source's own sum. Calculated columns add compute over each shown row,
    // so filtered-out rows are left out. Other columns give a default Decimal.
    const int sc = sourceColumn(c);
    if (sc >= 0)
        return source_->columnSum(sc);
    const GridColumn& gc = columns_[size_t(c)];
    if (!gc.compute || !recordSet())
        return total;
    for (int r = 0; r < rowCount(); ++r)
        total += Decimal::fromVariant(gc.compute(*recordSet(), recordRow(r)));
    return total;
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !source_ ? 0 : source_->rowCount();
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant GridModel::computedData(int c, int recordRow, int role) const
{
    const GridColumn& gc = columns_[size_t(c)];
    // Calculated cells answer only display, edit and alignment. Int, Double and Decimal values
    // align right.
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
        return {};
    const QVariant v = gc.compute(*recordSet(), recordRow);
    const bool isDecimal = v.metaType().id() == qMetaTypeId<Decimal>();
    if (role == Qt::TextAlignmentRole) {
        if (isDecimal || v.metaType().id() == QMetaType::Int || v.metaType().id() == QMetaType::Double)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    if (role == Qt::DisplayRole && gc.displayText)
        return gc.displayText(v);
    if (isDecimal) {
        const Decimal d = v.value<Decimal>();
        // With decimals 2, a Decimal 3.14159 displays as "3.14", while the edit role gets the full
        // text.
        return role == Qt::DisplayRole && gc.decimals >= 0 ? d.toString(gc.decimals) : d.toString();
    }
    return v;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !source_ || index.column() >= columnCount())
        return {};
    const int c = index.column();
    const GridColumn& gc = columns_[size_t(c)];
    // Style roles come from the column for every cell and need no row lookup.
    switch (role) {
    case Qt::ForegroundRole:
        return gc.textColor.isValid() ? QVariant(gc.textColor) : QVariant();
    case Qt::BackgroundRole:
        return gc.background.isValid() ? QVariant(gc.background) : QVariant();
    case Qt::FontRole:
        if (gc.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default:
        break;
    }
    const int rr = recordRow(index.row());
    if (rr < 0)
        return {};
    // Calculated columns are handled before sourceColumn, which is always -1 for them.
    if (gc.compute)
        return computedData(c, rr, role);
    const int sc = sourceColumn(c);
    if (sc < 0)
        return {};
    // Display and edit both show the per-cent number, so the editor opens on the number that is
    // seen.
    if (gc.percent && (role == Qt::DisplayRole || role == Qt::EditRole))
        return percentText(recordSet()->value(rr, sc), gc.decimals);
    // displayText is skipped for check-box columns so that the source's check box and its texts
    // show.
    if (role == Qt::DisplayRole && gc.displayText && !gc.checkBox)
        return gc.displayText(recordSet()->value(rr, sc));
    if (role == Qt::TextAlignmentRole && gc.checkBox)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    // All other roles, check state included, come from the source cell in the same row.
    return source_->data(source_->index(index.row(), sc), role);
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !source_)
        return false;
    const Qt::ItemFlags fl = flags(index);
    // Check-state writes need ItemIsUserCheckable and all other roles need ItemIsEditable. flags
    // already folds in the grid's read-only state, the column's read-only state and the cell lock.
    if (role == Qt::CheckStateRole ? !(fl & Qt::ItemIsUserCheckable) : !(fl & Qt::ItemIsEditable))
        return false;
    const int sc = sourceColumn(index.column());
    if (sc < 0)
        return false;
    const GridColumn& gc = columns_[size_t(index.column())];
    // With a pick list, the edited text must equal one of its entries.
    if (role == Qt::EditRole && !gc.pickList.isEmpty() && !gc.pickList.contains(value.toString()))
        return false;
    if (gc.percent && role == Qt::EditRole) {
        // More decimals of a per cent than the column keeps are refused, never rounded away.
        const std::optional<Decimal> percent = typedPercent(value.toString());
        // "5.125%" has scale 3, more than PercentDecimals (2), so it is refused; "5.12" passes.
        if (percent && percent->scale() > PercentDecimals)
            return false;
    }
    // Text that is no number is passed on unchanged, for the source to refuse or clear.
    const QVariant stored = gc.percent && role == Qt::EditRole ? fractionOfPercent(value) : value;
    return source_->setData(source_->index(index.row(), sc), stored, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const GridColumn& gc = columns_[size_t(section)];
    switch (role) {
    case Qt::DisplayRole:
        return gc.lowerTitle();
    case UpperTitleRole:
        return gc.upperTitle();
    case FullTitleRole:
        return gc.title;
    default:
        return {};
    }
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !source_)
        return Qt::NoItemFlags;
    const int c = index.column();
    const int sc = sourceColumn(c);
    const Qt::ItemFlags plain = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Cells without a source column (calculated, or a field that was not found) can be selected
    // but never edited.
    if (sc < 0)
        return plain;
    Qt::ItemFlags fl = source_->flags(source_->index(index.row(), sc));
    const GridColumn& gc = columns_[size_t(c)];
    // The lock is asked with the record-set row, not the grid row.
    if (readOnly_ || gc.readOnly || (locked_ && locked_(recordRow(index.row()), c)))
        fl &= ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
    return fl;
}

void GridModel::setFetcher(std::function<bool()> more, std::function<void()> fetch)
{
    more_ = std::move(more);
    fetch_ = std::move(fetch);
}

bool GridModel::canFetchMore(const QModelIndex& parent) const
{
    // Without a fetcher, nothing more is fetched. Only the top level fetches.
    return !parent.isValid() && more_ && more_();
}

void GridModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid() && fetch_)
        fetch_();
}

}  // namespace lanxu::grid
