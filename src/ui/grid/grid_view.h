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
    // Writes an open editor of this view to the model and closes it.
    void finishEdit(QWidget* editor);

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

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
