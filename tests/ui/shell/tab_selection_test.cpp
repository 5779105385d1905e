// The window in front and the highlighted tab are always the same one: a window's tab while
// that window is shown, "主窗口" while the navigation page (or nothing) is.

#include "main_window_fixture.h"
#include "ui/shell/navigator.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QtTest/QTest>
#include <functional>

namespace lanxu::test {
namespace {

// A child window with a box that takes the clerk's typing.
class TypingChild : public ChildWindow {
public:
    // The line edit lets expectTabFollowsShownWindow see whether keyboard focus sits inside the
    // window in front.
    TypingChild(QWidget* owner, const QString& name, const QString& caption) : ChildWindow(owner, name, caption)
    {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("box"));
        layout->addWidget(box);
        resize(320, 200);
    }
    QLineEdit* box;
};

// One named action of a sequence. The name appears in the failure message of the tab check that
// runs after it.
struct Step {
    const char* name;
    std::function<void(Tform1&)> run;
};

class TabSelectionTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        for (const auto& [item, name, caption] :
             {std::tuple{"CD_XSD", "Txsd", "销售出库单"}, {"CD_RKD", "Trkd", "采购入库单"}, {"CD_KH", "TBM_KH", "会员资料"}}) {
            // Each factory captures its own QString copies of the name and caption, so it does not
            // depend on the loop's tuple.
            table_.registerWindow(QLatin1String(item), [name = QString::fromUtf8(name), caption = QString::fromUtf8(caption)](
                                                           QWidget* owner) { return new TypingChild(owner, name, caption); });
        }
    }

    // The window the operator sees: the topmost shown sub-window.
    static QWidget* shownWindow(Tform1& form)
    {
        // StackingOrder lists the bottom-most window first. Walking from the back finds the
        // topmost window that is visible and not minimized, so windows hidden by choosing 主窗口 are
        // skipped.
        const auto subs = form.mdiArea()->subWindowList(QMdiArea::StackingOrder);
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if ((*it)->isVisible() && !(*it)->isMinimized())
                return (*it)->widget();
        return nullptr;
    }

    static QString describe(QWidget* w) { return w ? w->objectName() : QStringLiteral("nothing"); }

    void expectTabFollowsShownWindow(Tform1& form, const QString& where)
    {
        // The flush removes a window closed in the step from the sub-window list before it is
        // read.
        flushDeletes();
        QWidget* shown = shownWindow(form);
        // With nothing shown, or the navigator in front, no window tab matches. std::max then
        // expects index 0, the 主窗口 tab, which relies on formTabIndex returning a negative value
        // for no match.
        const int tab = formTabIndex(form.Pc(), shown);
        EXPECT_EQ(form.Pc()->currentIndex(), std::max(tab, 0))
            << where.toStdString() << ": shown " << describe(shown).toStdString() << ", highlighted "
            << form.Pc()->tabText(form.Pc()->currentIndex()).toStdString();
        if (shown) {
            // The MDI area's current sub-window must be the shown window's frame. For a
            // TypingChild, focus must lie inside it so typing reaches the window in front.
            EXPECT_EQ(form.mdiArea()->currentSubWindow(), frameOf(shown)) << where.toStdString();
            if (auto* typing = dynamic_cast<TypingChild*>(shown)) {
                EXPECT_TRUE(typing->isAncestorOf(QApplication::focusWidget()))
                    << where.toStdString() << ": the keys go to "
                    << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
            }
        }
    }

    void run(const char* sequence, const std::vector<Step>& steps)
    {
        SCOPED_TRACE(sequence);
        // Each sequence opens a fresh window as administrator 000 and waits until it is active, so
        // the focus checks are meaningful. The window is freed at the end, so sequences do not
        // share windows.
        Tform1& form = openForm(QStringLiteral("000"));
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        for (const Step& s : steps) {
            s.run(form);
            expectTabFollowsShownWindow(form, QString::fromUtf8(s.name));
        }
        form_.reset();
        flushDeletes();
    }

    static Step open(const char* item)
    {
        return {item, [item](Tform1& form) { EXPECT_TRUE(form.clickItem(QLatin1String(item))) << item; }};
    }
    static Step close(const char* item)
    {
        return {"close", [item](Tform1& form) {
                    QWidget* w = form.openWindow(QLatin1String(item));
                    ASSERT_NE(w, nullptr) << item;
                    // Closing through the window rather than its tab shows that the highlight
                    // follows without the tab bar being touched.
                    w->close();  // the window's own exit button
                }};
    }
    static Step chooseTab(const char* caption)
    {
        return {caption, [caption](Tform1& form) {
                    // Clicks the tab's centre on the tab bar as the clerk would. A caption with no
                    // tab clicks nothing.
                    for (int i = 0; i < form.Pc()->count(); ++i)
                        if (form.Pc()->tabText(i) == QString::fromUtf8(caption))
                            QTest::mouseClick(form.Pc()->tabBar(), Qt::LeftButton, {},
                                              form.Pc()->tabBar()->tabRect(i).center());
                }};
    }
    // The window in front is that of the item ("" for the navigation page).
    static Step shows(const char* item)
    {
        return {"shows", [item](Tform1& form) {
                    // An empty item string means the navigation page is expected in front.
                    QWidget* expected = *item ? form.openWindow(QLatin1String(item)) : form.navigator();
                    ASSERT_NE(expected, nullptr) << item;
                    EXPECT_EQ(shownWindow(form), expected) << "in front: " << describe(shownWindow(form)).toStdString();
                }};
    }
    static Step navigator()
    {
        // Calls the timer slot directly instead of waiting after login, so the navigator opens at
        // a chosen point of the sequence.
        return {"navigator", [](Tform1& form) { form.Timer2Timer(); }};
    }
    // A click on the navigation page brings it to the front.
    static Step clickNavigator()
    {
        return {"click the navigation page", [](Tform1& form) {
                    ASSERT_NE(form.navigator(), nullptr);
                    QWidget* page = form.navigator()->browser()->viewport();
                    // Clicks 5 pixels in from the bottom-left corner of the browser viewport.
                    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
                }};
    }
    static Step link(const char* address)
    {
        return {address, [address](Tform1& form) {
                    ASSERT_NE(form.navigator(), nullptr);
                    // Passes the address straight to handleLink, as a clicked link would.
                    form.navigator()->handleLink(QLatin1String(address));
                }};
    }
};

