/*
 * Creates the widgets that the document windows share: named buttons and text boxes, a flat tool
 * bar row, a navigator row bound to a DataGrid, and the employee name list. The navigator keeps no
 * position of its own. Each of its buttons reads or sets the grid's current row, or calls the
 * caller's insert and remove callbacks.
 */
#include "ui/documents/document_controls.h"

#include "db/recordset.h"
#include "session/app_context.h"
#include "ui/grid/data_grid.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QPushButton>

namespace lanxu {

namespace {

QPushButton* addButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text)
{
    QPushButton* b = namedButton(parent, QString::fromLatin1(name), text);
    row->addWidget(b);
    return b;
}

int lastRow(grid::DataGrid* grid)
{
    // Gives -1 when the grid has no record set. nbNext and nbLast then ask the grid for row -1.
    return grid->recordSet() ? grid->recordSet()->rowCount() - 1 : -1;
}

}  // namespace

QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With TabFocus the button is reached by Tab but is not focused by a click.
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit* namedEdit(QWidget* parent, const QString& name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QHBoxLayout* documentToolBar(QWidget* window, std::initializer_list<std::pair<const char*, const char*>> buttons)
{
    auto* row = new QHBoxLayout;
    for (const auto& [name, text] : buttons)
        addButton(window, row, name, QString::fromUtf8(text))->setFlat(true);
    row->addStretch();
    return row;
}

QWidget* gridNavigator(QWidget* parent, grid::DataGrid* grid, std::function<int()> insert,
                       std::function<void(int row)> remove, const QString& insertField)
{
    auto* nav = new QWidget(parent);
    nav->setObjectName(QStringLiteral("DBNavigator1"));
    auto* row = new QHBoxLayout(nav);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Captures nav and row by reference; it is only called before gridNavigator returns.
    auto button = [&](const char* name, const char* text) {
        QPushButton* b = addButton(nav, row, name, QString::fromLatin1(text));
        b->setFixedWidth(26);
        // Like the grid's own navigator: no Tab stop, so no Enter meant for the grid presses one.
        b->setFocusPolicy(Qt::NoFocus);
        return b;
    };
    QObject::connect(button("nbFirst", "|<"), &QPushButton::clicked, nav, [grid] { grid->setCurrentRow(0); });
    // Prior stops at row 0, and Next stops at the last row.
    QObject::connect(button("nbPrior", "<"), &QPushButton::clicked, nav,
                     [grid] { grid->setCurrentRow(std::max(0, grid->currentRow() - 1)); });
    QObject::connect(button("nbNext", ">"), &QPushButton::clicked, nav,
                     [grid] { grid->setCurrentRow(std::min(lastRow(grid), grid->currentRow() + 1)); });
    QObject::connect(button("nbLast", ">|"), &QPushButton::clicked, nav, [grid] { grid->setCurrentRow(lastRow(grid)); });
    QObject::connect(button("nbInsert", "+"), &QPushButton::clicked, nav, [grid, insert, insertField] {
        // A negative result means no row was added, and the current row is left as it was.
        const int added = insert();
        if (added < 0)
            return;
        if (insertField.isEmpty())
            grid->setCurrentRow(added);
        else {
            // With insertField set, the new row is opened in that field's column and not just made
            // current.
            grid->setCurrentCell(added, grid->columnOfField(insertField));
            grid->focusColumn(insertField);
        }
    });
    QObject::connect(button("nbDelete", "-"), &QPushButton::clicked, nav, [grid, remove] { remove(grid->currentRow()); });
    return nav;
}

void listEmployeeNames(QComboBox* box)
{
    // The text is saved before clear() and set again after the refill. The refill lists MC from
    // BM_YG in BM order.
    const QString current = box->currentText();
    box->clear();
    QSqlQuery q = app().db().exec(QStringLiteral("SELECT MC FROM BM_YG ORDER BY BM"));
    while (q.next())
        box->addItem(q.value(0).toString());
    box->setCurrentText(current);
}

}  // namespace lanxu
