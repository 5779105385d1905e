#pragma once
// The amounts of the checkout dialog: the amount due split over cash, stored value, WeChat or
// Alipay, scanned code and debt; the change; the cash kept. Exact decimals throughout.

#include "base/decimal.h"

#include <QString>
#include <array>
#include <optional>
#include <variant>

namespace lanxu::sales {

// The payment kinds in the order of their boxes; Combined has no box of its own.
enum class PaymentKind { Cash = 0, StoredValue, Mobile, Scan, Debt, Combined };
inline constexpr int PaymentBoxCount = 5;

// What confirming writes into the sales header.
struct Payments {
    Decimal SS;      // cash
    Decimal SS_CZ;   // stored value
    Decimal SS_SK;   // WeChat / Alipay
    Decimal SS_DJQ;  // scanned code
    Decimal QK;      // debt
    Decimal ZL;      // change
    Decimal SK;      // cash kept = cash - change

    Decimal paid() const { return SS + SS_CZ + SS_SK + SS_DJQ + QK; }
};

class Checkout {
public:
    explicit Checkout(const Decimal& due);

    const Decimal& due() const { return due_; }

    // Choosing a kind: its box takes the whole amount due (the total itself, every place of it)
    // and the other boxes "0.00"; every box
    // but the chosen one is disabled. Combined disables all five and keeps their amounts.
    void select(PaymentKind kind);
    std::optional<PaymentKind> selected() const { return selected_; }
    bool isEnabled(PaymentKind box) const;

    // The text of a box as the dialog shows it.
    QString text(PaymentKind box) const { return texts_[index(box)]; }
    // A box's text changed. An empty text or "0.00" leaves the change as it was (the Part's
    // rule); any other text recomputes it and throws std::invalid_argument when some box does
    // not hold a number.
    void setText(PaymentKind box, const QString& text);
    // Leaving a box rewrites a number in the format "0.00" (more places when it has them: the
    // total of a sale at three price decimals stays whole).
    void formatBox(PaymentKind box);

    // Change = all payments - amount due, as "0.00" text (more places when it has them).
    QString changeText() const;
    const Decimal& change() const { return change_; }

    // The payments when they may be confirmed, or the refusal the operator sees: the payments
    // short of the amount due, or the stored value above the member's balance.
    std::variant<Payments, QString> confirm(const Decimal& memberBalance) const;

    static QString shortPaymentText() { return QStringLiteral("付款金额不能小于应付金额！"); }
    static QString balanceTooLowText() { return QStringLiteral("当前客户充值金额余额不足已支付！"); }

private:
    static int index(PaymentKind k) { return int(k); }
    Decimal amount(PaymentKind box) const;
    void recompute();

    Decimal due_;
    std::array<QString, PaymentBoxCount> texts_;
    std::optional<PaymentKind> selected_;
    Decimal change_;
};

// A box's text as an amount: empty counts as 0; anything but a number throws
// std::invalid_argument with the text the operator sees.
Decimal paymentAmount(const QString& text);

}  // namespace lanxu::sales
