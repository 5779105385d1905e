/*
 * Exercises the main window Tform1 through MainWindowFixture. Menu items open registered child
 * windows in frames, each with its own tab; a window is reused while open and created again after
 * it closes. created_ counts factory runs, and frameOf maps a window to its frame. flushDeletes
 * runs pending deletions, so QPointers to closed windows can be checked. The tests also cover
 * closing the main window past refusing children and a close query, and disabled items reached
 * from every path. Further tests cover the first-show birthday reminder, the two timers and the
 * PlaceChildForm modes.
 */
#include "main_window_fixture.h"
#include "ui/shell/navigator.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

namespace lanxu::test {
namespace {

class ChildWindowsTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        registerChild(QStringLiteral("CD_XSD"), QStringLiteral("Txsd"), QStringLiteral("销售出库单"));
        registerChild(QStringLiteral("CD_RKD"), QStringLiteral("Trkd"), QStringLiteral("采购入库单"));
    }

    QStringList tabCaptions() const
    {
        QStringList out;
        for (int i = 0; i < form_->Pc()->count(); ++i)
            out << form_->Pc()->tabText(i);
        return out;
    }
    // Object names tell tabs apart even when two windows share a caption.
    QStringList tabNames() const
    {
        QStringList out;
        for (int i = 0; i < form_->Pc()->count(); ++i)
            out << form_->Pc()->widget(i)->objectName();
        return out;
    }
    // The operator clicks a tab.
    void chooseTab(int index) { form_->Pc()->tabBar()->setCurrentIndex(index); }
    QWidget* frame(const QString& item) const { return frameOf(form_->openWindow(item)); }
};

TEST_F(ChildWindowsTest, OpeningTwoWindowsAddsTwoTabsAndReusesEachInstance)
{
    Tform1& form = openForm(QStringLiteral("000"));
    ASSERT_TRUE(form.clickItem(QStringLiteral("CD_XSD")));
    ASSERT_TRUE(form.clickItem(QStringLiteral("CD_RKD")));
    // Tab 0 is the main tab, TabSheet1, which is present before any child opens.
    EXPECT_EQ(tabCaptions(), (QStringList{"主窗口", "销售出库单", "采购入库单"}));
    EXPECT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Txsd", "ts_Trkd"}));
    EXPECT_EQ(form.Pc()->currentIndex(), 2);
    // Each frame holds its window at the window's own size, the second one cascaded.
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_XSD"))->size(), QSize(320, 200));
    EXPECT_EQ(frame(QStringLiteral("CD_XSD"))->pos(), QPoint(0, 0));
    EXPECT_GT(frame(QStringLiteral("CD_RKD"))->pos().x(), 0);
    EXPECT_GT(frame(QStringLiteral("CD_RKD"))->pos().y(), 0);

    // A second command shows the open window and selects its tab.
    QWidget* sales = form.openWindow(QStringLiteral("CD_XSD"));
    // A second click must not run the factory again. It selects tab 1 and activates that window's
    // frame.
    ASSERT_TRUE(form.clickItem(QStringLiteral("CD_XSD")));
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_XSD")), sales);
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 1);
    EXPECT_EQ(form.Pc()->count(), 3);
    EXPECT_EQ(form.Pc()->currentIndex(), 1);
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), frameOf(sales));
}

TEST_F(ChildWindowsTest, MainTabHidesEveryChildButTheNavigator)
{
    Tform1& form = openForm(QStringLiteral("000"));
    // Opens the navigator, whose frame must stay visible on the main tab at 765.
    form.BitBtn8Click();
    form.clickItem(QStringLiteral("CD_XSD"));
    form.clickItem(QStringLiteral("CD_RKD"));
    ASSERT_NE(form.navigator(), nullptr);
    frame(QStringLiteral("CD_XSD"))->showMinimized();

    chooseTab(0);
    EXPECT_FALSE(frame(QStringLiteral("CD_XSD"))->isVisible());
    EXPECT_FALSE(frame(QStringLiteral("CD_RKD"))->isVisible());
    EXPECT_TRUE(frameOf(form.navigator())->isVisible());
    EXPECT_EQ(form.Pc()->currentIndex(), 0);
    EXPECT_EQ(form.Pc()->count(), 3) << "hidden windows keep their tabs";

    // Choosing a window's tab shows it again, restored when it was minimised.
    chooseTab(1);
    EXPECT_TRUE(frame(QStringLiteral("CD_XSD"))->isVisible());
    EXPECT_FALSE(frame(QStringLiteral("CD_XSD"))->isMinimized());
    EXPECT_FALSE(frame(QStringLiteral("CD_RKD"))->isVisible());
    EXPECT_EQ(form.mdiArea()->activeSubWindow(), frame(QStringLiteral("CD_XSD")));

    // Clicking the tab of the current window restores it as well.
    frame(QStringLiteral("CD_XSD"))->showMinimized();
    ASSERT_EQ(form.Pc()->currentIndex(), 1);
    // The signal is emitted by hand because setting the current index to the index already current
    // emits nothing.
    emit form.Pc()->tabBar()->tabBarClicked(1);
    EXPECT_FALSE(frame(QStringLiteral("CD_XSD"))->isMinimized());
}

