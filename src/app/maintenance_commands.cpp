#include "app/maintenance_commands.h"

#include "maintenance/password_window.h"
#include "maintenance/rights_window.h"
#include "session/app_context.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerMaintenanceWindows(CommandTable& table)
{
    using namespace maintenance;
    table.registerWindow(QStringLiteral("CD_QXSZ"), [](QWidget* owner) { return new TGGQX(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_MM"), [](QWidget* owner) { return new Tggmm(owner); });
}

}  // namespace lanxu
