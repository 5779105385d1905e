/*
 * Reads a weight from a serial-port scale into the document line behind a WeighingTarget, through
 * one dialog that is shared and reused. openFor creates the dialog on first use and points it at
 * the calling window and target. "开始称重" toggles the port through ScaleReader, and each frame
 * received while accepting becomes the weight text. Any change to that text toggles the port
 * again. "确定" parses the weight, hands it to takeWeight and hides the dialog. The baud list is
 * read when the port is opened; the parity, data-bit and stop-bit lists stay hidden.
 */
#include "documents/weighing_dialog.h"

#include "base/operator_ui.h"
#include "services/sales/sales_line.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace lanxu::documents {

namespace {

// A function-local QPointer turns null once the dialog is destroyed (for example with its parent),
// so the next openFor builds a new one.
QPointer<TXSDCZ>& shared()
{
    static QPointer<TXSDCZ> dialog;
    return dialog;
}

// The current text is set before the box is made editable, so it selects the matching item. For
// example, "9600" selects that entry of the baud list.
QComboBox* hiddenList(QWidget* parent, const char* name, const QStringList& items, const QString& current)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    box->setCurrentText(current);
    box->setEditable(true);
    box->hide();
    return box;
}

// The switch caption names the action it will perform: "打开串口" while the port is closed.
const QString Closed = QStringLiteral("打开串口");
const QString Open = QStringLiteral("关闭串口");

}  // namespace

TXSDCZ::TXSDCZ(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TXSDCZ"));
    setWindowTitle(QStringLiteral("串口称重"));

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(devices::serialPortNames());
    // The first port found is selected; with no ports the selection is empty.
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Button2 = new QPushButton(QStringLiteral("开始称重"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("确定"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnSwitch = new QPushButton(Closed, this);
    btnSwitch->setObjectName(QStringLiteral("btnSwitch"));
    btnSwitch->hide();
    // "Custom" is not a number, so btnSwitchClick rejects it with the baud warning instead of
    // opening the port.
    ComboBox2 = hiddenList(this, "ComboBox2",
                           {"Custom", "300", "600", "1200", "2400", "4800", "9600", "19200", "38400", "43000", "56000",
                            "57600", "115200"},
                           QStringLiteral("9600"));
    ComboBox3 = hiddenList(this, "ComboBox3", {"None", "Odd", "Even", "Mark", "Space"}, QStringLiteral("None"));
    ComboBox4 = hiddenList(this, "ComboBox4", {"5", "6", "7", "8"}, QStringLiteral("8"));
    ComboBox5 = hiddenList(this, "ComboBox5", {"1", "1.5", "2"}, QStringLiteral("1"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("商品名称："), Edit1);
    form->addRow(QStringLiteral("端  口："), ComboBox1);
    form->addRow(QStringLiteral("重 量："), Edit2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // The visible "开始称重" button and the hidden switch share one toggle.
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(this, [this] { btnSwitchClick(); }); });
    connect(btnSwitch, &QPushButton::clicked, this, [this] { guarded(this, [this] { btnSwitchClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });
    connect(Edit2, &QLineEdit::textChanged, this, [this] { guarded(this, [this] { Edit2Change(); }); });
    connect(&reader_, &devices::ScaleReader::frameReceived, this, &TXSDCZ::Comm1ReceiveData);
}

TXSDCZ::~TXSDCZ() = default;

TXSDCZ* TXSDCZ::existing()
{
    return shared();
}

TXSDCZ* TXSDCZ::openFor(QWidget* window, WeighingTarget* target, const QString& callerTag)
{
    // A null target, or a line without goods, gets the prompt and no dialog.
    const QString goods = target ? target->weighedGoodsName() : QString();
    if (goods.isEmpty()) {
        ui().message(QStringLiteral("请先选择要称重的商品！"), QString(), MsgIcon::None, window);
        return nullptr;
    }
    if (!shared()) {
        // Owned by the main window, never by the document window it outlives.
        QWidget* top = window ? window->window() : nullptr;
        shared() = new TXSDCZ(top == window ? nullptr : top);
    }
    // A later call reuses the dialog as it is, including an open port, and only redirects it to
    // the new caller, window and goods.
    TXSDCZ* d = shared();
    d->CallerTag = callerTag;
    d->window_ = window;
    d->target_ = target;
    d->Edit1->setText(goods);
    d->show();
    d->raise();
    return d;
}

// The weight is cleared on every show, so a reading taken for earlier goods can't be confirmed for
// new ones.
void TXSDCZ::showEvent(QShowEvent* e)
{
    Edit2->clear();
    QDialog::showEvent(e);
}

// Toggles the port: an open port is closed. Otherwise the baud text must parse as an integer. A
// failure to open throws, with the port name and the reader's error, to the connected slots, which
// run it through guarded.
void TXSDCZ::btnSwitchClick()
{
    if (reader_.isOpen()) {
        reader_.close();
        btnSwitch->setText(Closed);
        return;
    }
    bool ok = false;
    const int baud = ComboBox2->currentText().trimmed().toInt(&ok);
    if (!ok) {
        ui().message(QStringLiteral("波特率设定有误\n 请重新输入"), QStringLiteral("警告"), MsgIcon::Warning, this);
        ComboBox2->setFocus();
        return;
    }
    if (!reader_.open(ComboBox1->currentText(), baud))
        throw std::runtime_error(
            QStringLiteral("串口“%1”打开失败：%2").arg(ComboBox1->currentText(), reader_.errorString()).toStdString());
    btnSwitch->setText(Open);
}

// Only while accept_ is set does a frame's text from scaleWeightText replace the weight; setting
// the text fires Edit2Change.
void TXSDCZ::Comm1ReceiveData(const QByteArray& frame)
{
    if (accept_)
        Edit2->setText(devices::scaleWeightText(frame));
}

void TXSDCZ::Edit2Change()
{
    // One reading per "开始称重": the reading switches the port off again.
    if (!Edit1->text().isEmpty())
        btnSwitchClick();
}

// An empty weight prompts the user and hides the dialog. window_ is a QPointer and turns null when
// the document window is destroyed, so a weight for a closed window is refused. The goods name
// goes along so the target can refuse a line whose goods have changed. The dialog hides on every
// path.
void TXSDCZ::Button1Click()
{
    const QString text = Edit2->text().trimmed();
    if (text.isEmpty()) {
        ui().message(QStringLiteral("请按开始称重进行称重！"), QString(), MsgIcon::None, this);
        hide();
        return;
    }
    const Decimal weight = sales::parseNumber(text);
    if (!window_ || !target_) {
        ui().message(QStringLiteral("称重的单据窗口已关闭，重量没有写入！"), QStringLiteral("提示"), MsgIcon::Warning, this);
        hide();
        return;
    }
    const QString refused = target_->takeWeight(Edit1->text(), weight);
    if (!refused.isEmpty())
        ui().message(refused, QStringLiteral("提示"), MsgIcon::Warning, this);
    hide();
}

}  // namespace lanxu::documents
