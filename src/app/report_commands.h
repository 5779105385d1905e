#pragma once
// Registers the report windows in the main window's command table.

namespace lanxu {

class CommandTable;

// The document lists: CD_RKDCX ... CD_DXJFCX.
void registerReportWindows(CommandTable& table);

}  // namespace lanxu
