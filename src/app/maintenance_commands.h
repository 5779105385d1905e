#pragma once
// Registers the system-maintenance windows in the main window's command table.

class QWidget;

namespace lanxu {

class CommandTable;

// CD_QXSZ (rights), CD_MM (password), CD_GY (about), CD_XTSZ (settings), CD_ZTBF (backup)
// and the exit question with its backups.
void registerMaintenanceWindows(CommandTable& table);

// Creates the SQL console TSQL_YJ (owned by the main window) and makes it what ShowSqlConsole()
// shows.
void createSqlConsole(QWidget* mainWindow);

}  // namespace lanxu
