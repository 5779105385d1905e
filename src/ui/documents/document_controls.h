#pragma once
// Controls that the document windows build alike: the tool bar of flat buttons, the grid
// navigator and the handled-by list.

#include "base/operator_ui.h"

#include <QPushButton>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>

class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace lanxu {

namespace grid {
class DataGrid;
}

// A button reached by Tab, and a text box, by their objectName.
QPushButton* namedButton(QWidget* parent, const QString& name, const QString& text);
QLineEdit* namedEdit(QWidget* parent, const QString& name, bool readOnly = false);

// A click on the button 'name' of 'window' runs its member 'handler' through guarded().
template <typename W, typename C, typename R>
void onButton(W* window, const char* name, R (C::*handler)())
{
    if (auto* b = window->template findChild<QPushButton*>(QString::fromLatin1(name)))
        QObject::connect(b, &QPushButton::clicked, window,
                         [window, handler] { guarded(window, [&] { (window->*handler)(); }); });
}

// A row of flat tool buttons (objectName, caption), reached by Tab, ended by a stretch.
QHBoxLayout* documentToolBar(QWidget* window, std::initializer_list<std::pair<const char*, const char*>> buttons);

// The navigator "DBNavigator1" of a line grid: nbFirst, nbPrior, nbNext, nbLast move the current
// line; nbInsert calls 'insert' (the new row, or -1) and makes its row current (in the column
// of 'insertField' when given); nbDelete calls 'remove' with the current row. Its buttons take
// clicks, never the focus.
QWidget* gridNavigator(QWidget* parent, grid::DataGrid* grid, std::function<int()> insert,
                       std::function<void(int row)> remove, const QString& insertField = {});

// Fills the handled-by box "JBR" with the employees' names in code order, keeping its text.
void listEmployeeNames(QComboBox* box);

}  // namespace lanxu
