/*
 * Builds and runs the program's main window. The constructor builds the menus from the command
 * table, the shortcut and hidden button panels, the tab bar, the picture area and the status bar,
 * then starts a one-second clock and runs the login through the MainWindowStart steps. Menu
 * actions, buttons and navigator clicks all end in invoke, which runs a command's action, opens
 * its window through its factory (kept in windows_ under the item key) or runs a built-in.
 * showWindow puts child windows into MDI frames, and followShownWindow keeps the current tab and
 * the keys on the front window after each show, hide or close.
 */
#include "ui/shell/main_window.h"

#include "session/app_context.h"
#include "ui/shell/login_dialog.h"
#include "ui/shell/main_window_setup.h"
#include "ui/shell/child_window.h"
#include "ui/shell/external_commands.h"
#include "ui/shell/navigator.h"
#include "ui/shell/picture_area.h"
#include "ui/focus_rules.h"
#include "base/operator_ui.h"
#include "session/rights.h"
#include "base/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace lanxu {

namespace {

// A function-local static QPointer that clears itself when the window is destroyed, so form1,
// clickMenuItem and closeChildWindows see nullptr after that rather than a dangling pointer.
QPointer<Tform1>& currentForm()
{
    static QPointer<Tform1> form;
    return form;
}

// Key of the navigator in windows_, next to the command item keys.
const QString NavigatorKey = QStringLiteral("TFORM_Navigator");
// Status panels 0 to 3 get these fixed widths; panel 4 uses its value as a minimum and takes the
// rest of the bar.
const int PanelWidths[] = {350, 70, 150, 300, 50};

// QDate::dayOfWeek gives 1 for Monday to 7 for Sunday, so a Saturday gives 6 and names[5]; an
// invalid date gives 0 and an empty text.
QString weekdayName(const QDate& date)
{
    static const QString names[] = {
        QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
        QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日"),
    };
    const int day = date.dayOfWeek();
    return day >= 1 && day <= 7 ? names[day - 1] : QString();
}

// Gives the keys to a window in front unless it holds them: to the control it last had them on,
// else to its first control that Tab reaches, else to the window itself. (A sub-window being
// activated tries only its first Tab control, enabled or not: a window whose first boxes wait for
// a document then took no keys at all.)
void giveKeys(QWidget* form)
{
    if (keyHolderIn(form))
        return;
    QWidget* to = form->focusWidget();
    if (!takesTabFocus(form, to))
        to = nextTabControl(form, form);
    (to ? to : form)->setFocus(Qt::OtherFocusReason);
}

}  // namespace

// The title label is set before the dialog runs; the after-login step hands the window's banner,
// picture, status bar and tabs to PostLoginSetup.
MainWindowStart standardStart()
{
    MainWindowStart start;
    start.login = [](Tform1& form) {
        login::setUpEditionTitle(form.Label1());
        return login::runLogin(&form);
    };
    start.afterLogin = [](Tform1& form) {
        login::PostLoginSetup{&form, form.Label1(), form.Image2(), form.StatusBar1(), form.Pc()}.apply();
    };
    return start;
}