TEST_F(ChildWindowsTest, TabsBelongToWindowsNotToCaptions)
{
    Tform1& form = openForm(QStringLiteral("000"));
    // Two windows with the same caption each keep their own tab.
    registerChild(QStringLiteral("CD_XTD"), QStringLiteral("Txtd"), QStringLiteral("销售出库单"));
    form.clickItem(QStringLiteral("CD_XSD"));
    form.clickItem(QStringLiteral("CD_XTD"));
    ASSERT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Txsd", "ts_Txtd"}));

    chooseTab(0);
    // Passing through the main tab and choosing tab 2 must show Txtd and not Txsd, despite the
    // shared caption.
    chooseTab(2);
    EXPECT_TRUE(frame(QStringLiteral("CD_XTD"))->isVisible());
    EXPECT_FALSE(frame(QStringLiteral("CD_XSD"))->isVisible());

    frame(QStringLiteral("CD_XTD"))->close();
    // The tab list is read only after the pending deletions have run.
    flushDeletes();
    EXPECT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Txsd"}));

    // A new title renames the window's tab.
    form.openWindow(QStringLiteral("CD_XSD"))->setWindowTitle(QStringLiteral("销售出库单 - 新"));
    EXPECT_EQ(tabCaptions(), (QStringList{"主窗口", "销售出库单 - 新"}));
}

TEST_F(ChildWindowsTest, ClosingRemovesTheTabFreesTheWindowAndTheNextOpenCreatesANewOne)
{
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_XSD"));
    form.clickItem(QStringLiteral("CD_RKD"));
    QPointer<QWidget> sales = form.openWindow(QStringLiteral("CD_XSD"));
    QPointer<QWidget> salesFrame = frameOf(sales);

    // Closing removes the tab at once. The window and frame are freed only when flushDeletes runs
    // the pending deletions.
    salesFrame->close();
    EXPECT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Trkd"})) << "the tab goes at once";
    EXPECT_TRUE(frame(QStringLiteral("CD_RKD"))->isVisible()) << "closing one window hides no other";
    flushDeletes();
    EXPECT_TRUE(sales.isNull());
    EXPECT_TRUE(salesFrame.isNull());
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_XSD")), nullptr);

    // The factory runs again (count 2), and the new tab is added after ts_Trkd.
    form.clickItem(QStringLiteral("CD_XSD"));
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 2);
    EXPECT_NE(form.openWindow(QStringLiteral("CD_XSD")), nullptr);
    EXPECT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Trkd", "ts_Txsd"}));
}

// A focused box loses its focus while the window's children are being destroyed; the window's
// handlers must not run then (they would reach members already gone).
TEST(ChildWindowLifetimeTest, FocusLeavingABoxWhileTheWindowIsFreedRunsNoHandler)
{
    // codes is destroyed before the base destructors delete the box. A handler running then would
    // read a destroyed vector, and finished adds its size so any such run shows.
    struct Probe : ChildWindow {
        explicit Probe(int* finished) : ChildWindow(nullptr, QStringLiteral("Probe"), QStringLiteral("probe"), false)
        {
            box = new QLineEdit(this);
            connect(box, &QLineEdit::editingFinished, this, [this, finished] { *finished += int(codes.size()); });
        }
        QLineEdit* box;
        std::vector<QString> codes{QStringLiteral("001")};
    };
    int finished = 0;
    auto* window = new Probe(&finished);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->box->setFocus();
    QTest::keyClicks(window->box, QStringLiteral("002"));
    // The typed text marks the box modified, so losing focus would emit editingFinished.
    ASSERT_TRUE(window->box->isModified());
    delete window;
    EXPECT_EQ(finished, 0);
}

