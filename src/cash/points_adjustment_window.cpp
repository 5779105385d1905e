/*
 * Builds the points adjustment window around a PointsAdjustment and passes the clerk's actions to
 * it. A single-shot timer calls SpeedButton1Click after construction, which starts the adjustment
 * and fills the old-value and new-value boxes. Leaving one of the three new-value boxes applies
 * the matching leave rule through the event filter. 确 定 confirms and closes the window, and
 * closing stores the number through finish. Until a number is taken, leaving boxes and confirming
 * do nothing.
 */
#include "cash/points_adjustment_window.h"

#include "base/operator_ui.h"
#include "cash/window_keys.h"
#include "session/app_context.h"
#include "ui/date_edit.h"
#include "ui/focus_rules.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace lanxu::cash {

namespace {

// Every line edit holds at most 20 characters; the member and old-value boxes are created
// disabled, so only the X_ boxes take typing.
QLineEdit* box(QWidget* parent, const char* name, bool enabled = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEnabled(enabled);
    e->setMaxLength(20);
    return e;
}

// Buttons get focus only through Tab and are not auto-default.
QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TJFXG::TJFXG(QWidget* owner, const QString& member, std::function<void()> changed)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint),
      adjustment_(app().db(), member),
      changed_(std::move(changed))
{
    setObjectName(QStringLiteral("TJFXG"));
    setWindowTitle(QStringLiteral("积分修改"));
    // After closeEvent has run finish, the window and its PointsAdjustment are destroyed.
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    resize(420, 260);
    // Centres the window on the primary screen's available area.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The 1 ms single-shot delay lets the constructor return before the number is taken and the
    // member read; errors raised there go through guarded.
    Timer1->setInterval(1);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded(this, [this] { SpeedButton1Click(); }); });
    Timer1->start();
}

TJFXG::~TJFXG() = default;

