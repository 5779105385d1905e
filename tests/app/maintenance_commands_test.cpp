// The maintenance menu items open their windows in the main window.

#include "app/maintenance_commands.h"
#include "ui/shell/main_window_fixture.h"

namespace lanxu::test {
namespace {

class MaintenanceCommandsTest : public MainWindowFixture {};

TEST_F(MaintenanceCommandsTest, EachItemOpensItsWindow)
{
    registerMaintenanceWindows(table_);
    Tform1& form = openForm(QStringLiteral("000"));
    const struct {
        const char* item;
        const char* window;
        bool child;
    } items[] = {{"CD_QXSZ", "TGGQX", true}, {"CD_MM", "Tggmm", false}};
    for (const auto& i : items) {
        ASSERT_TRUE(form.clickItem(QLatin1String(i.item))) << i.item;
        QWidget* w = form.openWindow(QLatin1String(i.item));
        ASSERT_NE(w, nullptr) << i.item;
        EXPECT_EQ(w->objectName(), QLatin1String(i.window));
        EXPECT_EQ(qobject_cast<ChildWindow*>(w) != nullptr, i.child) << i.item;
        EXPECT_TRUE(w->isVisible()) << i.item;
    }
}

}  // namespace
}  // namespace lanxu::test