TEST_F(ChildWindowsTest, AWindowClosingItselfTakesItsFrameAndTab)
{
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_XSD"));
    QPointer<QWidget> sales = form.openWindow(QStringLiteral("CD_XSD"));
    QPointer<QWidget> salesFrame = frameOf(sales);
    sales->close();  // the window's own exit button
    flushDeletes();
    EXPECT_TRUE(sales.isNull());
    EXPECT_TRUE(salesFrame.isNull());
    // Only the main tab is left, and no MDI frame remains.
    EXPECT_EQ(form.Pc()->count(), 1);
    EXPECT_TRUE(form.mdiArea()->subWindowList().isEmpty());
}

TEST_F(ChildWindowsTest, AWindowThatRefusesToCloseKeepsItsTabAndTheMainWindowOpen)
{
    // RefusingChild refuses to close until refuse is set to false at 886.
    table_.registerWindow(QStringLiteral("CD_XTD"), [](QWidget* owner) {
        return new RefusingChild(owner, QStringLiteral("Txtd"), QStringLiteral("销售退货单"));
    });
    bool asked = false;
    table_.setCloseQuery([&asked] {
        asked = true;
        return true;
    });
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_XSD"));
    form.clickItem(QStringLiteral("CD_XTD"));

    // Txsd does not refuse and has already closed by now, so only ts_Txtd is left at 884.
    EXPECT_FALSE(form.close());
    EXPECT_FALSE(asked) << "the exit question comes after the windows closed";
    flushDeletes();
    EXPECT_NE(form.openWindow(QStringLiteral("CD_XTD")), nullptr);
    EXPECT_EQ(tabNames(), (QStringList{"TabSheet1", "ts_Txtd"}));

    static_cast<RefusingChild*>(form.openWindow(QStringLiteral("CD_XTD")))->refuse = false;
    // With no refusing child left, the close query runs and accepts.
    EXPECT_TRUE(form.close());
    EXPECT_TRUE(asked);
}

TEST_F(ChildWindowsTest, CloseQueryCanKeepTheMainWindowOpen)
{
    table_.setCloseQuery([] { return false; });
    Tform1& form = openForm(QStringLiteral("000"));
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    // Clears the query, so clicking CD_TC then hides the main window.
    table_.setCloseQuery({});
    form.clickItem(QStringLiteral("CD_TC"));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ChildWindowsTest, ToolWindowsAreHiddenAndShownAgain)
{
    int made = 0;
    table_.registerWindow(QStringLiteral("CD_XQBJ"), [&made](QWidget* owner) {
        ++made;
        // A Qt::Tool window gets neither a tab nor an MDI frame.
        auto* w = new QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint);
        w->setObjectName(QStringLiteral("TYXQ"));
        return w;
    });
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_XQBJ"));
    QWidget* tool = form.openWindow(QStringLiteral("CD_XQBJ"));
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(form.Pc()->count(), 1) << "no tab";
    EXPECT_TRUE(form.mdiArea()->subWindowList().isEmpty());

    tool->close();
    flushDeletes();
    form.clickItem(QStringLiteral("CD_XQBJ"));
    // The same pointer comes back and made stays 1, so closing the tool window did not delete it.
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_XQBJ")), tool);
    EXPECT_TRUE(tool->isVisible());
    EXPECT_EQ(made, 1);
}

TEST_F(ChildWindowsTest, DisabledItemOpensNothingFromAnyPath)
{
    addEmployee(QStringLiteral("101"), QString(), QString(), QStringLiteral("314,"), QString());
    Tform1& form = openForm(QStringLiteral("101"));
    ASSERT_FALSE(enabled(QStringLiteral("CD_XSD")));

    EXPECT_FALSE(form.clickItem(QStringLiteral("CD_XSD")));
    EXPECT_FALSE(clickMenuItem(QStringLiteral("CD_XSD")));
    form.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    form.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    form.BitBtn8Click();
    ASSERT_NE(form.navigator(), nullptr);
    // The link is handled, yet it creates nothing for the disabled item.
    EXPECT_TRUE(form.navigator()->handleLink(QStringLiteral("Form2001")));

    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 0);
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_XSD")), nullptr);
    EXPECT_TRUE(ui_.shown.empty());

    // The same paths open the window once the item is enabled.
    form.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 0);
    ctx_.db().execute(QStringLiteral("UPDATE BM_YG SET QX3='313,' WHERE BM='101'"));
    // SetupQX picks up the new QX3 value, after which the same button opens the window.
    form.SetupQX();
    form.findChild<QToolButton*>(QStringLiteral("SpeedButton3"))->click();
    EXPECT_EQ(created_.value(QStringLiteral("CD_XSD")), 1);
}

