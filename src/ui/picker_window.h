#pragma once
// The window of a picker: a row of buttons with the filter box "过滤：", the category tree TV_LB
// on the left (tree pickers) and the read-only grid DBGridEh1. A double click on a row, "+"
// anywhere in the window (the key is consumed) and, where the picker says so, Enter choose the
// row under the cursor; Esc and "退出[&E]" close without a choice. The rules are in
// PickerController (services/picker.h); a picker over a caller's own dataset has none.

#include "services/picker.h"

#include <QDialog>
#include <functional>

class QHBoxLayout;
class QLineEdit;
class QPushButton;

namespace lanxu {

class CategoryTree;

namespace grid {
class DataGrid;
struct GridColumn;
}

// A read-only column of a picker's grid.
grid::GridColumn pickerColumn(const char* field, const QString& title, int width, int decimals = -1);

struct PickerLayout {
    bool tree = false;          // the category tree on the left
    bool filter = true;         // the filter box
    bool enterChooses = false;  // Enter chooses; otherwise it moves to the next control
};

class PickerWindow : public QDialog {
    Q_OBJECT
public:
    // 'name' is the window's class name (objectName). The grid shows 'picker's list; a window
    // whose list lives only while it is shown passes nullptr and attaches it then.
    PickerWindow(QWidget* parent, const QString& name, const QString& caption, PickerController* picker,
                 const PickerLayout& layout);
    // A picker over a dataset of the caller's: the grid shows 'model' with all its columns.
    PickerWindow(QWidget* parent, const QString& name, const QString& caption, db::RecordSetModel* model,
                 const PickerLayout& layout);

    PickerController* picker() const { return picker_; }
    CategoryTree* tree() const { return TV_LB; }
    grid::DataGrid* grid() const { return DBGridEh1; }
    QLineEdit* filterBox() const { return Edit_filter; }

    // Double click, "+", Enter: takes the choice when there is one. True when it was taken.
    bool chooseCurrent();

protected:
    // Takes the choice of a picker that has one: the default closes with OK.
    virtual void takeChoice();
    // True when the row under the cursor can be chosen.
    virtual bool canChoose() const;

    // Shows another list (nullptr: none); the window does not own it.
    void attach(PickerController* picker);
    // Reads the list of a showing. One that cannot be read is reported and the window closes
    // without a choice, instead of showing an empty list as if the rows were gone.
    void readListOrClose(const std::function<void()>& read);

    QHBoxLayout* buttonRow() const { return buttonRow_; }
    // A button added to the button row before the filter box.
    QPushButton* addButton(const char* name, const QString& text);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* e) override;

    QPushButton* BitBtn_exit = nullptr;

private:
    PickerWindow(QWidget* parent, const QString& name, const QString& caption, PickerController* picker,
                 db::RecordSetModel* model, const PickerLayout& layout);
    void build(db::RecordSetModel* model);
    // Enter and "+" in any part of the window; true when the key was used.
    bool pickerKey(QKeyEvent* e);

    PickerController* picker_;
    PickerLayout layout_;
    QHBoxLayout* buttonRow_ = nullptr;
    int buttonsEnd_ = 0;
    CategoryTree* TV_LB = nullptr;
    QLineEdit* Edit_filter = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    bool syncing_ = false;
};

}  // namespace lanxu