// The order matters: currentForm is set first so form1() works during the login, and the menus are
// built before the panels because each shortcut button looks up its menu action to mirror its
// enabled state.
Tform1::Tform1(MainWindowStart start, CommandTable& table, QWidget* parent)
    : QMainWindow(parent), table_(table)
{
    setObjectName(QStringLiteral("form1"));
    currentForm() = this;

    buildMenus();
    buildPanels();
    buildStatusBar();
    installBuiltins();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tform1::Timer1Timer);
    Timer1->start();
    // Fills the clock panel at once instead of leaving it blank for the first second.
    Timer1Timer();

    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    // Started only after a successful login; 100 ms later it opens the navigator.
    Timer2->setSingleShot(true);
    connect(Timer2, &QTimer::timeout, this, &Tform1::Timer2Timer);

    LoginState& login = app().login();
    TabPages() = Pc_;

    // Without a login step the window goes on as logged in. A cancel returns here, so Timer2 never
    // starts, the after-login setup is skipped and the window is not maximised.
    if (start.login && !start.login(*this)) {
        loginAccepted_ = false;
        return;
    }
    Timer2->start();

    // Lay the window out at the size it takes on screen: the picture area then gives the size
    // of the child windows (ClientAreaWidth, ClientAreaHeight).
    if (QScreen* s = screen())
        resize(s->availableGeometry().size());
    // Activating the layouts computes the geometry before the window is shown, so the picture's
    // width and height read below are the laid-out ones.
    layout()->activate();
    centralWidget()->layout()->activate();
    mdi_->pinPicture();
    login.ClientAreaWidth = Image2()->width() - 6;
    login.ClientAreaHeight = Image2()->height() - 30;
    if (start.afterLogin)
        start.afterLogin(*this);
    TabPages() = Pc_;
    setWindowState(windowState() | Qt::WindowMaximized);
}

Tform1::~Tform1()
{
    // Clears the shared tab pointer only while it still points at this window's tab widget.
    if (TabPages() == Pc_)
        TabPages() = nullptr;
    // Child windows go first, while the tabs they remove still exist.
    const auto subs = mdi_->subWindowList();
    // The list is copied into subs first, so deleting frames does not change the list being
    // walked.
    for (QMdiSubWindow* sub : subs)
        delete sub;
}

void Tform1::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    // Separators get an empty caption. items_ keeps them too, so clickItem has to turn them away.
    for (const MenuHeading& h : CommandTable::menus()) {
        QMenu* menu = bar->addMenu(h.caption);
        menu->setObjectName(h.name);
        for (const Command* c : table_.menuEntries(h.menu)) {
            auto* action = new QAction(c->isSeparator() ? QString() : c->caption, menu);
            action->setObjectName(c->item);
            action->setSeparator(c->isSeparator());
            // Menus under rights stay disabled until SetupQX has read the operator's rights.
            action->setEnabled(h.menu > 4);
            const QString item = c->item;
            // The item is captured as a string copy, so the lambda does not depend on the table's
            // Command later.
            connect(action, &QAction::triggered, this, [this, item] { invoke(item); });
            menu->addAction(action);
            items_.insert(c->item, action);
        }
    }
}

