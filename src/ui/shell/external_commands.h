#pragma once
// Commands of the main window that start something outside the program. Each reports a missing
// file or a failed start in a message box captioned "提示"; each returns whether it started.

#include <QString>

class QWidget;

namespace lanxu {

// Fixed names of the separate programs in the program folder.
inline const QString PointOfSaleProgram = QStringLiteral("QBEN_POS");
inline const QString UpdaterProgram = QStringLiteral("UPDate");
inline const QString ManualDocument = QStringLiteral("操作手册.doc");

// Whether a program is in the program folder; a missing one is reported.
bool findProgramInFolder(const QString& name, QWidget* parent = nullptr);
// Starts a program of the program folder (no arguments, the program folder as working folder).
bool startProgramInFolder(const QString& name, QWidget* parent = nullptr);
bool startPointOfSale(QWidget* parent = nullptr);
bool startUpdater(QWidget* parent = nullptr);
// Opens the manual with the desktop's opener.
bool openManual(QWidget* parent = nullptr);
// Opens the program folder in the file manager.
bool openProgramFolder(QWidget* parent = nullptr);
// Starts the desktop's screen saver.
bool startScreenSaver(QWidget* parent = nullptr);

}  // namespace lanxu
