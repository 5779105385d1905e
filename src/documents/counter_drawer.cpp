/*
 * Opens the cash drawer for an administrator only: the drawer settings are loaded into a
 * DrawerSettings and passed to OpenCashDrawer.
 */
#include "documents/counter_drawer.h"

#include "base/operator_ui.h"
#include "devices/cash_drawer.h"
#include "session/app_context.h"
#include "session/edition.h"

namespace lanxu::documents {

void openCounterDrawer(QWidget* parent)
{
    if (!app().login().isAdministrator()) {
        ui().message(QStringLiteral("本功能仅管理员可用！"), login::applicationTitle(), MsgIcon::None, parent);
        return;
    }
    DrawerSettings drawer;
    loadDrawerSettings(drawer, QStringLiteral("F"), false);
    OpenCashDrawer(drawer);
}

}  // namespace lanxu::documents
