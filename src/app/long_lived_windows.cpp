/*
 * Keeps the table of windows made once after login, each a class name with its creator, and runs
 * every creator on the main window in table order.
 */
#include "app/long_lived_windows.h"

#include "app/maintenance_commands.h"
#include "app/picker_wiring.h"

namespace lanxu {

// A function-local static, so the table is built on the first call and shared by every later call.
const std::vector<LongLivedWindow>& longLivedWindows()
{
    // Order: Txzkh, TSQL_YJ, TXZSP, Txzghs, Tformspzx, TGG_DJ, TTJKH.
    static const std::vector<LongLivedWindow> windows = {
        {"Txzkh", &createMemberPicker},
        {"TSQL_YJ", &createSqlConsole},
        {"TXZSP", &createTreeGoodsPicker},
        {"Txzghs", &createSupplierPicker},
        {"TTJKH", &createQuickMemberDialog},
    };
    return windows;
}

void createLongLivedWindows(QWidget* mainWindow)
{
    createLongLivedWindows(mainWindow, longLivedWindows());
}

void createLongLivedWindows(QWidget* mainWindow, const std::vector<LongLivedWindow>& windows)
{
    for (const LongLivedWindow& w : windows)
        w.create(mainWindow);
}

}  // namespace lanxu
