#pragma once
// The data grid of every window: columns described by GridColumn over a RecordSetModel, with
// two-level titles, check boxes, "..." buttons, read-only and coloured columns, frozen left
// columns, a footer row of texts and sums, and Enter moving to the next cell.
// The window sets objectName to the grid's name ("DBGridEh1").

#include "db/recordset_model.h"
#include "export/excel_export.h"
#include "ui/grid/grid_column.h"
#include "ui/grid/grid_model.h"

#include <QFrame>
#include <QList>
#include <optional>
#include <vector>

class QScrollBar;
class QTableView;

namespace lanxu::grid {

class GridDelegate;
enum class EditEnd;
class GridFooter;
class GridHeader;
class GridView;

// A shown column as printing and export read it: grid column `column` of gridModel().
struct GridColumnInfo {
    int column = -1;
    QString field;       // empty for a column without a field
    QString title;       // lower level of the title
    QString upperTitle;  // empty for a one-level title
    db::ColumnType type = db::ColumnType::Text;
    int decimals = -1;
    int width = 0;
    bool checkBox = false;
};

class DataGrid : public QFrame {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setModel(db::RecordSetModel* model);
    db::RecordSetModel* recordSetModel() const;
    db::RecordSet* recordSet() const;
    GridModel* gridModel() const { return model_; }
    QTableView* view() const;
    GridHeader* header() const { return header_; }

    // Replaces the columns; widths and visibility start as described.
    void setColumns(std::vector<GridColumn> columns);
    // One column per record-set column, titled by the model.
    void showAllColumns();
    int columnCount() const;
    const GridColumn& column(int c) const;
    // First column showing the field, or -1.
    int columnOfField(QStringView field) const;
    // A column with a field that the record set has and not calculated.
    bool isDataColumn(int c) const;

    int columnWidth(int c) const;
    void setColumnWidth(int c, int width);
    bool isColumnVisible(int c) const;
    void setColumnVisible(int c, bool visible);
    void setColumnVisible(QStringView field, bool visible);
    void setColumnReadOnly(QStringView field, bool readOnly);
    void setColumnBackground(QStringView field, const QColor& color);
    void setColumnDecimals(QStringView field, int decimals);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The first n columns stay in place while the others scroll horizontally.
    int frozenColumnCount() const { return frozen_; }
    void setFrozenColumnCount(int n);

    // Footer row: shown when a column has a footer.
    bool hasFooter() const;
    QString footerText(int c) const;
    QString footerText(QStringView field) const;
    void setFooterText(QStringView field, const QString& text);
    void setFooterText(int c, const QString& text);
    // Sum of a column over the rows shown (also for hidden columns and columns without a footer).
    Decimal footerSum(int c) const;
    Decimal footerSum(QStringView field) const;

    // Current cell: record-set row (-1 when none) and grid column.
    int currentRow() const;
    int currentColumn() const;
    QString currentField() const;
    void setCurrentRow(int recordRow);
    void setCurrentCell(int recordRow, int column);
    // Focus to the grid at the column of the field, on the current row (or the first row).
    void focusColumn(QStringView field);
    // The cursor back on a cell whose value was refused (by a cell's check, or by a write that
    // found it twice), with the focus in the grid, so what is typed next replaces it there.
    void returnToRefusedCell(int recordRow, QStringView field);

    // Enter moves to the next visible cell, and from the last one to the next row (default on).
    // The enterPressed signal comes first either way. Tab moves the same way, Shift+Tab back;
    // neither wraps from the last row to the first or back, nor opens an editor.
    void setEnterMovesToNextCell(bool on) { enterMoves_ = on; }
    bool enterMovesToNextCell() const { return enterMoves_; }
    void moveToNextCell();
    void moveToPreviousCell();
    // Writes the text of an open cell editor into the row and closes the editor (before a save).
    void commitEdit();
    // Printable keys that the window takes for itself ("/" for the checkout): typed in an open
    // cell editor, the text typed before it is written and the editor closed, then the key goes
    // on from the grid as one typed on a cell; typed on a cell it opens no editor and goes on to
    // the window.
    void setWindowKeys(const QList<int>& keys);
    bool isWindowKey(int key) const;

    // Visible columns left to right.
    QList<GridColumnInfo> visibleColumns() const;
    // The fields that ExportToExcel writes from gridModel(): the visible columns left to right.
    QList<ExportField> exportFields() const;

signals:
    void currentRowChanged(int recordRow);
    void ellipsisClicked(int recordRow, const QString& field);
    void enterPressed(int recordRow, int column);
    // Enter or Tab on the last visible cell of the last row: the cursor stays, the window may
    // append a row.
    void enterAtLastCell(int recordRow);
    // A double click in the grid's rows area; -1 when not on a row.
    void rowDoubleClicked(int recordRow);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class GridView;
    friend class GridFooter;
    void applyLayout();
    void updateFrozenGeometry();
    void syncFrozenColumns();
    int frozenWidth() const;
    void enterKey();
    // The cursor on a refused cell of one of the grid's views (returnToRefusedCell).
    void backToRefusedCell(GridView* v, const QModelIndex& cell);
    // The one place where an open cell editor is written and closed, after a key in it (Enter,
    // Tab, Shift+Tab) or before the window reads the lines; then the cursor moves as asked.
    void endEdit(QWidget* editor, EditEnd how);
    // The part of the grid that holds the editor open; null when it is closed.
    GridView* viewHolding(const QWidget* editor) const;
    void invalidateSums();
    QString formatSum(int c) const;

    GridModel* model_;
    GridDelegate* delegate_;
    GridView* view_;
    GridHeader* header_;
    GridView* frozenView_ = nullptr;
    GridFooter* footer_;
    QScrollBar* hbar_;
    int frozen_ = 0;
    bool enterMoves_ = true;
    std::vector<int> widths_;
    std::vector<bool> visible_;
    mutable std::vector<std::optional<Decimal>> sums_;
};

}  // namespace lanxu::grid
