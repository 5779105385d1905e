/*
 * Registers the three messaging windows, each built with the session database read from app() when
 * it is opened. The birthday window also gets a callback that returns the bulk messaging window,
 * reached through the main window's menu item for that window.
 */
#include "app/messaging_commands.h"

#include "messaging/bulk_messaging_window.h"
#include "messaging/reminder_windows.h"
#include "session/app_context.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

namespace lanxu {

void registerMessagingWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_DXQF"),
                         [](QWidget* owner) -> QWidget* { return new messaging::TDX_QF(owner, app().db()); });
    // The birthday greetings open the messaging window through its menu item, so its right holds.
    table.registerWindow(QStringLiteral("CD_SRTX"), [](QWidget* owner) -> QWidget* {
        // The callback returns null when the owner is not the main window or the item refuses to
        // open; otherwise it returns the opened window cast to TDX_QF, which is also null if the
        // command built some other type.
        return new messaging::TSRTX(owner, app().db(), [owner]() -> messaging::TDX_QF* {
            auto* main = qobject_cast<Tform1*>(owner);
            if (!main || !main->clickItem(QStringLiteral("CD_DXQF")))
                return nullptr;
            return qobject_cast<messaging::TDX_QF*>(main->openWindow(QStringLiteral("CD_DXQF")));
        });
    });
    table.registerWindow(QStringLiteral("CD_KHLS"),
                         [](QWidget* owner) -> QWidget* { return new messaging::TXFTX(owner, app().db()); });
}

}  // namespace lanxu
