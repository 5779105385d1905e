#include "app/messaging_commands.h"

#include "messaging/bulk_messaging_window.h"
#include "session/app_context.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerMessagingWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_DXQF"),
                         [](QWidget* owner) -> QWidget* { return new messaging::TDX_QF(owner, app().db()); });
}

}  // namespace lanxu
