/*
 * Builds the payment dialog TXSDJZ around a sales::Checkout that holds the amounts. The radio
 * buttons pick a kind through SelectFKFS; each typed box feeds checkout_ through boxChanged, and
 * the event filter formats a box when it loses focus. showBoxes rewrites the boxes from checkout_
 * with showing_ set, so boxChanged ignores those writes. ShowGX sends the total, payment or change
 * to the display configured in the login state, and confirmation goes through BitBtn1Click, which
 * closes the dialog and then hands the payments to target_.
 */
#include "documents/checkout_dialog.h"

#include "base/operator_ui.h"
#include "devices/counter_devices.h"
#include "devices/customer_display.h"
#include "services/number_format.h"
#include "session/app_context.h"
#include "ui/focus_rules.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTimer>

namespace lanxu::documents {

using sales::PaymentKind;

namespace {

const QString DiyModel = QStringLiteral("DIY PD-LED8");
const QString LanposModel = QStringLiteral("LANPOS IC-851");

// The digit that ends the configured display port, or 0 when none is configured.
int displayPortNumber()
{
    const LoginState& login = app().login();
    // Both model and port must be set; a port such as "COM3" gives 3, and one not ending in a
    // digit gives 0, which callers read as no display.
    if (login.DisplayModel.isEmpty() || login.DisplayPort.isEmpty())
        return 0;
    const QChar last = login.DisplayPort.back();
    return last.isDigit() ? last.digitValue() : 0;
}

QLineEdit* amountBox(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(QStringLiteral("0.00"), parent);
    e->setObjectName(QString::fromLatin1(name));
    // Disabled until showBoxes enables the boxes that checkout_ allows for the chosen kind.
    e->setEnabled(false);
    // Accepts digits with at most one point, such as "12.5" or ".5"; a sign is refused, so a
    // negative amount cannot be typed.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), e));
    return e;
}

QRadioButton* kindButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QRadioButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

}  // namespace

TXSDJZ::TXSDJZ(QWidget* owner, const Decimal& due, CheckoutTarget* target)
    : QDialog(owner), checkout_(due), target_(target)
{
    setObjectName(QStringLiteral("TXSDJZ"));
    setWindowTitle(QStringLiteral("付款"));
    setModal(true);

    auto* label1 = new QLabel(QStringLiteral("应付金额："), this);
    label1->setObjectName(QStringLiteral("Label1"));
    Label6 = new QLabel(AmountText(due), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    // The amount due is shown bold at twice the label font's point size.
    QFont big = Label6->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    Label6->setFont(big);

    Edit1 = amountBox(this, "Edit1");
    Edit2 = amountBox(this, "Edit2");
    Edit3 = amountBox(this, "Edit3");
    Edit4 = amountBox(this, "Edit4");
    edit6 = amountBox(this, "edit6");
    // Written only from checkout_.changeText(); the operator cannot type into it.
    Edit5 = new QLineEdit(checkout_.changeText(), this);
    Edit5->setObjectName(QStringLiteral("Edit5"));
    Edit5->setReadOnly(true);

    auto* kinds = new QGroupBox(QStringLiteral("请选择支付方式"), this);
    RadioButton1 = kindButton(kinds, "RadioButton1", QStringLiteral("现金F1"));
    RadioButton2 = kindButton(kinds, "RadioButton2", QStringLiteral("充值F2"));
    RadioButton3 = kindButton(kinds, "RadioButton3", QStringLiteral("微信支付宝F3"));
    RadioButton4 = kindButton(kinds, "RadioButton4", QStringLiteral("扫码F7"));
    RadioButton6 = kindButton(kinds, "RadioButton6", QStringLiteral("欠款F6"));
    RadioButton5 = kindButton(kinds, "RadioButton5", QStringLiteral("联合结账F8"));
    // Hidden, but F8 in keyPressEvent can still check it.
    RadioButton5->hide();
    auto* kindLayout = new QVBoxLayout(kinds);
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3, RadioButton4, RadioButton6, RadioButton5}) {
        kindLayout->addWidget(b);
        // Only the button being turned on runs SelectFKFS; the button turned off in the same group
        // emits false and is ignored.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                guarded(this, [this] { SelectFKFS(); });
        });
    }

    auto* form = new QFormLayout;
    form->addRow(label1, Label6);
    form->addRow(QStringLiteral("现金金额："), Edit1);
    form->addRow(QStringLiteral("充值金额："), Edit2);
    form->addRow(QStringLiteral("微信支付宝："), Edit3);
    form->addRow(QStringLiteral("扫码支付："), Edit4);
    form->addRow(QStringLiteral("欠    款："), edit6);
    form->addRow(QStringLiteral("找　　零："), Edit5);

    BitBtn1 = new QPushButton(QStringLiteral("确　定 (/或F5)"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    BitBtn2 = new QPushButton(QStringLiteral("退　出 (F4)"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(kinds);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    const struct {
        QLineEdit* edit;
        PaymentKind kind;
    } boxes[] = {{Edit1, PaymentKind::Cash}, {Edit2, PaymentKind::StoredValue}, {Edit3, PaymentKind::Mobile},
                 {Edit4, PaymentKind::Scan}, {edit6, PaymentKind::Debt}};
    for (const auto& b : boxes) {
        const PaymentKind kind = b.kind;
        // textEdited fires only on typing, not on setText, so programmatic writes do not reach
        // boxChanged.
        connect(b.edit, &QLineEdit::textEdited, this, [this, kind] { guarded(this, [this, kind] { boxChanged(kind); }); });
        // The filter on each box handles keypad "/" and focus-out.
        b.edit->installEventFilter(this);
    }

    // The display port is opened for the dialog's life; the first timers select cash and show
    // the amount due.
    if (const int port = displayPortNumber()) {
        // The port runs at 2400 baud while the dialog is open; ShowGX reopens it at 9600 for the
        // LANPOS model.
        displayOpen_ = devices::counterDevices().displaySerial().init(port, 2400);
        if (!displayOpen_)
            ui().message(QStringLiteral("串口打开失败，请检查是否有别的程序占用！"), QStringLiteral("提示"),
                         MsgIcon::Warning, this);
    }
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setSingleShot(true);
    // Timer2 at 50 ms checks cash before Timer1 at 100 ms shows the amount due as display kind 2;
    // both fire once, after the constructor has returned.
    Timer2->setInterval(50);
    connect(Timer2, &QTimer::timeout, this, [this] { RadioButton1->setChecked(true); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { guarded(this, [this] { ShowGX(2, checkout_.due()); }); });
    Timer2->start();
    Timer1->start();
}

TXSDJZ::~TXSDJZ()
{
    // Closes the display port only if this dialog opened it and done has not already closed it.
    if (displayOpen_)
        devices::counterDevices().displaySerial().reset();
}

QLineEdit* TXSDJZ::box(PaymentKind kind) const
{
    switch (kind) {
    case PaymentKind::Cash: return Edit1;
    case PaymentKind::StoredValue: return Edit2;
    case PaymentKind::Mobile: return Edit3;
    case PaymentKind::Scan: return Edit4;
    case PaymentKind::Debt: return edit6;
    case PaymentKind::Combined: break;
    }
    // Combined has no box, so callers must handle null.
    return nullptr;
}

void TXSDJZ::showBoxes()
{
    // showing_ makes boxChanged ignore whatever the writes below set off.
    showing_ = true;
    // Each PaymentKind(i) below sales::PaymentBoxCount must be a kind that has a box, because e is
    // used without a null check.
    for (int i = 0; i < sales::PaymentBoxCount; ++i) {
        QLineEdit* e = box(PaymentKind(i));
        e->setText(checkout_.text(PaymentKind(i)));
        e->setEnabled(checkout_.isEnabled(PaymentKind(i)));
    }
    Edit5->setText(checkout_.changeText());
    showing_ = false;
}

void TXSDJZ::SelectFKFS()
{
    const std::pair<QRadioButton*, PaymentKind> kinds[] = {
        {RadioButton1, PaymentKind::Cash}, {RadioButton2, PaymentKind::StoredValue},
        {RadioButton3, PaymentKind::Mobile}, {RadioButton4, PaymentKind::Scan},
        {RadioButton6, PaymentKind::Debt}, {RadioButton5, PaymentKind::Combined}};
    // Only the first checked button counts; with none checked, nothing changes.
    for (const auto& [button, kind] : kinds) {
        if (!button->isChecked())
            continue;
        checkout_.select(kind);
        showBoxes();
        // Combined has no box to focus, so focus stays where it was.
        if (QLineEdit* e = box(kind)) {
            e->setFocus();
            e->selectAll();
        }
        return;
    }
}

void TXSDJZ::boxChanged(PaymentKind kind)
{
    if (showing_)
        return;
    // The typed text reaches checkout_ before the change in Edit5 is recomputed from it.
    checkout_.setText(kind, box(kind)->text());
    Edit5->setText(checkout_.changeText());
    const QString text = box(kind)->text();
    // An empty box or "0.00" sends nothing to the display.
    if (text.isEmpty() || text == QLatin1String("0.00"))
        return;
    // Only cash and stored-value edits reach the display, as kind 3 (payment).
    if (kind == PaymentKind::Cash || kind == PaymentKind::StoredValue)
        ShowGX(3, sales::paymentAmount(Edit1->text()));
}

bool TXSDJZ::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Keypad "/" in any payment box confirms; the key is consumed, so "/" is never entered
        // into the box.
        if (k->key() == Qt::Key_Slash && (k->modifiers() & Qt::KeypadModifier)) {
            guarded(this, [this] { BitBtn1Click(); });
            return true;
        }
    }
    // When an enabled box loses focus, checkout_ formats its amount and the result is written back
    // without passing through boxChanged.
    if (e->type() == QEvent::FocusOut) {
        for (int i = 0; i < sales::PaymentBoxCount; ++i) {
            const PaymentKind kind = PaymentKind(i);
            if (watched != box(kind) || !box(kind)->isEnabled())
                continue;
            guarded(this, [this, kind] {
                checkout_.formatBox(kind);
                showing_ = true;
                box(kind)->setText(checkout_.text(kind));
                showing_ = false;
                // Leaving the cash box shows the change as display kind 4.
                if (kind == PaymentKind::Cash)
                    ShowGX(4, checkout_.change());
            });
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TXSDJZ::ShowGX(int kind, const Decimal& amount)
{
    const LoginState& login = app().login();
    const int port = displayPortNumber();
    // With no configured model or no port ending in a digit, the display is left alone.
    if (port == 0)
        return;
    const QByteArray frame = customerDisplayFrame(login.DisplayModel, kind, amount.toDouble());
    devices::SerialPorts& serial = devices::counterDevices().displaySerial();
    // The DIY model writes on the port opened in the constructor; send does nothing if that open
    // failed.
    if (login.DisplayModel == DiyModel) {
        serial.send(frame);
    } else if (login.DisplayModel == LanposModel) {
        // The LANPOS model reopens the port at 9600 baud for each amount, and displayOpen_ records
        // the result so that done closes it; any other model sends nothing.
        displayOpen_ = serial.init(port, 9600);
        if (displayOpen_)
            serial.send(frame);
    }
}

bool TXSDJZ::BitBtn1Click()
{
    // F5, keypad "/" and the button all lead here, so after one successful confirmation any
    // further one does nothing.
    if (confirmed_)
        return false;
    // confirm returns either a refusal text or the payments.
    const auto result = checkout_.confirm(target_ ? target_->memberBalance() : Decimal());
    if (const QString* refusal = std::get_if<QString>(&result)) {
        ui().message(*refusal, QStringLiteral("提示"), MsgIcon::Information, this);
        // The chosen kind's amount is the one to type again.
        if (const auto kind = checkout_.selected()) {
            // Focus goes back only to a box that the chosen kind has and that is enabled.
            if (QLineEdit* e = box(*kind); e && e->isEnabled())
                focusToTypeOver(e);
        }
        return false;
    }
    const sales::Payments payments = std::get<sales::Payments>(result);
    confirmed_ = true;
    // Closed first: the approval that follows may print or start the next sale.
    accept();
    // confirmPayments runs after accept(), so done has already stopped the timers and reset the
    // display port.
    if (target_)
        target_->confirmPayments(payments);
    return true;
}

void TXSDJZ::done(int result)
{
    // done runs for accept and reject alike, so F4, the exit button and confirmation all stop the
    // pending timers and close the display port here; clearing displayOpen_ stops the destructor
    // from closing it a second time.
    Timer1->stop();
    Timer2->stop();
    if (displayOpen_) {
        devices::counterDevices().displaySerial().reset();
        displayOpen_ = false;
    }
    QDialog::done(result);
}

void TXSDJZ::keyPressEvent(QKeyEvent* e)
{
    // Taken before the switch so that keypad "/" reaching the dialog itself also confirms.
    const bool keypadSlash = e->key() == Qt::Key_Slash && (e->modifiers() & Qt::KeypadModifier);
    switch (e->key()) {
    case Qt::Key_F1: RadioButton1->setChecked(true); return;
    case Qt::Key_F2: RadioButton2->setChecked(true); return;
    case Qt::Key_F3: RadioButton3->setChecked(true); return;
    case Qt::Key_F6: RadioButton6->setChecked(true); return;
    // F7 checks RadioButton4 (scan) and F6 checks RadioButton6 (debt), matching their captions.
    case Qt::Key_F7: RadioButton4->setChecked(true); return;
    case Qt::Key_F8: RadioButton5->setChecked(true); return;
    case Qt::Key_F4: reject(); return;
    case Qt::Key_F5: guarded(this, [this] { BitBtn1Click(); }); return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter moves to the next field; both buttons have autoDefault off, so Enter never presses
        // one.
        focusNextChild();
        return;
    default: break;
    }
    if (keypadSlash) {
        guarded(this, [this] { BitBtn1Click(); });
        return;
    }
    QDialog::keyPressEvent(e);
}

}  // namespace lanxu::documents
