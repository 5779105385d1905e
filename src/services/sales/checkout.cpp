/*
 * Keeps the texts of the five payment boxes, parses them as exact decimals and derives the change
 * from the amount due. select and setText recompute the change, while formatBox only rewrites a
 * text. confirm reads every box again itself and checks the total before it builds the Payments.
 */
#include "services/sales/checkout.h"

#include "services/number_format.h"

#include <stdexcept>

namespace lanxu::sales {

namespace {
const QString Zero = QStringLiteral("0.00");
}

Decimal paymentAmount(const QString& text)
{
    if (text.trimmed().isEmpty())
        return {};
    if (const auto d = Decimal::parse(text))
        return *d;
    throw std::invalid_argument(QStringLiteral("“%1”不是有效的金额").arg(text).toStdString());
}

Checkout::Checkout(const Decimal& due) : due_(due)
{
    // Every box starts at "0.00" with no kind selected.
    texts_.fill(Zero);
}

void Checkout::select(PaymentKind kind)
{
    selected_ = kind;
    // Combined keeps whatever the boxes hold.
    if (kind != PaymentKind::Combined) {
        for (int i = 0; i < PaymentBoxCount; ++i)
            texts_[i] = i == index(kind) ? AmountText(due_) : Zero;
    }
    recompute();
}

QString Checkout::changeText() const
{
    return AmountText(change_);
}

bool Checkout::isEnabled(PaymentKind box) const
{
    return selected_ && *selected_ != PaymentKind::Combined && *selected_ == box;
}

void Checkout::setText(PaymentKind box, const QString& text)
{
    texts_[index(box)] = text;
    // Empty and "0.00" skip the recompute; confirm does not depend on change_.
    if (!text.isEmpty() && text != Zero)
        recompute();
}

void Checkout::formatBox(PaymentKind box)
{
    texts_[index(box)] = AmountText(amount(box));
}

Decimal Checkout::amount(PaymentKind box) const
{
    return paymentAmount(texts_[index(box)]);
}

void Checkout::recompute()
{
    Decimal paid;
    for (int i = 0; i < PaymentBoxCount; ++i)
        paid += amount(PaymentKind(i));
    change_ = paid - due_;
}

std::variant<Payments, QString> Checkout::confirm(const Decimal& memberBalance) const
{
    Payments p;
    p.SS = amount(PaymentKind::Cash);
    p.SS_CZ = amount(PaymentKind::StoredValue);
    p.SS_SK = amount(PaymentKind::Mobile);
    p.SS_DJQ = amount(PaymentKind::Scan);
    p.QK = amount(PaymentKind::Debt);
    // The change follows the boxes as they are now, so a box cleared by hand counts as 0.
    p.ZL = p.paid() - due_;
    if (p.ZL.isNegative())
        return shortPaymentText();
    // The balance is checked only once the payments cover the amount due.
    if (p.SS_CZ > memberBalance)
        return balanceTooLowText();
    // For example, 95 due and 100 cash give ZL 5 and SK 95.
    p.SK = p.SS - p.ZL;
    return p;
}

}  // namespace lanxu::sales
