#pragma once
// The parts of the main window's creation that surround the login: the edition title before it,
// and the caption, status bar, company picture and name and the display formats after it.
//
//     login::setUpEditionTitle(Label1);
//     if (!login::runLogin(this, [this] { Timer2->start(); })) { ...end the program... }
//     login::PostLoginSetup{this, Label1, Image2, StatusBar1, Pc}.apply();
//     showMaximized();

#include "session/app_context.h"

class QLabel;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace lanxu::login {

// Chooses EditionTitle from "Default.ini", makes it the application title and the text of Label1.
void setUpEditionTitle(QLabel* Label1, AppContext& context = app());

// The status bar's five panels, widths 350, 70, 150, 300 and 50, created on first use.
// Panel 2 shows the operator, panel 3 the clock, panel 4 the cloud expiry date.
QLabel* statusPanel(QStatusBar* StatusBar1, int index);

struct PostLoginSetup {
    QWidget* window = nullptr;        // the main window (caption)
    QLabel* Label1 = nullptr;         // banner: company or warehouse name
    QLabel* Image2 = nullptr;         // picture area: company picture; its size gives ClientArea*
    QStatusBar* StatusBar1 = nullptr;
    QTabWidget* Pc = nullptr;         // the window tabs (TabPages)
    AppContext* context = nullptr;    // app() when not given

    // Runs after a successful login. A failing company query is shown in the default error box
    // and ends the set-up there (false); a missing or unusable company picture only clears Image2.
    bool apply();
};

// The company picture named by BM_GSXX.LOG, resolved inside the program folder (backslashes
// read as folder separators). Empty when the name is empty, absolute or leads outside the folder.
QString companyPicturePath(const QString& LOG);

}  // namespace lanxu::login
