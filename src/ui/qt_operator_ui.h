#pragma once
// The Qt implementations of the operator interface and the print output.

class QWidget;

namespace lanxu {

// Whether a shown window of the program stays on top of the others (the table import and
// export, the SQL console, ...), 'except' left out.
bool stayOnTopWindowShown(const QWidget* except = nullptr);
// Makes a message box or dialog of the operator interface come above every window of the
// program: while a stay-on-top window is shown, the dialog stays on top as well, so it is
// never opened under it.
void placeAboveProgramWindows(QWidget& dialog);

// Makes the Qt message boxes, dialogs and clock the default operator interface. Every modal
// window the program opens (a print preview, the print formats, a picker) comes above the
// program's stay-on-top windows while one is shown, as placeAboveProgramWindows places the
// operator interface's own; after a message or question the window that raised it has the keys
// again.
void installQtOperatorUi();
// Installs both Qt implementations (operator interface, print preview and printer), the busy
// cursor shown while a statement waits for a locked database file and the hot keys that press
// their buttons at once.
void installQtInterfaces();

}  // namespace lanxu
