#pragma once

#include "app/long_lived_windows.h"
#include "app/main_window_factory.h"

namespace lanxu {

// The program: start-up, login, main window, message loop. Returns the exit code.
int runProgram(int argc, char** argv);

// Everything after the application object exists: the single-instance guard, the data module,
// the main window (its creation runs the login), the long-lived windows, then the main window is
// shown (its first show applies the menu rights) and the message loop runs.
// 'runLoop' false returns once the windows are shown (tests). A refused second copy or a
// cancelled login returns 0 without a main window. An exception from any of it is shown in the
// default error box and gives 1.
int startProgram(const MainWindowFactory& createMain = createMainWindow, bool runLoop = true,
                 const std::vector<LongLivedWindow>& longLived = longLivedWindows());

}  // namespace lanxu
