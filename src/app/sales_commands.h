#pragma once
// Registers the sales counter windows in the main window's command table.

namespace lanxu {

class CommandTable;

// N4 "电子称设置" (TBMDZC).
void registerSalesWindows(CommandTable& table);

}  // namespace lanxu