TEST_F(TabSelectionTest, ClosingAWindowHighlightsTheOneThatIsShownThen)
{
    run("the window behind comes to the front", {navigator(), open("CD_XSD"), open("CD_RKD"), close("CD_RKD"),
                                                  shows("CD_XSD"), close("CD_XSD"), shows("")});
    run("a window closed behind another", {navigator(), open("CD_XSD"), open("CD_RKD"), open("CD_KH"),
                                           chooseTab("销售出库单"), close("CD_RKD"), shows("CD_XSD"), close("CD_XSD"),
                                           shows("CD_KH")});
    // The sales window, hidden by choosing 主窗口, must stay hidden while the purchase window opens
    // and closes. The navigation page stays in front until the sales tab is chosen again.
    run("hidden windows stay hidden", {navigator(), open("CD_XSD"), chooseTab("主窗口"), open("CD_RKD"),
                                       close("CD_RKD"), shows(""), chooseTab("销售出库单"), shows("CD_XSD"),
                                       close("CD_XSD")});
    run("the navigation page clicked to the front", {navigator(), open("CD_XSD"), open("CD_RKD"), clickNavigator(),
                                                      chooseTab("采购入库单"), clickNavigator(), close("CD_XSD")});
}

TEST_F(TabSelectionTest, AWindowOpenedFromTheMenuOrAPageLinkComesToTheFront)
{
    // CD_XSD is opened twice more, by menu after the navigator was clicked to the front and then
    // by the link Form2001. Each time the window must come to the front with its tab highlighted.
    run("from the menu and from a link", {navigator(), open("CD_XSD"), clickNavigator(), open("CD_XSD"),
                                          link("Form7004"), clickNavigator(), link("Form2001"), open("CD_KH")});
    // The navigator opens 100 ms after the login: a window the clerk opened before that stays
    // in front, with the keys.
    run("the navigator's timer after a window",
        {open("CD_XSD"), navigator(), shows("CD_XSD"), open("CD_RKD"), navigator(), shows("CD_RKD")});
}

TEST_F(TabSelectionTest, CancelOnTheExitQuestionShowsTheNavigationPage)
{
    bool keep = true;
    // The exit is allowed only once keep is false. While it refuses, close() returns false after
    // the open windows were closed, leaving only the 主窗口 tab, and the navigation page is put in
    // front.
    table_.setCloseQuery([&keep] { return !keep; });
    Tform1& form = openForm(QStringLiteral("000"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.Timer2Timer();
    form.clickItem(QStringLiteral("CD_XSD"));
    form.clickItem(QStringLiteral("CD_RKD"));

    EXPECT_FALSE(form.close());
    expectTabFollowsShownWindow(form, QStringLiteral("cancelled"));
    ASSERT_NE(form.navigator(), nullptr);
    EXPECT_EQ(shownWindow(form), form.navigator());
    EXPECT_EQ(form.Pc()->count(), 1) << "the windows closed before the question";

    // Also when the clerk had closed the navigation page.
    form.navigator()->handleLink(QStringLiteral("Form9998"));
    // Form9998 closes the navigator. The flush completes its deletion, so the refused close below
    // must create a new navigator to show.
    flushDeletes();
    ASSERT_EQ(form.navigator(), nullptr);
    EXPECT_FALSE(form.close());
    flushDeletes();
    ASSERT_NE(form.navigator(), nullptr);
    EXPECT_EQ(shownWindow(form), form.navigator());

    keep = false;
    EXPECT_TRUE(form.close());
}

}  // namespace
}  // namespace lanxu::test
