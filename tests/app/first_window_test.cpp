// The program as it starts for the clerk (login, the birthday reminder, the navigation page): a
// window opened from a menu comes to the front with its tab highlighted and takes the keys.

#include "base/settings.h"
#include "real_program.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "ui/shell/child_window.h"
#include "ui/shell/commands.h"
#include "ui/shell/main_window.h"
#include "ui/shell/navigator.h"
#include "ui/shell/picture_area.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace lanxu {
namespace {

class FirstWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", runtime_.path().toLocal8Bit());
        oldHome_ = qgetenv("HOME");
        qputenv("HOME", home_.path().toLocal8Bit());
        settings::writeFlag(settings::dl::srtx, true);
    }
    void TearDown() override
    {
        qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        qputenv("HOME", oldHome_);
    }

    // Starts the program, logs in and, once the navigation page is open, runs 'walk' on the main
    // window; then the program ends.
    void start(const std::function<void(Tform1&)>& walk)
    {
        ui.clear();
        test::runRealProgram(
            ui, [](Tform1& form) { return form.navigator() != nullptr; },
            [&](Tform1& form) {
                // The clerk reaches for the menu a moment after the navigation page came up.
                QTest::qWait(50);
                walk(form);
                ui.answers.assign(64, Answer::No);
            },
            120000);
    }

    // The window of 'item' is the one in front: above the navigation page, its tab highlighted,
    // the keys going to it; and still so after the clerk looked at another window of the desktop.
    static void expectInFront(Tform1& form, const QString& item)
    {
        SCOPED_TRACE(item.toStdString());
        expectInFrontNow(form, item);
        {
            QWidget elsewhere;
            elsewhere.show();
            elsewhere.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&elsewhere));
        }
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        SCOPED_TRACE("back from another window");
        expectInFrontNow(form, item);
    }
    static void expectInFrontNow(Tform1& form, const QString& item)
    {
        QWidget* w = form.openWindow(item);
        ASSERT_NE(w, nullptr);
        auto* child = qobject_cast<ChildWindow*>(w);
        if (!child) {
            EXPECT_TRUE(w->isVisible());
            return;
        }
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(form.shownWindow(), w) << "in front: "
                                         << (form.shownWindow() ? form.shownWindow()->objectName().toStdString()
                                                                : std::string("nothing"));
        if (child->hasTab()) {
            EXPECT_EQ(form.Pc()->currentIndex(), formTabIndex(form.Pc(), w))
                << "highlighted: " << form.Pc()->tabText(form.Pc()->currentIndex()).toStdString();
        }
        EXPECT_EQ(form.mdiArea()->currentSubWindow(), frameOf(w));
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && (focus == w || w->isAncestorOf(focus) || frameOf(w)->isAncestorOf(focus)))
            << "the keys go to " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
    }

    test::RecordingUi ui;
    test::TempProgramFolder folder;

private:
    QTemporaryDir runtime_;
    QTemporaryDir home_;
    QByteArray oldRuntime_;
    QByteArray oldHome_;
};

// The first window opened after the start, from the menu and from the navigation page.
TEST_F(FirstWindowTest, TheFirstWindowOpenedComesToTheFront)
{
    const struct {
        const char* item;
        bool fromNavigator;
    } cases[] = {
        {"CD_SRD", false}, {"CD_ZCD", false}, {"CD_SRD", true}, {"CD_ZCD", true}, {"CD_XSD", false}, {"CD_CZD", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + (c.fromNavigator ? " from the navigation page" : " from the menu"));
        start([&](Tform1& form) {
            if (c.fromNavigator) {
                int code = 0;
                for (int link : navigatorLinkCodes())
                    if (navigatorLinkItem(link) == QLatin1String(c.item))
                        code = link;
                ASSERT_NE(code, 0);
                ASSERT_TRUE(form.navigator()->handleLink(QStringLiteral("Form%1").arg(code)));
            } else {
                ASSERT_TRUE(form.clickItem(QLatin1String(c.item)));
            }
            QTest::qWait(200);
            expectInFront(form, QLatin1String(c.item));
            // Alt+A, "新增[&A]", reaches the window: a new number is shown (the hot key presses
            // the button for a moment).
            QWidget* w = form.openWindow(QLatin1String(c.item));
            QLineEdit* number = w->findChild<QLineEdit*>(QStringLiteral("Edit_ID"));
            if (!number)
                number = w->findChild<QLineEdit*>(QStringLiteral("Edit_id"));
            ASSERT_NE(number, nullptr);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !number->text().isEmpty(); }, 2000)) << "Alt+A went elsewhere";
            ui.answers.assign(8, Answer::Yes);  // the new document is dropped
            w->close();
        });
    }
}

// Every window of a menu command, opened while only the navigation page is open (the one before
// it closed again), comes to the front.
TEST_F(FirstWindowTest, EveryMenuCommandsWindowComesToTheFront)
{
    QStringList opened;
    start([&](Tform1& form) {
        for (const Command& c : form.commandTable().entries()) {
            if (!c.factory || !form.clickItem(c.item))
                continue;
            opened << c.item;
            QCoreApplication::processEvents();
            expectInFront(form, c.item);
            ui.answers.assign(8, Answer::Yes);  // closing drops what a window may hold
            if (QWidget* w = form.openWindow(c.item))
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    });
    for (const char* item : {"CD_XSD", "CD_RKD", "CD_SRD", "CD_ZCD", "CD_CZD", "CD_SKD", "CD_KH", "CD_SP"})
        EXPECT_TRUE(opened.contains(QLatin1String(item))) << item;
}

}  // namespace
}  // namespace lanxu
