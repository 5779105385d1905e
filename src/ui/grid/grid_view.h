#pragma once
// The table view inside a DataGrid, and the footer row below it.

#include <QTableView>
#include <QWidget>

namespace lanxu::grid {

class DataGrid;

class GridView : public QTableView {
public:
    GridView(DataGrid* grid, bool frozenPart, QWidget* parent);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    // The frozen part edits its own cells so the editor is not covered.
    void setPartner(GridView* other) { partner_ = other; }
    // The editor is open in this view on the cell it was created for.
    bool holds(const QWidget* editor) const;

    // Only editors that this view holds are committed and closed: Qt and the delegate also
    // report editors that are already closed (or open in the other part of the grid).
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    // A key on a cell that cannot be edited moves nothing in an editable grid.
    void keyboardSearch(const QString& search) override;
    // An editor on a removed row closes unwritten: the record set reports a removal after the
    // rows have moved up, so writing it then would reach the next row.
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;

private:
    DataGrid* grid_;
    bool frozenPart_;
    GridView* partner_ = nullptr;
};

class GridFooter : public QWidget {
public:
    explicit GridFooter(DataGrid* grid);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    DataGrid* grid_;
};

}  // namespace lanxu::grid
