#pragma once
// The main window. Its creation runs the login; when the login is cancelled no window is made.

#include <QWidget>
#include <functional>
#include <memory>

namespace lanxu {

using MainWindowFactory = std::function<std::unique_ptr<QWidget>()>;

// Creates the main window, running the login on the way, not yet shown. nullptr when the login
// was cancelled.
std::unique_ptr<QWidget> createMainWindow();

}  // namespace lanxu
