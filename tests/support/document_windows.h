#pragma once
// Driving the goods document windows in tests: opening one offscreen, clicking a button by its
// name, finding an edit box, typing into the goods entry box or at the focus.

#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

namespace lanxu::test {

// Opens a window of type W (constructed with no owner), kept in 'windows' until the test ends.
template <typename W>
W* openDocumentWindow(std::vector<std::unique_ptr<QWidget>>& windows)
{
    auto* w = new W(nullptr);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    windows.emplace_back(w);
    w->show();
    w->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
}

// Clicks an enabled button; fails the test when it is missing or disabled.
inline void clickButton(QWidget* w, const char* name)
{
    auto* b = w->findChild<QAbstractButton*>(QLatin1String(name));
    ASSERT_NE(b, nullptr) << name;
    ASSERT_TRUE(b->isEnabled()) << name;
    b->click();
}

inline QLineEdit* lineEdit(QWidget* w, const char* name)
{
    return w->findChild<QLineEdit*>(QLatin1String(name));
}

// Replaces the text of an edit box by typing (ASCII) into it, as the clerk does.
inline void retype(QWidget* w, const char* name, const char* text)
{
    QLineEdit* box = lineEdit(w, name);
    ASSERT_NE(box, nullptr) << name;
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, QString::fromLatin1(text));
}

// Types a text into the entry box TXMXZ and presses Enter.
inline void enterGoods(QWidget* w, const char* text)
{
    QLineEdit* box = lineEdit(w, "TXMXZ");
    box->setFocus();
    QCoreApplication::processEvents();
    box->setText(QString::fromUtf8(text));
    QTest::keyClick(box, Qt::Key_Return);
}

// Types a text into a box and presses Enter, as the clerk does.
inline void typeAndEnter(QWidget* w, const char* name, const char* text)
{
    retype(w, name, text);
    QTest::keyClick(lineEdit(w, name), Qt::Key_Return);
}

// "新增" (the button 'newButton'), then a text typed into a box and Enter.
inline std::function<void(QWidget*)> newThenType(const char* newButton, const char* box, const char* text)
{
    return [=](QWidget* w) {
        clickButton(w, newButton);
        typeAndEnter(w, box, text);
    };
}

// "新增", then one goods line from the entry box.
inline void newWithGoods(QWidget* w)
{
    clickButton(w, "SpeedButton2");
    enterGoods(w, "G1");
}

// A text typed at a fast clerk's pace (ASCII, each key to the widget that has the focus), then
// one more key.
struct KeysThen {
    const char* text;
    Qt::Key then;
};
inline void typeAtFocus(const std::vector<KeysThen>& steps)
{
    for (const KeysThen& s : steps) {
        for (const char* k = s.text; *k; ++k)
            QTest::keyClick(QApplication::focusWidget(), *k);
        QTest::keyClick(QApplication::focusWidget(), s.then);
    }
}

// Types a text into a cell of the line grid "DBGridEh1" as the clerk does: the cell made
// current, the keys typed into the grid, then Enter.
inline void keyIntoCell(QWidget* w, int row, const char* field, const char* text)
{
    auto* grid = w->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"));
    ASSERT_NE(grid, nullptr);
    const int column = grid->columnOfField(QString::fromLatin1(field));
    ASSERT_GE(column, 0) << field;
    grid->setCurrentCell(row, column);
    grid->view()->setFocus();
    typeAtFocus({{text, Qt::Key_Return}});
    QCoreApplication::processEvents();
}

}  // namespace lanxu::test
