#pragma once
// The columns of a DataGrid over a RecordSetModel: grid column i shows the field of the i-th
// column description (or a calculated value), in the grid's order. Rows are the model's rows,
// so the model's filter applies. Also the model that printing and export read a grid through.

#include "db/recordset_model.h"
#include "ui/grid/grid_column.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <optional>
#include <vector>

namespace lanxu::grid {

// Per-cent columns take at most this many decimals of a per cent ("5.25"), which their fraction
// columns hold exactly (four decimals).
inline constexpr int PercentDecimals = 2;
// The per-cent number typed into a per-cent cell: blanks and one trailing "%" are ignored
// ("5%", "5.25"); nothing when the text is no number.
std::optional<Decimal> typedPercent(const QString& text);

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // headerData roles besides Qt::DisplayRole (the lower title).
    enum Roles {
        UpperTitleRole = Qt::UserRole + 1,  // upper level of a two-level title, else empty
        FullTitleRole,                      // the title as configured ("upper|lower")
    };

    explicit GridModel(QObject* parent = nullptr);

    void setSourceModel(db::RecordSetModel* model);
    db::RecordSetModel* sourceModel() const { return source_; }
    db::RecordSet* recordSet() const { return source_ ? source_->recordSet() : nullptr; }

    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return columns_; }
    const GridColumn& column(int c) const { return columns_.at(size_t(c)); }
    // Changes a column's description in place (visibility and width are the view's business).
    void updateColumn(int c, const std::function<void(GridColumn&)>& change);

    // Column of the record set shown by a grid column; -1 for a column without a field,
    // a calculated column, or a field the record set does not have.
    int sourceColumn(int c) const;
    // Schema description of the field of a grid column; null when it has none.
    const db::ColumnDef* columnDef(int c) const;
    // Why text typed into a cell would be refused (RecordSetModel::typedValue; a per-cent cell's
    // text as the fraction it stands for); Ok for a column without a field.
    db::RecordSetModel::Typed typedProblem(const QModelIndex& index, const QString& text) const;
    // First grid column showing the field (case-insensitive), or -1.
    int columnOfField(QStringView field) const;

    // Record-set row of a grid row, and back (-1 when not shown).
    int recordRow(int row) const;
    int gridRow(int recordRow) const;

    void setReadOnly(bool ro);
    bool isReadOnly() const { return readOnly_; }
    // Cells for which the predicate holds cannot be edited (record-set row, grid column).
    void setCellLock(std::function<bool(int recordRow, int column)> locked);

    // Sum of a grid column over the rows shown (its field, or its calculated values).
    Decimal columnSum(int c) const;

    // Rows read on demand: the view asks for more as it scrolls to the end. 'more' tells whether
    // rows are left, 'fetch' appends the next ones to the record set.
    void setFetcher(std::function<bool()> more, std::function<void()> fetch);
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // The values that footer sums read may have changed.
    void sumsChanged();

private:
    void resolve();
    void applyFormats();
    QVariant computedData(int c, int recordRow, int role) const;

    QPointer<db::RecordSetModel> source_;
    std::vector<GridColumn> columns_;
    std::vector<int> sourceColumns_;
    bool readOnly_ = false;
    std::function<bool(int, int)> locked_;
    std::function<bool()> more_;
    std::function<void()> fetch_;
    QList<QMetaObject::Connection> connections_;
};

}  // namespace lanxu::grid