TEST_F(ChildWindowsTest, CommandsWithoutAWindowSayIt)
{
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_YG"));
    // No factory is registered for CD_YG here, so the click shows a message instead of a window.
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].text, QStringLiteral("该功能尚未提供"));
    EXPECT_EQ(ui_.shown[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(form.Pc()->count(), 1);
}

TEST_F(ChildWindowsTest, AFailingWindowReportsItsError)
{
    // A throwing factory makes the click show the exception text as an error, and no window is
    // kept.
    table_.registerWindow(QStringLiteral("CD_YG"), [](QWidget*) -> QWidget* {
        throw std::runtime_error("员工表无法打开");
    });
    Tform1& form = openForm(QStringLiteral("000"));
    form.clickItem(QStringLiteral("CD_YG"));
    ASSERT_EQ(ui_.shown.size(), 1u);
    EXPECT_EQ(ui_.shown[0].kind, Shown::Error);
    EXPECT_EQ(ui_.shown[0].text, QStringLiteral("员工表无法打开"));
    EXPECT_EQ(form.openWindow(QStringLiteral("CD_YG")), nullptr);
}

TEST_F(ChildWindowsTest, BirthdayReminderAtFirstShowFollowsTheSettingAndTheRights)
{
    registerChild(QStringLiteral("CD_SRTX"), QStringLiteral("TSRTX"), QStringLiteral("生日提醒"));
    struct Case {
        const char* name;
        QString srtx;  // empty: key missing
        QString qx2;
        int opened;
    } cases[] = {
        {"missing key defaults to T", QString(), QString(), 1},
        {"T opens it", QStringLiteral("T"), QString(), 1},
        {"F opens nothing", QStringLiteral("F"), QString(), 0},
        {"disabled by rights", QStringLiteral("T"), QStringLiteral("216,"), 0},
    };
    // Each case gets a fresh operator, 201 to 204, with its own rights.
    int code = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the settings file gives the missing-key case. An empty srtx writes nothing.
        QFile::remove(settings::filePath());
        if (!c.srtx.isEmpty())
            settings::write(settings::dl::srtx, c.srtx);
        const QString op = QString::number(++code);
        addEmployee(op, QString(), c.qx2, QString(), QString());
        created_.clear();
        openForm(op);
        EXPECT_EQ(created_.value(QStringLiteral("CD_SRTX")), c.opened);
        form_->hide();
        // Showing the window again must not reopen the reminder.
        form_->show();
        EXPECT_EQ(created_.value(QStringLiteral("CD_SRTX")), c.opened) << "only at the first show";
        form_.reset();
        flushDeletes();
    }
}

TEST_F(ChildWindowsTest, LoginStartsTheNavigatorTimer)
{
    Tform1& form = openForm(QStringLiteral("000"));
    auto* timer2 = form.findChild<QTimer*>(QStringLiteral("Timer2"));
    ASSERT_NE(timer2, nullptr);
    EXPECT_TRUE(timer2->isActive());
    EXPECT_TRUE(timer2->isSingleShot());
    EXPECT_EQ(timer2->interval(), 100);
    EXPECT_EQ(TabPages(), form.Pc());
    EXPECT_GT(app().login().ClientAreaWidth, 0);
    // For example, an Image2 of 800×600 gives a client area of 794×570.
    EXPECT_EQ(app().login().ClientAreaWidth, form.Image2()->width() - 6);
    EXPECT_EQ(app().login().ClientAreaHeight, form.Image2()->height() - 30);

    // Called directly instead of waiting the 100 ms. It opens the navigator without a tab.
    form.Timer2Timer();
    EXPECT_FALSE(timer2->isActive());
    ASSERT_NE(form.navigator(), nullptr);
    EXPECT_TRUE(frameOf(form.navigator())->isVisible());
    EXPECT_EQ(form.Pc()->count(), 1) << "the navigator has no tab";
}

