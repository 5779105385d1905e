#pragma once
// Registers the system-maintenance windows in the main window's command table.

namespace lanxu {

class CommandTable;

// CD_QXSZ (rights), CD_MM (password).
void registerMaintenanceWindows(CommandTable& table);

}  // namespace lanxu
