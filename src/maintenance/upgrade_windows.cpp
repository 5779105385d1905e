/*
 * Builds the two database tool windows and connects their buttons to the upgrade and
 * initialisation commands. Each button handler runs its command inside guarded(), passing hooks
 * that let the command close the child windows and set the wait cursor. It then copies the outcome
 * into a check list whose marks the operator cannot change. Tup opens at ShortHeight with its step
 * panel hidden; Ctrl+F12 reveals the panel at FullHeight, and each new showing hides it again and
 * centres the window on the primary screen. TCSH fills two hidden lists with the statements of
 * each initialisation kind and centres itself on its owner whenever it is shown.
 */
#include "maintenance/upgrade_windows.h"

#include "base/operator_ui.h"
#include "maintenance/database_upgrade.h"
#include "session/app_context.h"
#include "ui/shell/main_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lanxu::maintenance {

namespace {

// A dialog-style window that stays above other windows; TCSH adds a fixed-size hint to these
// flags.
constexpr Qt::WindowFlags ToolFlags = Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint;

// Closing the child windows first, the wait cursor while the work runs.
CommandHooks windowHooks()
{
    CommandHooks hooks;
    hooks.closeWindows = [] { return closeChildWindows(); };
    // busy(true) pushes the wait cursor onto Qt's override-cursor stack and busy(false) pops it,
    // so every true call needs exactly one matching false or the wait cursor stays on.
    hooks.busy = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return hooks;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    // The object name lets the button be looked up by name, for example with findChild().
    b->setObjectName(QLatin1String(name));
    return b;
}

QListWidget* checkList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    // With NoSelection, clicking a row selects nothing, so the list only displays marks.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    return list;
}

// One item a line, ticked when 'done'; the operator cannot change the marks.
void addMark(QListWidget* list, const QString& text, bool done)
{
    auto* item = new QListWidgetItem(text, list);
    // The item is enabled but not ItemIsUserCheckable, so a click cannot toggle it, while
    // setCheckState() still draws the tick.
    item->setFlags(Qt::ItemIsEnabled);
    item->setCheckState(done ? Qt::Checked : Qt::Unchecked);
}

void moveToCentre(QWidget* w, const QRect& area)
{
    // Puts the window's centre on the area's centre. For example, a 420x135 window in a 1920x1040
    // area at (0,0) gives (959,519) minus (209,67), so the window moves to (750,452).
    w->move(area.center() - w->rect().center());
}

}  // namespace

Tup::Tup(QWidget* owner) : QWidget(owner, ToolFlags)
{
    setObjectName(QStringLiteral("Tup"));
    setWindowTitle(QStringLiteral("账套升级"));
    // The button row is added above the panel, so with the panel hidden at ShortHeight only the
    // buttons are visible.
    auto* main = new QVBoxLayout(this);
    auto* buttons = new QHBoxLayout;
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("开 始"));
    Button1 = button(this, "Button1", QStringLiteral("退 出"));
    buttons->addStretch();
    buttons->addWidget(BitBtn3);
    buttons->addWidget(Button1);
    buttons->addStretch();
    main->addLayout(buttons);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    // The steps are fixed in the program: the list is for reading, nothing typed here runs.
    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // The panel lists one upgrade step per line.
    Memo1->setPlainText(upgradeStepDescriptions().join(QLatin1Char('\n')));
    CheckListBox1 = checkList(Panel1, "CheckListBox1");
    panel->addWidget(Memo1);
    panel->addWidget(CheckListBox1);
    main->addWidget(Panel1);
    // The panel stays hidden until Ctrl+F12 calls showPanel().
    Panel1->hide();

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    // close() only hides this window because WA_DeleteOnClose is not set, so the marks of the last
    // run survive until the window is shown again.
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    resize(420, ShortHeight);
}

void Tup::BitBtn3Click()
{
    guarded(this, [this] {
        const std::optional<UpgradeRun> run = runUpgradeCommand(app().db(), windowHooks());
        // An empty result returns here before the list is cleared, which leaves the marks of the
        // previous run in place.
        if (!run)
            return;
        // Clearing first stops the marks of earlier runs from piling up under the new ones.
        CheckListBox1->clear();
        for (const UpgradeStep& step : run->steps)
            addMark(CheckListBox1, step.text, step.done);
    });
}

void Tup::showPanel()
{
    Panel1->show();
    // The current width is kept and only the height grows.
    resize(width(), FullHeight);
}

void Tup::showEvent(QShowEvent* e)
{
    // Each showing resets the window to its short form, so a panel opened with Ctrl+F12 does not
    // stay open after the window is closed and shown again.
    Panel1->hide();
    resize(width(), ShortHeight);
    // availableGeometry() excludes areas such as the taskbar; if there is no primary screen, the
    // window stays where it is.
    if (const QScreen* screen = QApplication::primaryScreen())
        moveToCentre(this, screen->availableGeometry());
    QWidget::showEvent(e);
}

void Tup::keyPressEvent(QKeyEvent* e)
{
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+F12 does not match and falls through to
    // the base class.
    if (e->key() == Qt::Key_F12 && e->modifiers() == Qt::ControlModifier) {
        showPanel();
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

TCSH::TCSH(QWidget* owner) : QWidget(owner, ToolFlags | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("TCSH"));
    setWindowTitle(QStringLiteral("帐套初始化"));
    auto* main = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("初始化前请先备份好，以免数据丢失！"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    main->addWidget(Label1);
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("初 始 化 业 务 单 据"));
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("初始化所有数据（包括业务单据和基础资料）"));
    BitBtn5 = button(this, "BitBtn5", QStringLiteral("退 出"));
    for (QPushButton* b : {BitBtn3, BitBtn4, BitBtn5})
        main->addWidget(b);

    // Never shown: they hold the statements and the marks of the last run.
    CheckListBox1 = checkList(this, "CheckListBox1");
    CheckListBox2 = checkList(this, "CheckListBox2");
    for (auto [list, kind] : {std::pair{CheckListBox1, InitialisationKind::Documents},
                              std::pair{CheckListBox2, InitialisationKind::Everything}}) {
        // Each list holds the SQL text of its own kind's statements, all unticked until a run.
        for (const InitialisationStatement& s : initialisationStatements(kind))
            addMark(list, s.sql, false);
        list->hide();
    }

    connect(BitBtn3, &QPushButton::clicked, this, [this] { BitBtn3Click(); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { BitBtn4Click(); });
    connect(BitBtn5, &QPushButton::clicked, this, &QWidget::close);
    setFixedSize(sizeHint());
}

void TCSH::BitBtn3Click()
{
    run(InitialisationKind::Documents, CheckListBox1);
}

void TCSH::BitBtn4Click()
{
    run(InitialisationKind::Everything, CheckListBox2);
}

void TCSH::run(InitialisationKind kind, QListWidget* marks)
{
    guarded(this, [&] {
        // If the command throws, the loop below is skipped and the marks keep their previous
        // state; a false result clears every mark.
        const bool done = runInitialisationCommand(app().db(), kind, windowHooks());
        // One transaction: every statement ran, or none did.
        for (int i = 0; i < marks->count(); ++i)
            marks->item(i)->setCheckState(done ? Qt::Checked : Qt::Unchecked);
    });
}

void TCSH::showEvent(QShowEvent* e)
{
    // The window centres on the owner's geometry; with no owner it keeps its current position.
    if (QWidget* owner = parentWidget())
        moveToCentre(this, owner->geometry());
    QWidget::showEvent(e);
}

void TCSH::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace lanxu::maintenance
