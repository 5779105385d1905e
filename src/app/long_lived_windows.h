#pragma once
// Windows created once after the login and kept until the program ends, in this order:
// member picker, SQL console, goods picker with category tree, supplier picker, progress window,
// print-format window, quick add-member dialog. Each entry creates its window (owned by the main
// window) and keeps it where its callers find it.

#include <QWidget>
#include <functional>
#include <vector>

namespace lanxu {

struct LongLivedWindow {
    const char* name;  // the window's class name
    std::function<void(QWidget* mainWindow)> create;
};

// The entries in creation order.
const std::vector<LongLivedWindow>& longLivedWindows();

// Creates every entry's window, in order.
void createLongLivedWindows(QWidget* mainWindow);
void createLongLivedWindows(QWidget* mainWindow, const std::vector<LongLivedWindow>& windows);

}  // namespace lanxu
