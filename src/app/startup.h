#pragma once

#include "app/long_lived_windows.h"
#include "app/main_window_factory.h"

#include <QString>

class QTranslator;

namespace lanxu {

// The program: start-up, login, main window, message loop. Returns the exit code.
int runProgram(int argc, char** argv);

// Resource folder of the delivered files (navigation page, print templates).
inline const QString DeliveredFiles = QStringLiteral(":/delivered");

// Qt's own buttons and dialogs in Chinese, and Chinese forms for QLocale() whatever the system
// locale. Returns the installed translator (owned by the application), null when Qt's
// translations are not installed.
QTranslator* installChineseTexts();

// Everything after the application object exists: the single-instance guard, the data module,
// the main window (its creation runs the login), the long-lived windows, then the main window is
// shown (its first show applies the menu rights) and the message loop runs.
// 'runLoop' false returns once the windows are shown (tests). A refused second copy or a
// cancelled login returns 0 without a main window. An exception from any of it is shown in the
// default error box and gives 1.
int startProgram(const MainWindowFactory& createMain = createMainWindow, bool runLoop = true,
                 const std::vector<LongLivedWindow>& longLived = longLivedWindows());

}  // namespace lanxu