void Tform1::buildPanels()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Shortcut buttons and the tabs of the open windows.
    auto* panel3 = new QFrame(central);
    panel3->setObjectName(QStringLiteral("Panel3"));
    panel3->setFrameShape(QFrame::NoFrame);
    panel3->setStyleSheet(QStringLiteral("#Panel3 { background: #f3f5f8; border-bottom: 1px solid #c9d1dc; }"));
    auto* row = new QHBoxLayout(panel3);
    row->setContentsMargins(4, 0, 0, 0);
    row->setSpacing(2);

    auto* panel4 = new QFrame(panel3);
    panel4->setObjectName(QStringLiteral("Panel4"));
    auto* buttons = new QHBoxLayout(panel4);
    buttons->setContentsMargins(0, 0, 8, 0);
    buttons->setSpacing(0);
    auto* caption = new QLabel(QStringLiteral("常用功能："), panel4);
    caption->setObjectName(QStringLiteral("Label2"));
    buttons->addWidget(caption);
    for (const ShortcutButton& b : shortcutButtons()) {
        auto* button = new QToolButton(panel4);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setMinimumWidth(48);
        const QString item = b.item;
        connect(button, &QToolButton::clicked, this, [this, item] { clickItem(item); });
        // The button follows its menu action at creation and on every QAction::changed, so SetupQX
        // enabling a menu enables its button too. A button without a menu action stays enabled,
        // and its click then does nothing because clickItem returns false for unknown items.
        if (QAction* a = menuItem(item)) {
            button->setEnabled(a->isEnabled());
            connect(a, &QAction::changed, button, [button, a] { button->setEnabled(a->isEnabled()); });
        }
        buttons->addWidget(button);
    }
    row->addWidget(panel4);

    Pc_ = new QTabWidget(panel3);
    Pc_->setObjectName(QStringLiteral("Pc"));
    Pc_->setDocumentMode(true);
    Pc_->setUsesScrollButtons(true);
    Pc_->setElideMode(Qt::ElideNone);
    auto* home = new QWidget(Pc_);
    home->setObjectName(QStringLiteral("TabSheet1"));
    Pc_->addTab(home, QStringLiteral("主窗口"));
    // The tab widget is only as tall as its tab bar: the pages are empty and only the tabs show.
    Pc_->setFixedHeight(Pc_->tabBar()->sizeHint().height());
    Pc_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(Pc_, &QTabWidget::currentChanged, this, &Tform1::PcChange);
    // A click on the current tab shows its window again too (it may have been minimised).
    connect(Pc_->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index >= 0 && index == Pc_->currentIndex())
            PcChange(index);
    });
    row->addWidget(Pc_, 1, Qt::AlignBottom);
    // The strip is at least 26 pixels tall, or taller when the tab bar needs it.
    panel3->setFixedHeight(std::max(26, Pc_->height()));
    column->addWidget(panel3);

    mdi_ = new PictureArea(central);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    // A closed window hands the front to the one used before it, as the clerk expects.
    mdi_->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Activations are followed only while selectingTabs_ is true. hideChildWindows turns it off
    // while it hides frames and activates the navigator, so the tab is not moved halfway through.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this] {
        if (selectingTabs_)
            followShownWindow();
    });
    column->addWidget(mdi_, 1);

    // Buttons that other windows and the timers click from code.
    auto* panel1 = new QFrame(central);
    panel1->setObjectName(QStringLiteral("Panel1"));
    auto* hidden = new QHBoxLayout(panel1);
    for (const ShortcutButton& b : hiddenPanelButtons()) {
        auto* button = new QPushButton(b.caption, panel1);
        button->setObjectName(b.name);
        const QString item = b.item;
        // BitBtn4 goes through its own slot; every other hidden button clicks its item, so a
        // disabled item makes its button do nothing.
        if (b.name == QLatin1String("BitBtn4"))
            connect(button, &QPushButton::clicked, this, &Tform1::BitBtn4Click);
        else
            connect(button, &QPushButton::clicked, this, [this, item] { clickItem(item); });
        hidden->addWidget(button);
    }
    auto* bitBtn7 = new QPushButton(QStringLiteral("退出"), panel1);
    bitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    connect(bitBtn7, &QPushButton::clicked, this, &QWidget::close);
    hidden->addWidget(bitBtn7);
    auto* bitBtn8 = new QPushButton(QStringLiteral("导航窗口"), panel1);
    bitBtn8->setObjectName(QStringLiteral("BitBtn8"));
    connect(bitBtn8, &QPushButton::clicked, this, &Tform1::BitBtn8Click);
    hidden->addWidget(bitBtn8);
    panel1->hide();
    column->addWidget(panel1);

    // The banner: edition title, then company or warehouse name.
    auto* panel2 = new QFrame(central);
    panel2->setObjectName(QStringLiteral("Panel2"));
    auto* banner = new QHBoxLayout(panel2);
    Image1_ = new QLabel(panel2);
    Image1_->setObjectName(QStringLiteral("Image1"));
    // The filter turns a mouse release on this picture into opening the program folder (see
    // eventFilter).
    Image1_->installEventFilter(this);
    banner->addWidget(Image1_);
    Label1_ = new QLabel(panel2);
    Label1_->setObjectName(QStringLiteral("Label1"));
    banner->addWidget(Label1_, 1);
    panel2->hide();
    column->addWidget(panel2);

    setCentralWidget(central);
}

