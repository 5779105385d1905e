#include "ui/code_table/code_table_window.h"

#include "session/app_context.h"
#include "export/excel_export.h"
#include "ui/filter_box.h"
#include "ui/grid/data_grid.h"
#include "base/operator_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu::codetable {

std::vector<grid::GridColumn> gridColumnsOf(const std::vector<CodeColumn>& columns)
{
    std::vector<grid::GridColumn> out;
    for (const CodeColumn& c : columns) {
        grid::GridColumn g;
        g.field = c.field;
        g.title = c.title;
        g.width = c.width;
        g.visible = c.visible;
        g.checkBox = c.checkBox;
        g.readOnly = c.readOnly;
        g.decimals = c.decimals;
        g.pickList = c.pickList;
        g.percent = c.percent;
        out.push_back(std::move(g));
    }
    return out;
}

namespace {

QToolButton* navigatorButton(QWidget* parent, const char* name, const QString& text, const QString& hint)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(28, 26);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

CodeTableWindow::CodeTableWindow(QWidget* owner, CodeTableSpec spec, db::Database& db)
    : CodeTableWindow(owner, new CodeTableController(std::move(spec), db))
{
    table_->setParent(this);
    // A list that cannot be read is not shown empty as if the rows were gone: the window is not
    // made, and whoever opened it shows the reason.
    table_->open();
}

CodeTableWindow::CodeTableWindow(QWidget* owner, CodeTableController* table)
    : ChildWindow(owner, table->spec().name, table->spec().caption), table_(table)
{
    table_->setDialogParent(this);
    build();
    resize(placedSize());
}

CodeTableWindow::~CodeTableWindow() = default;

void CodeTableWindow::build()
{
    const CodeTableSpec& spec = table_->spec();
    main_ = new QVBoxLayout(this);
    main_->setContentsMargins(4, 4, 4, 4);
    main_->setSpacing(4);

    buttonRow_ = new QHBoxLayout;
    buttonRow_->setSpacing(6);
    main_->addLayout(buttonRow_);

    DBNavigator1 = new QWidget(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    auto* nav = new QHBoxLayout(DBNavigator1);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    if (spec.navigator == NavigatorButtons::Full) {
        struct Move {
            const char* name;
            QString text;
            QString hint;
            std::function<int()> target;
        };
        const Move moves[] = {
            {"nbFirst", QStringLiteral("|◀"), QStringLiteral("第一条"), [] { return 0; }},
            {"nbPrior", QStringLiteral("◀"), QStringLiteral("上一条"),
             [this] { return DBGridEh1->gridModel()->gridRow(table_->currentRow()) - 1; }},
            {"nbNext", QStringLiteral("▶"), QStringLiteral("下一条"),
             [this] { return DBGridEh1->gridModel()->gridRow(table_->currentRow()) + 1; }},
            {"nbLast", QStringLiteral("▶|"), QStringLiteral("最后一条"),
             [this] { return DBGridEh1->gridModel()->rowCount() - 1; }},
        };
        for (const Move& m : moves) {
            QToolButton* b = navigatorButton(DBNavigator1, m.name, m.text, m.hint);
            connect(b, &QToolButton::clicked, this, [this, target = m.target] { moveTo(target()); });
            nav->addWidget(b);
        }
    }
    QToolButton* insert = navigatorButton(DBNavigator1, "nbInsert", QStringLiteral("+"), QStringLiteral("插入"));
    connect(insert, &QToolButton::clicked, this, &CodeTableWindow::insertClick);
    nav->addWidget(insert);
    QToolButton* remove = navigatorButton(DBNavigator1, "nbDelete", QStringLiteral("−"), QStringLiteral("删除"));
    connect(remove, &QToolButton::clicked, this, &CodeTableWindow::deleteClick);
    nav->addWidget(remove);
    buttonRow_->addWidget(DBNavigator1);

    BitBtn_save = new QPushButton(QStringLiteral("保存[&S]"), this);
    BitBtn_save->setObjectName(QStringLiteral("BitBtn_save"));
    connect(BitBtn_save, &QPushButton::clicked, this, [this] { BitBtn_saveClick(); });
    buttonRow_->addWidget(BitBtn_save);

    if (spec.exportButton) {
        BitBtn_export = new QPushButton(QStringLiteral("导出[&O]"), this);
        BitBtn_export->setObjectName(QStringLiteral("BitBtn_export"));
        connect(BitBtn_export, &QPushButton::clicked, this, &CodeTableWindow::BitBtn_exportClick);
        buttonRow_->addWidget(BitBtn_export);
    }

    BitBtn_exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn_exit->setObjectName(QStringLiteral("BitBtn_exit"));
    connect(BitBtn_exit, &QPushButton::clicked, this, &QWidget::close);
    buttonRow_->addWidget(BitBtn_exit);

    if (!spec.filterColumns.isEmpty()) {
        Edit_filter = addFilterBox(buttonRow_, this);
        connect(Edit_filter, &QLineEdit::textChanged, this, [this](const QString& text) {
            commitEdit();
            table_->setFilterText(text);
        });
    }
    buttonRow_->addStretch(1);

    body_ = new QHBoxLayout;
    body_->setSpacing(4);
    main_->addLayout(body_, 1);
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(&table_->model());
    DBGridEh1->setColumns(gridColumnsOf(spec.columns));
    body_->addWidget(DBGridEh1, 1);

    connect(DBGridEh1, &grid::DataGrid::currentRowChanged, this, &CodeTableWindow::gridRowChanged);
    // Tab or Enter past the last cell starts a new row, as the navigator's insert does.
    connect(DBGridEh1, &grid::DataGrid::enterAtLastCell, this, [this] { insertClick(); });
    // A code refused by a write: the cursor goes to its cell once the refusal is told, after the
    // grid's own return to the row, so the code typed next lands there.
    connect(table_, &CodeTableController::cellRefused, this, [this](int row, const QString& field) {
        QTimer::singleShot(0, this, [this, row, field] {
            if (row < table_->list().rowCount())
                DBGridEh1->returnToRefusedCell(row, field);
        });
    });
    connect(table_, &CodeTableController::currentRowChanged, this, [this](int row) {
        if (syncing_)
            return;
        syncing_ = true;
        if (row >= 0)
            DBGridEh1->setCurrentRow(row);
        syncing_ = false;
    });
}

QSize CodeTableWindow::placedSize() const
{
    const Placement& p = table_->spec().placement;
    if (p.kind == Placement::Fixed)
        return {p.width, p.height};
    // The picture area is the client area the login state keeps plus its margins.
    const LoginState& login = app().login();
    const int areaWidth = login.ClientAreaWidth > 0 ? login.ClientAreaWidth + 6 : 1000;
    const int areaHeight = login.ClientAreaHeight > 0 ? login.ClientAreaHeight + 30 : 620;
    return {areaWidth - p.width, areaHeight - p.height};
}

void CodeTableWindow::placeInFrame()
{
    frame()->setGeometry(QRect(QPoint(0, 0), placedSize()));
}

void CodeTableWindow::gridRowChanged(int recordRow)
{
    if (syncing_)
        return;
    if (table_->setCurrentRow(recordRow))
        return;
    // The row under the cursor could not be written: the cursor goes back to it.
    QTimer::singleShot(0, this, [this] {
        syncing_ = true;
        DBGridEh1->setCurrentRow(table_->currentRow());
        syncing_ = false;
    });
}

void CodeTableWindow::moveTo(int modelRow)
{
    commitEdit();
    const int rows = DBGridEh1->gridModel()->rowCount();
    if (rows == 0)
        return;
    modelRow = std::clamp(modelRow, 0, rows - 1);
    DBGridEh1->setCurrentRow(DBGridEh1->gridModel()->recordRow(modelRow));
}

bool CodeTableWindow::commitEdit()
{
    if (!DBGridEh1)
        return false;
    // The text of an open cell editor goes into its row, whether the window holds the focus or
    // not (a hot key, a click on another window's frame).
    bool changed = false;
    const QMetaObject::Connection watch =
        connect(&table_->list(), &db::RecordSet::valueChanged, this, [&changed] { changed = true; });
    const bool hadFocus = DBGridEh1->isAncestorOf(QApplication::focusWidget());
    DBGridEh1->commitEdit();
    disconnect(watch);
    if (hadFocus && !DBGridEh1->view()->hasFocus() && isVisible())
        DBGridEh1->view()->setFocus();
    return changed;
}

bool CodeTableWindow::commitTyped()
{
    const int refused = table_->refusedEdits();
    commitEdit();
    return table_->refusedEdits() == refused;
}

bool CodeTableWindow::BitBtn_saveClick()
{
    if (!commitTyped())
        return false;
    return table_->save();
}

void CodeTableWindow::BitBtn_exportClick()
{
    commitEdit();
    guarded(this, [this] {
        ExportToExcel(*DBGridEh1->gridModel(), DBGridEh1->exportFields(), table_->spec().caption,
                      QStringLiteral("黑体"), 18, this);
    });
}

void CodeTableWindow::insertClick()
{
    if (!commitTyped())
        return;
    const int row = table_->appendRow();
    if (row < 0)
        return;
    DBGridEh1->setCurrentCell(row, 0);
    DBGridEh1->view()->setFocus();
}

void CodeTableWindow::deleteClick()
{
    if (!commitTyped())
        return;
    table_->deleteCurrentRow();
}

void CodeTableWindow::showEvent(QShowEvent* e)
{
    // Cleared when the window is first shown; showing it again from its tab keeps the flag.
    if (!shownOnce_) {
        shownOnce_ = true;
        table_->setUnsaved(false);
    }
    ChildWindow::showEvent(e);
}

void CodeTableWindow::closeEvent(QCloseEvent* e)
{
    // Text typed into a cell, like any change not yet written, counts as a change not saved in
    // every window (CodeTableController::hasUnsavedChanges): closing asks before it is written
    // or dropped.
    if (!commitTyped() || !table_->closeQuery()) {
        e->ignore();
        return;
    }
    ChildWindow::closeEvent(e);
}

}  // namespace lanxu::codetable
