#pragma once
// "串口称重" TXSDCZ: reads one weight from a scale on a serial port into the quantity of the
// current line of the sales document ("XSD") or the sales return ("XTD"). One instance for the
// program, hidden and reused; it outlives the document window that opened it.

#include "base/decimal.h"
#include "devices/scale_reader.h"

#include <QDialog>
#include <QPointer>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::documents {

// The document line a weighing writes into (implemented by the document windows).
class WeighingTarget {
public:
    virtual ~WeighingTarget() = default;
    // The goods name of the current line; empty when the line has no goods.
    virtual QString weighedGoodsName() const = 0;
    // Writes the weight into the current line's quantity. An empty result when it was written,
    // else the reason it was not (an approved document, another goods on the line).
    virtual QString takeWeight(const QString& goodsName, const Decimal& weight) = 0;
};

class TXSDCZ : public QDialog {
    Q_OBJECT
public:
    explicit TXSDCZ(QWidget* owner);
    ~TXSDCZ() override;

    // "串口称重" of a document window: "请先选择要称重的商品！" without goods on the current line;
    // else the shared dialog (created on first use) takes the caller tag and goods name and is
    // shown without blocking. 'window' is the document window that implements 'target'.
    static TXSDCZ* openFor(QWidget* window, WeighingTarget* target, const QString& callerTag);
    static TXSDCZ* existing();

    // "开始称重" / the hidden port switch.
    void btnSwitchClick();
    // "确定".
    void Button1Click();
    // A block received from the scale.
    void Comm1ReceiveData(const QByteArray& frame);

    bool portOpen() const { return reader_.isOpen(); }

    QString CallerTag;
    QLineEdit* Edit1 = nullptr;      // goods name
    QComboBox* ComboBox1 = nullptr;  // port
    QLineEdit* Edit2 = nullptr;      // weight
    QPushButton* Button2 = nullptr;  // "开始称重"
    QPushButton* Button1 = nullptr;  // "确定"
    QPushButton* btnSwitch = nullptr;
    QComboBox* ComboBox2 = nullptr;  // baud
    QComboBox* ComboBox3 = nullptr;  // parity
    QComboBox* ComboBox4 = nullptr;  // data bits
    QComboBox* ComboBox5 = nullptr;  // stop bits

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Edit2Change();

    devices::ScaleReader reader_;
    QPointer<QWidget> window_;
    WeighingTarget* target_ = nullptr;
    bool accept_ = true;
};

}  // namespace lanxu::documents