void Tform1::buildStatusBar()
{
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    for (int i = 0; i < 5; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        panel->setFrameShape(QFrame::StyledPanel);
        panel->setFrameShadow(QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        if (i < 4)
            panel->setFixedWidth(PanelWidths[i]);
        else
            panel->setMinimumWidth(PanelWidths[i]);
        // Only the last panel gets a stretch factor.
        bar->addWidget(panel, i < 4 ? 0 : 1);
        panels_.append(panel);
    }
    setStatusBar(bar);
}

void Tform1::installBuiltins()
{
    // invoke reaches these only for commands that have neither an action nor a factory.
    builtins_.insert(QStringLiteral("CD_DHZK"), [this] { BitBtn8Click(); });
    builtins_.insert(QStringLiteral("CD_TC"), [this] { close(); });
    builtins_.insert(QStringLiteral("CD_POS"), [this] { startPointOfSale(this); });
    // close() returns false when a child window refuses to close or the exit question is declined,
    // and then no updater starts.
    builtins_.insert(QStringLiteral("CD_RJSJ"), [this] {
        // The updater replaces the program's files: it starts only once this window really closed,
        // and the program is not asked to quit for an updater that is missing.
        if (findProgramInFolder(UpdaterProgram, this) &&
            ui().ask(QStringLiteral("升级前需要先退出软件，是否现在退出？"), QStringLiteral("提示"), MsgIcon::Information,
                     Buttons::YesNo, Answer::Yes, this) == Answer::Yes &&
            close())
            startUpdater(nullptr);
    });
    builtins_.insert(QStringLiteral("CD_SC"), [this] { openManual(this); });
    builtins_.insert(QStringLiteral("CD_PB"), [this] { startScreenSaver(this); });
    builtins_.insert(QStringLiteral("CD_AZML"), [this] { openProgramFolder(this); });
}

QLabel* Tform1::Image2() const
{
    return mdi_->picture();
}

QStatusBar* Tform1::StatusBar1() const
{
    return statusBar();
}

QString Tform1::panelText(int panel) const
{
    // An index outside 0 to 4 reads as empty text; setPanelText ignores it.
    return panel >= 0 && panel < panels_.size() ? panels_[panel]->text() : QString();
}

void Tform1::setPanelText(int panel, const QString& text)
{
    if (panel >= 0 && panel < panels_.size())
        panels_[panel]->setText(text);
}

QAction* Tform1::menuItem(const QString& item) const
{
    return items_.value(item);
}

bool Tform1::clickItem(const QString& item)
{
    // trigger emits triggered, which runs invoke through the lambda connected in buildMenus.
    QAction* action = menuItem(item);
    if (!action || action->isSeparator() || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

QWidget* Tform1::openWindow(const QString& key) const
{
    return windows_.value(key);
}

TFORM_Navigator* Tform1::navigator() const
{
    return qobject_cast<TFORM_Navigator*>(openWindow(NavigatorKey));
}

void Tform1::invoke(const QString& item)
{
    // Unknown items and separators are ignored without a message.
    const Command* c = table_.find(item);
    if (!c || c->isSeparator())
        return;
    // An action comes first, then a window factory, then a built-in; a command with none of them
    // only shows the "not yet provided" message.
    guarded(this, [&] {
        if (c->action)
            c->action();
        else if (c->factory)
            openCommandWindow(*c);
        else if (const auto builtin = builtins_.constFind(item); builtin != builtins_.cend())
            (*builtin)();
        else
            ui().message(QStringLiteral("该功能尚未提供"), QStringLiteral("提示"), MsgIcon::Information, this);
    });
}

void Tform1::openCommandWindow(const Command& c)
{
    // operator[] adds an empty QPointer on first use. Because QPointer nulls itself when the
    // window is destroyed, the next call builds a fresh window through the factory; a factory that
    // returns nullptr shows nothing.
    QPointer<QWidget>& window = windows_[c.item];
    if (!window) {
        window = c.factory(this);
        if (!window)
            return;
    }
    showWindow(window);
}

void Tform1::showWindow(QWidget* window)
{
    showWindow(window, true);
}

void Tform1::showWindow(QWidget* window, bool inFront)
{
    if (!window)
        return;
    // A window that is not a ChildWindow stays a top-level window and is shown and activated on
    // its own.
    auto* child = qobject_cast<ChildWindow*>(window);
    if (!child) {
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(frameOf(child));
    if (!sub) {
        sub = new QMdiSubWindow;
        sub->setObjectName(QStringLiteral("frame_") + child->objectName());
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The frame takes the window's own size; new windows cascade from the top left.
        const QSize wanted = child->testAttribute(Qt::WA_Resized) ? child->size() : child->sizeHint();
        // Counts the frames other than the navigator's. The offset is 24 pixels per frame and
        // wraps after 8: 3 others give (72,72), 9 others give (24,24).
        int others = 0;
        for (QMdiSubWindow* open : mdi_->subWindowList())
            if (windowHint(open->widget()) != NavigatorHint)
                ++others;
        sub->setWidget(child);
        mdi_->addSubWindow(sub);
        sub->ensurePolished();
        const QMargins m = sub->contentsMargins();
        // The frame takes the content size plus its own margins, but never less than its minimum
        // size hint.
        sub->resize(wanted.grownBy(m).expandedTo(sub->minimumSizeHint()));
        sub->move(QPoint(24, 24) * (others % 8));
        // A window that frees itself takes its frame with it; the tab then follows the window
        // shown in its place.
        connect(child, &QObject::destroyed, sub, &QObject::deleteLater);
        // Queued, so followShownWindow runs from the event loop after the frame's destruction has
        // finished, not during it.
        connect(sub, &QObject::destroyed, this, [this] {
            QMetaObject::invokeMethod(this, &Tform1::followShownWindow, Qt::QueuedConnection);
        });
        child->placeInFrame();
        // Only windows that ask for a tab get one; the others stand under tab 0.
        if (child->hasTab())
            AddFormTab(child);
    }
    if (!inFront) {
        // Behind the windows that are shown, which keep the keys.
        sub->show();
        child->show();
        sub->lower();
        followShownWindow();
        return;
    }
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    child->show();
    sub->raise();
    mdi_->setActiveSubWindow(sub);
    followShownWindow();
}

QWidget* Tform1::shownWindow() const
{
    // StackingOrder runs from bottom to top, so walking it backwards finds the topmost frame that
    // is visible and not minimised.
    const auto subs = mdi_->subWindowList(QMdiArea::StackingOrder);
    for (auto it = subs.crbegin(); it != subs.crend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            return (*it)->widget();
    return nullptr;
}

void Tform1::followShownWindow()
{
    QWidget* shown = shownWindow();
    // The navigation page and a window without a tab stand under "主窗口".
    const int index = std::max(formTabIndex(Pc_, shown), 0);
    if (Pc_->currentIndex() != index) {
        // Blocking the signals keeps currentChanged from calling PcChange, which would show or
        // hide windows again.
        const QSignalBlocker quiet(Pc_);
        Pc_->setCurrentIndex(index);
    }
    if (shown && mdi_->currentSubWindow() != frameOf(shown))
        mdi_->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(frameOf(shown)));
    if (shown)
        giveKeys(shown);
}

void Tform1::SetupQX()
{
    // Rights are reloaded for the operator's code only when a database is open. Menus above 4 are
    // skipped because buildMenus already enabled them.
    guarded(this, [this] {
        if (app().hasDb())
            rights().reload(app().db(), app().login().OperatorCode);
        for (const Command& c : table_.entries()) {
            if (c.menu > 4)
                continue;
            if (QAction* a = menuItem(c.item))
                a->setEnabled(rights().menuItemAllowed(c.menu, c.position));
        }
    });
}

// Runs once, at the first show. CD_SRTX is clicked when the flag is set or missing, and only after
// SetupQX, so the operator's rights decide whether the item is enabled.
void Tform1::FormShow()
{
    SetupQX();
    if (settings::flag(settings::dl::srtx, true))
        clickItem(QStringLiteral("CD_SRTX"));
}

void Tform1::BitBtn4Click()
{
    clickItem(QStringLiteral("CD_KCMX"));
}

void Tform1::BitBtn8Click()
{
    openNavigator(true);
}

// The navigator is created once. Its clicks go through clickItem, so they respect disabled items,
// and it gets the banner text as it stands at creation.
void Tform1::openNavigator(bool inFront)
{
    guarded(this, [this, inFront] {
        QPointer<QWidget>& window = windows_[NavigatorKey];
        if (!window)
            window = new TFORM_Navigator(
                this, [this](const QString& item) { clickItem(item); }, Label1_->text());
        showWindow(window, inFront);
    });
}

// Tab 0 is "主窗口": choosing it hides every child window except the navigator. Any other tab shows
// its window in front.
void Tform1::PcChange(int index)
{
    if (index == 0) {
        hideChildWindows();
        return;
    }
    if (QWidget* form = tabForm(Pc_, index))
        showWindow(form);
}

void Tform1::hideChildWindows()
{
    selectingTabs_ = false;
    const auto subs = mdi_->subWindowList();
    for (QMdiSubWindow* sub : subs)
        if (windowHint(sub->widget()) != NavigatorHint)
            sub->hide();
    // The navigation page takes the keys; without it no window does.
    QWidget* nav = navigator();
    mdi_->setActiveSubWindow(nav ? qobject_cast<QMdiSubWindow*>(frameOf(nav)) : nullptr);
    selectingTabs_ = true;
    // Blocked, so setting index 0 does not call PcChange again.
    const QSignalBlocker quiet(Pc_);
    Pc_->setCurrentIndex(0);
}

void Tform1::Timer1Timer()
{
    const QDateTime now = ui().now();
    // The Chinese short date whatever the system's locale ("2026-12-12 20:03:12 星期六").
    setPanelText(3, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char(' ') + weekdayName(now.date()));
}

void Tform1::Timer2Timer()
{
    // Runs 100 ms after a successful login.
    Timer2->stop();
    // A window the clerk opened meanwhile stays in front.
    openNavigator(shownWindow() == nullptr);
}

void Tform1::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // showEvent comes again each time the window is shown again, for example after being
    // minimised; shown_ limits FormShow to the first time.
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
}

void Tform1::closeEvent(QCloseEvent* e)
{
    // Open windows close first, so that each can keep its unsaved changes; the navigation page
    // stays for a "取消" of the exit question.
    const auto subs = mdi_->subWindowList();
    for (QMdiSubWindow* sub : subs) {
        // The navigator is left out. The first frame that refuses to close cancels the exit and
        // leaves the remaining windows open.
        if (windowHint(sub->widget()) != NavigatorHint && !sub->close()) {
            e->ignore();
            return;
        }
    }
    // With no close query the window closes. When the query answers false, the close is ignored
    // and the navigator is brought to the front.
    if (const auto& query = table_.closeQuery(); query && !query()) {
        e->ignore();
        BitBtn8Click();
        return;
    }
    QMainWindow::closeEvent(e);
}

bool Tform1::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Image1_ && e->type() == QEvent::MouseButtonRelease)
        openProgramFolder(this);
    // The event is passed on, so the picture still gets its release.
    return QMainWindow::eventFilter(watched, e);
}

Tform1* form1()
{
    return currentForm();
}

// Unlike closeEvent, this goes on past a window that refuses and tries every one. It closes the
// child rather than its frame; the destroyed connection in showWindow then removes the frame.
bool closeChildWindows()
{
    Tform1* form = form1();
    if (!form)
        return true;
    bool allClosed = true;
    for (QMdiSubWindow* sub : form->mdiArea()->subWindowList()) {
        QWidget* child = sub->widget();
        if (child && windowHint(child) != NavigatorHint && !child->close())
            allClosed = false;
    }
    return allClosed;
}

// False when there is no main window, as well as when clickItem refuses the item.
bool clickMenuItem(const QString& item)
{
    Tform1* form = form1();
    return form && form->clickItem(item);
}

}  // namespace lanxu
