// The maintenance menu items open their windows in the main window.

#include "app/long_lived_windows.h"
#include "app/maintenance_commands.h"
#include "maintenance/database_care.h"
#include "services/sql_console_hook.h"
#include "ui/shell/main_window_fixture.h"

#include <QDir>
#include <QFileInfo>

namespace lanxu::test {
namespace {

// Declares no members of its own; the registry in table_, the recording UI in ui_, the program
// folder in folder_, openForm and openItemWindow all come from MainWindowFixture.
class MaintenanceCommandsTest : public MainWindowFixture {};

TEST_F(MaintenanceCommandsTest, EachItemOpensItsWindow)
{
    // The maintenance windows are put into table_ before openForm builds the main window, the same
    // order each test here that opens maintenance items uses.
    registerMaintenanceWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    const struct {
        const char* item;
        const char* window;
        bool child;
    } items[] = {{"CD_QXSZ", "TGGQX", true}, {"CD_MM", "Tggmm", false}, {"CD_GY", "TGY", true}, {"CD_XTSZ", "TBMSZ", true}};
    // 'child' says whether the item's window is expected to be a ChildWindow; CD_MM and its Tggmm
    // is the one entry expected to be some other kind of widget.
    for (const auto& i : items) {
        QWidget* w = openItemWindow(form, i.item, i.window);
        ASSERT_NE(w, nullptr) << i.item;
        EXPECT_EQ(qobject_cast<ChildWindow*>(w) != nullptr, i.child) << i.item;
        EXPECT_TRUE(w->isVisible()) << i.item;
    }
}

TEST_F(MaintenanceCommandsTest, ClosingTheMainWindowAsksAboutTheBackup)
{
    registerMaintenanceWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    // Cancel to the backup question keeps the program running: close() returns false and the main
    // window stays visible.
    ui_.answers = {Answer::Cancel};
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    ui_.answers = {Answer::No};
    EXPECT_TRUE(form.close());
    // The question is counted twice because each of the two close() calls above asks it once,
    // whatever the answer.
    EXPECT_EQ(ui_.texts().count(QStringLiteral("退出时备份数据吗（是-备份；否-不备份；取消-不退出）？")), 2);
}

// A fresh install: no backup folder named in the company record and no "backup" folder yet.
// "是" at the exit writes the dated and the weekday copy into a new "backup" folder.
TEST_F(MaintenanceCommandsTest, TheFirstExitOfAFreshInstallBacksUp)
{
    registerMaintenanceWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    // The folder must not exist before the exit, so the test proves that the backup creates it.
    ASSERT_FALSE(QFileInfo::exists(folder_.file(QStringLiteral("backup"))));
    ui_.answers = {Answer::Yes};
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(ui_.texts().contains(QStringLiteral("备份失败！"))) << ui_.texts().join('|').toStdString();
    // The folder must hold exactly these two files, the dated copy and then the weekday copy, both
    // named from the fixed date of the recording UI.
    const QStringList copies = QDir(folder_.file(QStringLiteral("backup"))).entryList(QDir::Files);
    EXPECT_EQ(copies, (QStringList{maintenance::datedBackupName(ui_.fixedToday), maintenance::weekdayBackupName(ui_.fixedToday)}))
        << copies.join(' ').toStdString();
}

TEST_F(MaintenanceCommandsTest, TheConsoleIsCreatedAtStartAndShownToTheAdministratorOnly)
{
    // Operator 001 logs in here, not 000, so the console starts out hidden from this operator.
    Tform1& form = openForm(QStringLiteral("001"));
    std::vector<LongLivedWindow> consoleOnly;
    for (const LongLivedWindow& w : longLivedWindows())
        if (std::string(w.name) == "TSQL_YJ")
            consoleOnly.push_back(w);
    // Exactly one long-lived window named TSQL_YJ is expected, and only that one is created below.
    ASSERT_EQ(consoleOnly.size(), 1u);
    createLongLivedWindows(&form, consoleOnly);
    auto* console = form.findChild<QWidget*>(QStringLiteral("TSQL_YJ"));
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(ShowSqlConsole());
    EXPECT_FALSE(console->isVisible());
    // Switching the logged-in operator to 000 is what lets the same call succeed and show the
    // console.
    app().login().OperatorCode = QStringLiteral("000");
    EXPECT_TRUE(ShowSqlConsole());
    EXPECT_TRUE(console->isVisible());
    // The console opener hook is emptied before the test ends.
    setSqlConsoleOpener({});
}

}  // namespace
}  // namespace lanxu::test
