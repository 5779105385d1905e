/*
 * Checks the amount-to-capitals conversion and the fixed-decimal number formatter against worked
 * tables. Each row goes through the function and is compared with the expected text, and the input
 * is streamed on failure so the failing row can be found. The capitals rows also fix rounding to
 * the cent, the negative sign and the largest amount the place units can spell.
 */
#include "services/amount_capitals.h"
#include "services/number_format.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace lanxu;

namespace {

// Builds a Decimal from a UTF-16 literal, so table rows hold exact amounts as text rather than as
// doubles.
Decimal dec(const char16_t* text)
{
    return Decimal::fromString(QStringView(text));
}

TEST(AmountToCapitals, WorkedAmounts)
{
    // Whole ten-thousands close with 整 straight after 万 (10000, 100000, 30000000), while a bare
    // hundred-million keeps 元 (100000000, 1000000000000). A run of zeros inside the number gives a
    // single 零 (101, 20500, 60200.07).
    const struct {
        const char16_t* amount;
        const char16_t* capitals;
    } cases[] = {
        {u"0", u"零元整"},
        {u"1", u"壹元整"},
        {u"10", u"壹拾元整"},
        {u"101", u"壹佰零壹元整"},
        {u"1010", u"壹仟零壹拾元整"},
        {u"10000", u"壹万整"},
        {u"10001", u"壹万零壹元整"},
        {u"20500", u"贰万零伍佰元整"},
        {u"100010", u"壹拾万零壹拾元整"},
        {u"30000000", u"叁仟万整"},
        {u"100000000", u"壹亿元整"},
        {u"100000001", u"壹亿零壹元整"},
        {u"0.05", u"零伍分"},
        {u"0.5", u"伍角"},
        {u"0.56", u"伍角陆分"},
        {u"1.05", u"壹元零伍分"},
        {u"100.5", u"壹佰元伍角"},
        {u"1005.05", u"壹仟零伍元零伍分"},
        {u"12345.67", u"壹万贰仟叁佰肆拾伍元陆角柒分"},
        {u"60200.07", u"陆万零贰佰元零柒分"},
        {u"-3.2", u"负叁元贰角"},
        // Beyond the worked table.
        {u"100000", u"壹拾万整"},
        {u"1000000000000", u"壹万亿元整"},
        {u"2147483648", u"贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾捌元整"},
        {u"9999999999999.99", u"玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        // Cents round half to even on the whole amount; a carry reaches the integer part.
        {u"1.005", u"壹元整"},
        {u"1.015", u"壹元零贰分"},
        {u"0.125", u"壹角贰分"},
        {u"0.995", u"壹元整"},
        {u"9.995", u"壹拾元整"},
        {u"0.001", u"零元整"},
        {u"-0.001", u"零元整"},
        {u"-10000", u"负壹万整"},
    };
    // The rounding rows trace as follows: 1.005 becomes 1.00 and 1.015 becomes 1.02 (half to even
    // on the cent), 9.995 carries to 10 yuan, and -0.001 rounds to zero and loses its sign.
    for (const auto& c : cases) {
        const QString amount = QString::fromUtf16(c.amount);
        EXPECT_EQ(AmountToCapitals(dec(c.amount)), QString::fromUtf16(c.capitals)) << amount.toStdString();
    }
}

TEST(AmountToCapitals, AmountsBeyondThePlaceUnitsAreRejected)
{
    // The largest accepted amount is 9999999999999.99. One more whole unit, its negative, or
    // 9999999999999.995 (which rounds up to 10000000000000.00) exceeds the place units and throws
    // std::invalid_argument.
    EXPECT_THROW(AmountToCapitals(dec(u"10000000000000")), std::invalid_argument);
    EXPECT_THROW(AmountToCapitals(dec(u"-10000000000000")), std::invalid_argument);
    EXPECT_THROW(AmountToCapitals(dec(u"9999999999999.995")), std::invalid_argument);
}

TEST(FormatNumber, FixedDecimalsWithoutLeadingBlanks)
{
    // With always false an exact zero prints as empty text. A value that only rounds to zero still
    // prints ("0.00" for 0.001), and a negative one drops its sign.
    const struct {
        int width;
        int decimals;
        bool always;
        double x;
        const char* expected;
    } cases[] = {
        {12, 2, false, 0.0, ""},
        {12, 2, true, 0.0, "0.00"},
        {12, 2, false, 3.456, "3.46"},
        {12, 2, false, 2.675, "2.68"},  // half away from zero on the shortest text, not on binary
        {12, 2, false, -2.675, "-2.68"},
        {12, 2, false, 1.005, "1.01"},
        {12, 0, false, 2.5, "3"},
        {12, 3, false, 12.0, "12.000"},
        {12, 2, false, 0.001, "0.00"},   // not 0, so shown
        {12, 2, false, -0.001, "0.00"},  // no "-0.00"
        {4, 2, false, 123456.789, "123456.79"},  // wider than the width: never cut
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatNumber(c.width, c.decimals, c.always, c.x), QString::fromLatin1(c.expected))
            << c.x << " " << c.decimals;
    }
    // In the Decimal overload 1234567.895 rounds to .90, an exact zero with always false is empty,
    // and -0.004 with always true shows "0.00" with no sign.
    EXPECT_EQ(FormatNumber(12, 2, false, dec(u"1234567.895")), QStringLiteral("1234567.90"));
    EXPECT_EQ(FormatNumber(12, 2, false, dec(u"0.000")), QString());
    EXPECT_EQ(FormatNumber(12, 2, true, dec(u"-0.004")), QStringLiteral("0.00"));
}

}  // namespace
