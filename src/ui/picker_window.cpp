/*
 * PickerWindow builds a dialog with a button row (exit button, optional filter box), an optional
 * category tree and a read-only DataGrid. It either wraps a PickerController, whose model the grid
 * shows, or a plain model. The window and the controller keep their current rows in step through a
 * pair of connections guarded by syncing_. Keys reach pickerKey both through keyPressEvent and
 * through the event filter on the filter box, tree and grid view. "+" chooses the current row, and
 * Enter chooses it or moves focus, depending on the layout. Choosing is checked by canChoose and
 * carried out by takeChoice, which subclasses may override.
 */
#include "ui/picker_window.h"

#include "base/operator_ui.h"
#include "ui/category_tree.h"
#include "ui/filter_box.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace lanxu {

grid::GridColumn pickerColumn(const char* field, const QString& title, int width, int decimals)
{
    grid::GridColumn c;
    c.field = QLatin1String(field);
    c.title = title;
    c.width = width;
    c.decimals = decimals;
    c.readOnly = true;
    return c;
}

PickerWindow::PickerWindow(QWidget* parent, const QString& name, const QString& caption, PickerController* picker,
                           const PickerLayout& layout)
    : PickerWindow(parent, name, caption, picker, picker ? &picker->model() : nullptr, layout)
{
}

PickerWindow::PickerWindow(QWidget* parent, const QString& name, const QString& caption, db::RecordSetModel* model,
                           const PickerLayout& layout)
    : PickerWindow(parent, name, caption, nullptr, model, layout)
{
}

// Both public constructors delegate here. Exactly one of picker and model is used as given, and
// the picker's own model is taken when there is a picker.
PickerWindow::PickerWindow(QWidget* parent, const QString& name, const QString& caption, PickerController* picker,
                           db::RecordSetModel* model, const PickerLayout& layout)
    : QDialog(parent), picker_(picker), layout_(layout)
{
    setObjectName(name);
    setWindowTitle(caption);
    build(model);
}

void PickerWindow::build(db::RecordSetModel* model)
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);
    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(6);
    main->addLayout(buttonRow_);

    BitBtn_exit = addButton("BitBtn_exit", QStringLiteral("退出[&E]"));
    connect(BitBtn_exit, &QPushButton::clicked, this, &QDialog::reject);

    if (layout_.filter) {
        Edit_filter = addFilterBox(buttonRow_, this, 180);
        Edit_filter->installEventFilter(this);
        // Filter text reaches only a controller. A window over a plain model ignores it.
        connect(Edit_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (picker_)
                picker_->setFilterText(text);
        });
    }
    buttonRow_->addStretch(1);

    auto* body = new QHBoxLayout;
    body->setSpacing(4);
    main->addLayout(body, 1);
    if (layout_.tree) {
        TV_LB = new CategoryTree(this);
        TV_LB->setFixedWidth(180);
        TV_LB->installEventFilter(this);
        body->addWidget(TV_LB);
    }
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(model);
    DBGridEh1->setReadOnly(true);
    DBGridEh1->setEnterMovesToNextCell(false);
    DBGridEh1->view()->installEventFilter(this);
    body->addWidget(DBGridEh1, 1);

    connect(DBGridEh1, &grid::DataGrid::rowDoubleClicked, this, [this](int row) {
        if (row >= 0)
            chooseCurrent();
    });
    connect(DBGridEh1, &grid::DataGrid::currentRowChanged, this, [this](int row) {
        if (syncing_ || !picker_)
            return;
        // syncing_ stops the controller's currentRowChanged from echoing back into the grid and
        // looping.
        syncing_ = true;
        picker_->setCurrentRow(row);
        syncing_ = false;
    });
    if (picker_)
        attach(picker_);
}

void PickerWindow::attach(PickerController* picker)
{
    // Drops every connection from the old controller to this window before switching to the new
    // one.
    if (picker_)
        disconnect(picker_, nullptr, this, nullptr);
    picker_ = picker;
    DBGridEh1->setModel(picker ? &picker->model() : nullptr);
    if (!picker)
        return;
    connect(picker, &PickerController::currentRowChanged, this, [this](int row) {
        if (syncing_ || row < 0)
            return;
        syncing_ = true;
        DBGridEh1->setCurrentRow(row);
        syncing_ = false;
    });
    // A newly attached controller starts with whatever text the filter box already holds.
    if (Edit_filter)
        picker->setFilterText(Edit_filter->text());
}

void PickerWindow::readListOrClose(const std::function<void()>& read)
{
    // The reject is queued, so it runs after the current call (for example a show) has returned.
    if (!guarded(this, read))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

QPushButton* PickerWindow::addButton(const char* name, const QString& text)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    // buttonsEnd_ counts the added buttons, so each new one goes after the previous ones and
    // before the filter box and the stretch. The exit button takes slot 0.
    buttonRow_->insertWidget(buttonsEnd_++, b);
    return b;
}

bool PickerWindow::canChoose() const
{
    // With a controller, its choice decides. Without one, any current grid row can be chosen.
    if (picker_)
        return picker_->choice().has_value();
    return DBGridEh1->currentRow() >= 0;
}

bool PickerWindow::chooseCurrent()
{
    // A pending cell edit is committed first, so the choice sees it.
    DBGridEh1->commitEdit();
    if (!canChoose())
        return false;
    takeChoice();
    return true;
}

void PickerWindow::takeChoice()
{
    accept();
}

bool PickerWindow::pickerKey(QKeyEvent* e)
{
    // "+" is consumed even when there is nothing to choose.
    if (e->key() == Qt::Key_Plus) {
        chooseCurrent();
        return true;
    }
    if (!isEnterKey(e))
        return false;
    if (layout_.enterChooses)
        chooseCurrent();
    else
        focusNextChild();
    return true;
}

bool PickerWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Watched widgets pass their key presses here first, so Enter and "+" act before the filter
    // box, the tree or the grid handle them.
    if (event->type() == QEvent::KeyPress && pickerKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void PickerWindow::keyPressEvent(QKeyEvent* e)
{
    if (pickerKey(e))
        return;
    QDialog::keyPressEvent(e);
}

}  // namespace lanxu
