/*
 * Registers the scale settings and sales document windows and gives the sales window its
 * print-settings opener, which shows the system settings window.
 */
#include "app/sales_commands.h"

#include "documents/sales_document_window.h"
#include "documents/scale_label_settings_window.h"
#include "maintenance/settings_window.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

#include <QPointer>

namespace lanxu {

void registerSalesWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("N4"),
                         [](QWidget* owner) -> QWidget* { return new documents::TBMDZC(owner); });
    table.registerWindow(QStringLiteral("CD_XSD"),
                         [](QWidget* owner) -> QWidget* { return new documents::Txsd(owner); });
    // "打印设置" of the sales window: the settings window, one instance, created on first use.
    documents::Txsd::setPrintSettingsOpener([](QWidget* owner) {
        // Kept across calls; QPointer becomes null once the window is deleted, so the next call
        // builds it again.
        static QPointer<QWidget> settingsWindow;
        // The main window is found through the owner's top-level window; with no owner, or a top
        // level that is not Tform1, main stays null.
        auto* main = qobject_cast<Tform1*>(owner ? owner->window() : nullptr);
        // The window is first opened through the CD_XTSZ command; a direct TBMSZ is built only
        // when there is no main window or that command gives nothing.
        if (main && !settingsWindow)
            settingsWindow = main->openWindow(QStringLiteral("CD_XTSZ"));
        if (!settingsWindow)
            settingsWindow = new maintenance::TBMSZ(main);
        // Shown through the main window when there is one, otherwise as a plain window.
        if (main)
            main->showWindow(settingsWindow);
        else
            settingsWindow->show();
    });
}

}  // namespace lanxu