TEST_F(ChildWindowsTest, CancelledLoginLeavesTheWindowUnfinished)
{
    MainWindowStart start;
    bool setUp = false;
    // With the login refused, afterLogin never runs and Timer2 is never started.
    start.login = [](Tform1&) { return false; };
    start.afterLogin = [&setUp](Tform1&) { setUp = true; };
    Tform1 form(start, table_);
    EXPECT_FALSE(form.loginAccepted());
    EXPECT_FALSE(setUp);
    EXPECT_FALSE(form.findChild<QTimer*>(QStringLiteral("Timer2"))->isActive());
}

TEST_F(ChildWindowsTest, ClockShowsDateTimeAndWeekday)
{
    Tform1& form = openForm(QStringLiteral("000"));
    const struct {
        QDateTime now;
        QString shown;
    } cases[] = {
        {QDateTime(QDate(2024, 3, 15), QTime(10, 30, 5)), QStringLiteral("2024-03-15 10:30:05 星期五")},
        {QDateTime(QDate(2024, 3, 17), QTime(23, 59, 59)), QStringLiteral("2024-03-17 23:59:59 星期日")},
        {QDateTime(QDate(2026, 12, 12), QTime(20, 3, 12)), QStringLiteral("2026-12-12 20:03:12 星期六")},
    };
    // The same Chinese form under an English system locale.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    for (const auto& c : cases) {
        // The clock reads its time from ui_.fixedNow, so each case is exact.
        ui_.fixedNow = c.now;
        form.Timer1Timer();
        EXPECT_EQ(form.panelText(3), c.shown);
    }
    QLocale::setDefault(previous);
    EXPECT_TRUE(form.findChild<QTimer*>(QStringLiteral("Timer1"))->isActive());
}

TEST_F(ChildWindowsTest, PlaceChildFormModes)
{
    Tform1& form = openForm(QStringLiteral("000"));
    LoginState& login = app().login();
    // F mode fills this 700×400 client area, as the first two cases expect.
    login.ClientAreaWidth = 700;
    login.ClientAreaHeight = 400;
    struct Case {
        QString mode, border;
        QRect expected;  // null: unchanged
        bool frameless;
    } cases[] = {
        {QStringLiteral("F"), QStringLiteral("H"), QRect(0, 0, 700, 400), false},
        {QStringLiteral("F"), QStringLiteral("N"), QRect(0, 0, 700, 400), true},
        {QStringLiteral("LT"), QStringLiteral("H"), QRect(), false},
        {QStringLiteral("X"), QStringLiteral("H"), QRect(), false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.mode + c.border).toStdString());
        const QString item = n % 2 ? QStringLiteral("CD_XSD") : QStringLiteral("CD_RKD");
        ++n;
        // c is captured by reference. That is sound because clickItem calls the factory within the
        // same iteration.
        table_.registerWindow(item, [&c](QWidget* owner) {
            auto* w = new FakeChild(owner, QStringLiteral("Tplaced"), QStringLiteral("位置"));
            PlaceChildForm(w, c.mode, c.border);  // from the window's constructor
            return w;
        });
        form.clickItem(item);
        QWidget* f = frame(item);
        const QRect before = f->geometry();
        // LT and X set no geometry. After the frame is moved to 40,30, LT puts it back at the
        // origin and X leaves it where it is; both keep its size.
        if (c.expected.isNull()) {
            f->move(40, 30);
            PlaceChildForm(form.openWindow(item), c.mode, c.border);
            if (c.mode == QLatin1String("LT"))
                EXPECT_EQ(f->geometry(), QRect(QPoint(0, 0), before.size()));
            else
                EXPECT_EQ(f->geometry(), QRect(QPoint(40, 30), before.size()));
        } else {
            EXPECT_EQ(f->geometry(), c.expected);
        }
        // Only border N makes the frame frameless.
        EXPECT_EQ(bool(f->windowFlags() & Qt::FramelessWindowHint), c.frameless);
        f->close();
        flushDeletes();
    }
}

}  // namespace
}  // namespace lanxu::test
