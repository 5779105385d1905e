#pragma once
// "付款" TXSDJZ: takes the payment of a sale, shows total, payment and change on the customer
// pole display and, when confirmed, hands the payments to the sale, which writes them and
// approves. Modal, so the sale cannot change while its payment is taken.

#include "base/decimal.h"
#include "services/sales/checkout.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTimer;

namespace lanxu::documents {

// The sale a checkout pays (implemented by the sales window).
class CheckoutTarget {
public:
    virtual ~CheckoutTarget() = default;
    // The member's stored-value balance as the sale shows it.
    virtual Decimal memberBalance() const = 0;
    // Writes the payments into the sale and approves it.
    virtual void confirmPayments(const sales::Payments& payments) = 0;
};

class TXSDJZ : public QDialog {
    Q_OBJECT
public:
    TXSDJZ(QWidget* owner, const Decimal& due, CheckoutTarget* target);
    ~TXSDJZ() override;

    QString CallerTag;

    // Applies the checked payment kind.
    void SelectFKFS();
    // "确　定": refuses a short payment or stored value above the balance, else confirms.
    bool BitBtn1Click();
    // The pole display: kind 2 total, 3 payment, 4 change, on the configured display port.
    void ShowGX(int kind, const Decimal& amount);

    const sales::Checkout& checkout() const { return checkout_; }

    QLabel* Label6 = nullptr;
    QLineEdit* Edit1 = nullptr;  // cash
    QLineEdit* Edit2 = nullptr;  // stored value
    QLineEdit* Edit3 = nullptr;  // WeChat / Alipay
    QLineEdit* Edit4 = nullptr;  // scanned code
    QLineEdit* edit6 = nullptr;  // debt
    QLineEdit* Edit5 = nullptr;  // change
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QRadioButton* RadioButton6 = nullptr;
    QRadioButton* RadioButton5 = nullptr;  // hidden "联合结账F8"
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int result) override;

private:
    QLineEdit* box(sales::PaymentKind kind) const;
    void boxChanged(sales::PaymentKind kind);
    void showBoxes();

    sales::Checkout checkout_;
    CheckoutTarget* target_;
    bool showing_ = false;
    bool displayOpen_ = false;
    bool confirmed_ = false;
};

}  // namespace lanxu::documents
