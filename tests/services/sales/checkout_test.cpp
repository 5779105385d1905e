/*
 * Exercises Checkout, which holds an amount due and a text box for each payment kind. select puts
 * the whole amount due on the chosen kind and enables only that box, while the combined kind
 * disables every box and keeps what was typed. setText updates a box and, while the text parses,
 * the change shown, and formatBox rewrites a box to two decimals as when it is left. confirm takes
 * the customer's stored-value balance and returns either Payments or a refusal text.
 */
#include "services/sales/checkout.h"

#include <gtest/gtest.h>

namespace lanxu::sales {
namespace {

Decimal D(const char* text)
{
    // Parses Latin-1 text such as 99.99 into a Decimal, so expected amounts are written as decimal
    // strings.
    return Decimal::fromString(QString::fromLatin1(text));
}

TEST(Checkout, ChoosingAKindPutsTheWholeAmountOnIt)
{
    Checkout c(D("100"));
    c.select(PaymentKind::Cash);
    EXPECT_EQ(c.text(PaymentKind::Cash), QStringLiteral("100.00"));
    EXPECT_EQ(c.changeText(), QStringLiteral("0.00"));
    EXPECT_TRUE(c.isEnabled(PaymentKind::Cash));
    EXPECT_FALSE(c.isEnabled(PaymentKind::Debt));

    c.setText(PaymentKind::Cash, QStringLiteral("150"));
    c.select(PaymentKind::Debt);
    // Choosing another kind clears the 150 typed as cash and moves the full 100 onto the debt box.
    EXPECT_EQ(c.text(PaymentKind::Cash), QStringLiteral("0.00"));
    EXPECT_EQ(c.text(PaymentKind::Debt), QStringLiteral("100.00"));
    EXPECT_EQ(c.changeText(), QStringLiteral("0.00"));

    // The combined kind disables every box and keeps the amounts.
    c.setText(PaymentKind::Debt, QStringLiteral("40"));
    c.setText(PaymentKind::Cash, QStringLiteral("60"));
    c.select(PaymentKind::Combined);
    for (int i = 0; i < PaymentBoxCount; ++i)
        EXPECT_FALSE(c.isEnabled(PaymentKind(i)));
    EXPECT_EQ(c.text(PaymentKind::Cash), QStringLiteral("60"));
    EXPECT_EQ(c.text(PaymentKind::Debt), QStringLiteral("40"));
    // The typed 60 and 40 cover the due 100 exactly.
    const auto p = c.confirm(D("0"));
    ASSERT_TRUE(std::holds_alternative<Payments>(p));
    EXPECT_EQ(std::get<Payments>(p).SS, D("60"));
    EXPECT_EQ(std::get<Payments>(p).QK, D("40"));
}

TEST(Checkout, ConfirmingSplitsPaymentsChangeAndCashKept)
{
    // Each case fills one box, may add a mobile amount, leaves the box and confirms; the four
    // amount fields hold the expected Payments and are empty for refused cases.
    const struct {
        const char* what;
        const char* due;
        PaymentKind kind;
        const char* typed;  // into the chosen kind's box; nullptr keeps the amount due
        const char* extraMobile;
        const char* balance;
        const char* ss;
        const char* sk;
        const char* zl;
        const char* qk;
        const char* refusal;  // nullptr when accepted
    } cases[] = {
        {"cash as due", "100", PaymentKind::Cash, nullptr, nullptr, "0", "100", "100", "0", "0", nullptr},
        {"cash with change", "100", PaymentKind::Cash, "150", nullptr, "0", "150", "100", "50", "0", nullptr},
        {"all owing", "100", PaymentKind::Debt, nullptr, nullptr, "0", "0", "0", "0", "100", nullptr},
        {"mobile above due", "100", PaymentKind::Mobile, "120", nullptr, "0", "0", "-20", "20", "0", nullptr},
        {"short", "100", PaymentKind::Cash, "99.99", nullptr, "0", "", "", "", "", "付款金额不能小于应付金额！"},
        {"stored value above balance", "100", PaymentKind::StoredValue, nullptr, nullptr, "80", "", "", "", "",
         "当前客户充值金额余额不足已支付！"},
        {"stored value within balance", "100", PaymentKind::StoredValue, nullptr, nullptr, "100", "0", "0", "0",
         "0", nullptr},
        {"exact decimals", "0.80", PaymentKind::Cash, "0.70", "0.10", "0", "0.70", "0.70", "0", "0", nullptr},
        {"three price decimals", "10.125", PaymentKind::Cash, nullptr, nullptr, "0", "10.125", "10.125", "0", "0",
         nullptr},
        {"three price decimals owing", "3.164", PaymentKind::Debt, nullptr, nullptr, "0", "0", "0", "0", "3.164",
         nullptr},
    };
    // SS is the cash, ZL what was paid beyond the due, SK is SS less ZL, and QK the amount owed:
    // cash 150 on 100 gives SS 150, ZL 50 and SK 100, and mobile 120 gives SS 0, ZL 20 and SK -20.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Checkout co(D(c.due));
        co.select(c.kind);
        if (c.typed)
            co.setText(c.kind, QString::fromLatin1(c.typed));
        co.formatBox(c.kind);  // the box is left
        // The mobile amount is typed after the chosen box is formatted; in the exact decimals case
        // 0.70 cash and 0.10 mobile meet the due 0.80 with no change.
        if (c.extraMobile)
            co.setText(PaymentKind::Mobile, QString::fromLatin1(c.extraMobile));
        const auto result = co.confirm(D(c.balance));
        if (c.refusal) {
            ASSERT_TRUE(std::holds_alternative<QString>(result));
            EXPECT_EQ(std::get<QString>(result), QString::fromUtf8(c.refusal));
            continue;
        }
        // The streamed text is evaluated only when the assertion fails, which is when the variant
        // holds a QString.
        ASSERT_TRUE(std::holds_alternative<Payments>(result)) << std::get<QString>(result).toStdString();
        const Payments& p = std::get<Payments>(result);
        EXPECT_EQ(p.SS, D(c.ss));
        EXPECT_EQ(p.SK, D(c.sk));
        EXPECT_EQ(p.ZL, D(c.zl));
        EXPECT_EQ(p.QK, D(c.qk));
        // change() must agree with the ZL that confirm computed.
        EXPECT_EQ(co.change(), p.ZL);
    }
}

TEST(Checkout, ChangeFollowsTypedAmountsAndRefusesText)
{
    Checkout c(D("10"));
    c.select(PaymentKind::Cash);
    c.setText(PaymentKind::Cash, QStringLiteral("12.5"));
    EXPECT_EQ(c.changeText(), QStringLiteral("2.50"));
    // An emptied box does not recompute the change shown, but confirming counts it as 0.
    c.setText(PaymentKind::Cash, QString());
    EXPECT_EQ(c.changeText(), QStringLiteral("2.50"));
    const auto r = c.confirm(D("0"));
    ASSERT_TRUE(std::holds_alternative<QString>(r));
    // The empty box counts as 0 against the due 10, so confirm refuses with the short payment
    // text.
    EXPECT_EQ(std::get<QString>(r), Checkout::shortPaymentText());

    c.setText(PaymentKind::Cash, QStringLiteral("8"));
    c.formatBox(PaymentKind::Cash);
    EXPECT_EQ(c.text(PaymentKind::Cash), QStringLiteral("8.00"));
    // Change can be negative before confirming: 8 - 10 shows -2.00.
    EXPECT_EQ(c.changeText(), QStringLiteral("-2.00"));
    // Text that is not a number throws instead of being stored.
    EXPECT_THROW(c.setText(PaymentKind::Cash, QStringLiteral("8x")), std::invalid_argument);
}

}  // namespace
}  // namespace lanxu::sales
