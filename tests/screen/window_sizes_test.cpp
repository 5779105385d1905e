// The owner's windows opened from the menu of the main window on a 1366x768 screen: every
// label and box is at least as large as its size hint and inside what the window shows.

#include "app/maintenance_commands.h"
#include "app/masterdata_commands.h"
#include "support/screen_checks.h"
#include "ui/shell/main_window_fixture.h"

#include <QApplication>
#include <QMdiArea>
#include <QScreen>

namespace lanxu::test {
namespace {

const QSize ShopScreen(1366, 768);

// The screen is chosen before the test program creates its application.
const bool screenChosen = (useOffscreenScreen(ShopScreen), true);

class WindowSizesTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        registerMaintenanceWindows(table_);
        registerMasterDataWindows(table_);
    }
};

// What a window shows of itself: a child window within the area of the main window that holds
// the child windows, any other window within the screen.
QRect shownPart(QWidget* window, Tform1& form)
{
    if (frameOf(window) != window) {
        QWidget* area = form.mdiArea()->viewport();
        return QRect(window->mapFrom(area, QPoint(0, 0)), area->size()).intersected(window->rect());
    }
    const QRect screen = window->screen()->geometry();
    return QRect(window->mapFromGlobal(screen.topLeft()), screen.size()).intersected(window->rect());
}

TEST_F(WindowSizesTest, EveryControlIsReadableAtTheOpeningSize)
{
    ASSERT_TRUE(screenChosen);
    ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), ShopScreen);
    Tform1& form = openForm(QStringLiteral("000"));
    const struct {
        const char* item;
        const char* window;
    } windows[] = {{"CD_XTSZ", "TBMSZ"}, {"CD_GSXX", "TBM_GSXX"}, {"CD_QXSZ", "TGGQX"}, {"CD_DRDC", "TGGDC"}};
    for (const auto& w : windows) {
        QWidget* window = openItemWindow(form, w.item, w.window);
        ASSERT_NE(window, nullptr) << w.item;
        QApplication::processEvents();
        saveScreenshot(window, QLatin1String(w.window));
        const QStringList cramped = crampedControls(window, shownPart(window, form));
        EXPECT_TRUE(cramped.isEmpty()) << w.window << ":\n  " << cramped.join(QStringLiteral("\n  ")).toStdString();
        frameOf(window)->close();
        flushDeletes();
    }
}

}  // namespace
}  // namespace lanxu::test
