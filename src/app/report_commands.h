#pragma once
// Registers the report windows in the main window's command table.

namespace lanxu {

class CommandTable;

// The document lists (CD_RKDCX ... CD_DXJFCX) and line queries (CD_RKDMXCX ... CD_DBDMXCX).
void registerReportWindows(CommandTable& table);

}  // namespace lanxu
