#pragma once
// The Qt implementations of the operator interface and the print output.

namespace lanxu {

// Makes the Qt message boxes, dialogs and clock the default operator interface.
void installQtOperatorUi();
// Installs both Qt implementations (operator interface, print preview and printer), the busy
// cursor shown while a statement waits for a locked database file and the hot keys that press
// their buttons at once.
void installQtInterfaces();

}  // namespace lanxu
