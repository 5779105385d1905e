#pragma once
// Registers the report windows in the main window's command table.

namespace lanxu {

class CommandTable;

// The document lists (CD_RKDCX ... CD_DXJFCX), line queries (CD_RKDMXCX ... CD_DBDMXCX) and
// stock reports (CD_KCMX, N2, CD_XQBJ) and the journal (N1).
void registerReportWindows(CommandTable& table);

}  // namespace lanxu
