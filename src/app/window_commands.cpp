/*
 * Calls each subsystem's registration in turn to fill the command table, together with the goods
 * hooks and pickers, which are set outside the table.
 */
#include "app/window_commands.h"

#include "app/cash_commands.h"
#include "app/maintenance_commands.h"
#include "app/masterdata_commands.h"
#include "app/messaging_commands.h"
#include "app/picker_wiring.h"
#include "app/points_commands.h"
#include "app/purchase_commands.h"
#include "app/report_commands.h"
#include "app/sales_commands.h"
#include "app/stock_commands.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerWindowCommands(CommandTable& table)
{
    registerMasterDataWindows(table);
    registerSalesWindows(table);
    registerSalesReturnWindows(table);
    registerPurchaseWindows(table);
    registerCashWindows(table);
    registerStockWindows(table);
    // These two take no table: they set hooks and caller-tag hand-backs that the document windows
    // reach directly.
    installGoodsWindows();
    installPickers();
    registerReportWindows(table);
    registerMaintenanceWindows(table);
    registerMessagingWindows(table);
    registerPointsWindows(table);
}

}  // namespace lanxu
