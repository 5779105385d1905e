#pragma once
// The program's own icon: the main window, the child windows and the dialogs carry it.

#include <QIcon>

namespace lanxu {

// Drawn at the usual sizes; needs the application object.
QIcon programIcon();

}  // namespace lanxu
