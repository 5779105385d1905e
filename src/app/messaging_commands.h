#pragma once
// Registers the member messaging windows in the main window's command table.

namespace lanxu {

class CommandTable;

// CD_DXQF "短信群发" (TDX_QF), CD_SRTX "生日提醒" (TSRTX), CD_KHLS "客户流失提醒" (TXFTX).
void registerMessagingWindows(CommandTable& table);

}  // namespace lanxu
