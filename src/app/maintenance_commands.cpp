/*
 * Registers the maintenance windows and database commands in the command table, installs the
 * upgrade routine every login runs, and sets the exit question. Each database command builds a
 * fresh DatabaseCare on the current database and login and runs it inside guarded with no parent
 * window. The SQL console is made once and reached later through the opener it registers.
 */
#include "app/maintenance_commands.h"

#include "base/operator_ui.h"
#include "maintenance/about_window.h"
#include "maintenance/database_care.h"
#include "maintenance/database_upgrade.h"
#include "maintenance/password_window.h"
#include "maintenance/rights_window.h"
#include "maintenance/settings_window.h"
#include "maintenance/sql_console_window.h"
#include "maintenance/table_exchange_window.h"
#include "maintenance/upgrade_windows.h"
#include "services/sql_console_hook.h"
#include "session/app_context.h"
#include "session/login_service.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"

#include <QPointer>

namespace lanxu {

void registerMaintenanceWindows(CommandTable& table)
{
    using namespace maintenance;
    table.registerWindow(QStringLiteral("CD_QXSZ"), [](QWidget* owner) { return new TGGQX(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_MM"), [](QWidget* owner) { return new Tggmm(owner); });
    table.registerWindow(QStringLiteral("CD_GY"), [](QWidget* owner) { return new TGY(owner); });
    table.registerWindow(QStringLiteral("CD_XTSZ"), [](QWidget* owner) { return new TBMSZ(owner); });
    table.registerWindow(QStringLiteral("CD_ZTSJ"), [](QWidget* owner) { return new Tup(owner); });
    table.registerWindow(QStringLiteral("CD_CSH"), [](QWidget* owner) { return new TCSH(owner); });
    table.registerWindow(QStringLiteral("CD_DRDC"), [](QWidget* owner) { return new TGGDC(owner); });
    // Every login brings the database up through the upgrade routine (a copy of an older file first).
    login::setUpgradeRoutine(&upgradeAtLogin);
    // Backup needs no open windows closed, so unlike the three commands below it gets no
    // closeWindows.
    table.registerAction(QStringLiteral("CD_ZTBF"), [] {
        guarded(nullptr, [] { DatabaseCare(app().db(), app().login()).backupCommand(); });
    });
    // Restore, compaction and reconnect first close the child windows, which may ask to save.
    const auto closeWindows = [] { return closeChildWindows(); };
    table.registerAction(QStringLiteral("CD_ZTHF"), [closeWindows] {
        guarded(nullptr, [&] { DatabaseCare(app().db(), app().login()).restoreCommand(closeWindows); });
    });
    table.registerAction(QStringLiteral("CD_YSXF"), [closeWindows] {
        guarded(nullptr, [&] { DatabaseCare(app().db(), app().login()).compactCommand(closeWindows); });
    });
    table.registerAction(QStringLiteral("CD_DWCL"), [closeWindows] {
        guarded(nullptr, [&] { DatabaseCare(app().db(), app().login()).reconnectCommand(closeWindows); });
    });
    // The exit question with its backups.
    table.setCloseQuery([] {
        // Starts true so that with no database the window just closes; otherwise the answer of
        // exitQuery replaces it.
        bool close = true;
        if (app().hasDb())
            guarded(nullptr, [&] { close = DatabaseCare(app().db(), app().login()).exitQuery(); });
        return close;
    });
}

void createSqlConsole(QWidget* mainWindow)
{
    // The console is owned by the main window; the QPointer turns null if it is destroyed, so the
    // opener then does nothing instead of touching a deleted widget.
    QPointer<QWidget> console = new maintenance::TSQL_YJ(mainWindow);
    setSqlConsoleOpener([console] {
        if (!console)
            return;
        // Show, raise and activate bring a hidden or covered console to the front with focus.
        console->show();
        console->raise();
        console->activateWindow();
    });
}

}  // namespace lanxu
