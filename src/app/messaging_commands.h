#pragma once
// Registers the member messaging windows in the main window's command table.

namespace lanxu {

class CommandTable;

// CD_DXQF "短信群发" (TDX_QF).
void registerMessagingWindows(CommandTable& table);

}  // namespace lanxu