void TJFXG::build()
{
    auto* main = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    Edit_ID = box(this, "Edit_ID");
    // The number box and its button stay hidden; the button still reaches SpeedButton1Click, which
    // does nothing once a number is taken.
    Edit_ID->hide();
    auto* takeNumber = button(this, "SpeedButton1", QStringLiteral("新增[&A]"));
    takeNumber->hide();
    RQ = new DateEdit(this);
    RQ->setObjectName(QStringLiteral("RQ"));
    RQ->setCalendarPopup(true);
    KHBM = box(this, "KHBM", false);
    KHMC = box(this, "KHMC", false);
    ZJF = box(this, "ZJF", false);
    DXJF = box(this, "DXJF", false);
    SYJF = box(this, "SYJF", false);
    X_ZJF = box(this, "X_ZJF");
    X_DXJF = box(this, "X_DXJF");
    X_SYJF = box(this, "X_SYJF");
    form->addWidget(new QLabel(QStringLiteral("日期："), this), 0, 0);
    form->addWidget(RQ, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("客户："), this), 1, 0);
    form->addWidget(KHBM, 1, 1);
    form->addWidget(KHMC, 1, 2, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("修改为："), this), 2, 3);
    // Each row puts the label and old value in columns 0-1 and the same label with the new value
    // in columns 2-3, under the heading placed at column 3.
    const std::pair<const char*, std::pair<QLineEdit*, QLineEdit*>> rows[] = {
        {"总积分：", {ZJF, X_ZJF}}, {"兑现积分：", {DXJF, X_DXJF}}, {"剩余积分：", {SYJF, X_SYJF}}};
    int r = 3;
    for (const auto& [label, boxes] : rows) {
        form->addWidget(new QLabel(QString::fromUtf8(label), this), r, 0);
        form->addWidget(boxes.first, r, 1);
        form->addWidget(new QLabel(QString::fromUtf8(label), this), r, 2);
        form->addWidget(boxes.second, r, 3);
        ++r;
    }
    main->addLayout(form);
    auto* buttons = new QHBoxLayout;
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("确 定"));
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("清空积分"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("退 出"));
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn3);
    main->addLayout(buttons);

    connect(takeNumber, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn2Click(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn3, &QPushButton::clicked, this, &QWidget::close);
    // Tab runs from the date through the three new-value boxes to the buttons, skipping the
    // disabled boxes.
    setTabOrder(RQ, X_ZJF);
    setTabOrder(X_ZJF, X_DXJF);
    setTabOrder(X_DXJF, X_SYJF);
    setTabOrder(X_SYJF, BitBtn2);
    setTabOrder(BitBtn2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn3);
    // Every child gets this window as its event filter, so focus-out and the window keys are seen
    // for each box.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TJFXG::SpeedButton1Click()
{
    // Stops the timer so that a click on the hidden button and the timer cannot both start the
    // adjustment; the empty-number check makes any later call a no-op.
    Timer1->stop();
    if (!adjustment_.number().isEmpty())
        return;
    // When no member is found the boxes are still filled, and confirm refuses later because found_
    // is false.
    adjustment_.start();
    Edit_ID->setText(adjustment_.number());
    RQ->setDate(ui().today());
    KHBM->setText(adjustment_.memberCode());
    KHMC->setText(adjustment_.memberName());
    const MemberPoints& old = adjustment_.old();
    ZJF->setText(pointsText(old.total));
    DXJF->setText(pointsText(old.redeemed));
    SYJF->setText(pointsText(old.remaining));
    // The new-value boxes start as copies of the old-value texts.
    showBoxes({ZJF->text(), DXJF->text(), SYJF->text()});
    focusToTypeOver(X_ZJF);  // the new total typed over the old one
}

PointsBoxes TJFXG::boxes() const
{
    return {X_ZJF->text(), X_DXJF->text(), X_SYJF->text()};
}

void TJFXG::showBoxes(const PointsBoxes& b)
{
    X_ZJF->setText(b.total);
    X_DXJF->setText(b.redeemed);
    X_SYJF->setText(b.remaining);
}

// Applies the rule for the box that was left to a copy of all three texts and shows the result. On
// a text that is not a number it shows the error and leaves the boxes as typed. Example: leaving
// X_DXJF empty with old redeemed 100 and X_ZJF 600 gives X_DXJF 100 and X_SYJF 500.
void TJFXG::left(QLineEdit* which)
{
    if (adjustment_.number().isEmpty())
        return;
    PointsBoxes b = boxes();
    const std::optional<QString> bad = which == X_ZJF    ? leaveTotal(b)
                                       : which == X_DXJF ? leaveRedeemed(b, adjustment_.old().redeemed)
                                                         : leaveRemaining(b);
    if (bad) {
        ui().showError(notANumberText(*bad), this);
        return;
    }
    showBoxes(b);
}

// After a successful confirm, 'changed' runs before the success message and the window closes.
bool TJFXG::BitBtn2Click()
{
    if (adjustment_.number().isEmpty())
        return false;
    if (!adjustment_.confirm(boxes(), RQ->date()))
        return false;
    if (changed_)
        changed_();
    ui().message(QStringLiteral("修改成功！"), QStringLiteral("提示："), MsgIcon::None, this);
    close();
    return true;
}

void TJFXG::BitBtn1Click()
{
    // Setting all three to 0 satisfies remaining = total - redeemed; the leave rules are not run.
    showBoxes({QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")});
}

bool TJFXG::eventFilter(QObject* watched, QEvent* event)
{
    // Focus lost when the window is deactivated or a popup opens is not treated as leaving the
    // box, so no rule is applied then.
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        auto* which = qobject_cast<QLineEdit*>(watched);
        if ((which == X_ZJF || which == X_DXJF || which == X_SYJF) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            guarded(this, [&] { left(which); });
    }
    // windowKey may consume the event; focusNextChild is the move to the next box that it is
    // given.
    if (windowKey(watched, event, [this] { focusNextChild(); }))
        return true;
    return QWidget::eventFilter(watched, event);
}

void TJFXG::closeEvent(QCloseEvent* e)
{
    // Stopping the timer keeps a close that comes before it fires from taking a number afterwards;
    // finish stores any number already taken.
    Timer1->stop();
    guarded(this, [this] { adjustment_.finish(); });
    QWidget::closeEvent(e);
}

}  // namespace lanxu::cash
