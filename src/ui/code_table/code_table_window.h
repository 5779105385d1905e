#pragma once
// The window of a code table: a button row (navigator, "保存[&S]", "导出[&O]", "退出[&E]", the
// filter box "过滤："), and the grid DBGridEh1. Everything but the widgets is in
// CodeTableController.

#include "ui/shell/child_window.h"
#include "ui/code_table/code_table.h"

#include <QPointer>

class QAbstractButton;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace lanxu::grid {
class DataGrid;
struct GridColumn;
}

namespace lanxu::codetable {

// The grid columns of code-table columns.
std::vector<grid::GridColumn> gridColumnsOf(const std::vector<CodeColumn>& columns);

class CodeTableWindow : public ChildWindow {
    Q_OBJECT
public:
    // Opens the list at once; a failure is shown and leaves the list empty.
    CodeTableWindow(QWidget* owner, CodeTableSpec spec, db::Database& db);
    ~CodeTableWindow() override;

    CodeTableController& table() { return *table_; }
    grid::DataGrid* grid() const { return DBGridEh1; }

    // The window's size from its placement and the main window's picture area.
    QSize placedSize() const;
    void placeInFrame() override;

    // "保存[&S]".
    bool BitBtn_saveClick();
    // "导出[&O]": the list shown, titled with the caption, "黑体" 18.
    void BitBtn_exportClick();
    // Navigator insert and delete.
    virtual void insertClick();
    void deleteClick();

protected:
    // For windows whose controller is owned elsewhere (parented to the window by the caller).
    CodeTableWindow(QWidget* owner, CodeTableController* table);

    // The row of buttons above the grid, and the area that holds the grid.
    QHBoxLayout* buttonRow() const { return buttonRow_; }
    QHBoxLayout* body() const { return body_; }
    QVBoxLayout* mainLayout() const { return main_; }

    // Finishes an edit open in a grid cell, so its value reaches the list. True when that
    // changed a value of the list.
    bool commitEdit();
    // commitEdit() before an action that writes or leaves the rows (save, insert, delete,
    // close): false when the text typed into the cell was refused. The refusal has been told
    // and the cursor is back in its cell, so the action does not go on; the next press does.
    bool commitTyped();

    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

    QPushButton* BitBtn_save = nullptr;
    QPushButton* BitBtn_export = nullptr;
    QPushButton* BitBtn_exit = nullptr;
    QLineEdit* Edit_filter = nullptr;
    QWidget* DBNavigator1 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;

private:
    void build();
    void gridRowChanged(int recordRow);
    void moveTo(int modelRow);

    CodeTableController* table_;
    QHBoxLayout* buttonRow_ = nullptr;
    QHBoxLayout* body_ = nullptr;
    QVBoxLayout* main_ = nullptr;
    bool syncing_ = false;
    bool shownOnce_ = false;
};

}  // namespace lanxu::codetable
