#pragma once
// Registers the sales counter windows in the main window's command table.

namespace lanxu {

class CommandTable;

// N4 "电子称设置" (TBMDZC).
void registerSalesWindows(CommandTable& table);

// CD_XTD "销售退货单" (Txtd), in sales_return_commands.cpp.
void registerSalesReturnWindows(CommandTable& table);

}  // namespace lanxu
