/*
 * Tests Decimal, a fixed-point number held as a mantissa and a scale of at most 18 decimals. It
 * covers parsing, rounding by four modes, exact arithmetic, division to a chosen scale, conversion
 * from doubles and QVariant values, and formatting. Leaving the 38-digit range raises
 * overflow_error, bad text or an out-of-range scale raises invalid_argument, and division by zero
 * raises domain_error. Two tests check against independent readings: fromDouble against the
 * shortest round-trip text from std::to_chars, and parse at a scale against fromVariant.
 */
#include "base/decimal.h"
#include "support/test_env.h"

#include <QDate>
#include <QDebug>
#include <QVariant>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace lanxu {
namespace {

// Uses fromString, which throws invalid_argument on text that parse rejects, so a mistyped case
// fails loudly instead of reading as zero.
Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// Names the mode for the trace message. The fallback only serves values outside the four
// enumerators.
const char* modeName(Rounding m)
{
    switch (m) {
    case Rounding::HalfAwayFromZero:
        return "HalfAwayFromZero";
    case Rounding::AddHalfThenCut:
        return "AddHalfThenCut";
    case Rounding::HalfEven:
        return "HalfEven";
    case Rounding::TowardZero:
        return "TowardZero";
    }
    return "?";
}

struct RoundCase {
    const char* value;
    int places;
    Rounding mode;
    // Compared against a TowardZero rendering, so the text shows the stored digits without further
    // rounding.
    const char* expected;  // toString(places) of the result
};

TEST(Decimal, RoundsByEachRuleForBothSigns)
{
    // AddHalfThenCut adds half a unit of the last kept place, then truncates toward zero, for
    // negatives too. So -1.234 + 0.005 = -1.229, which cuts to -1.22, and -0.006 + 0.005 = -0.001,
    // which cuts to 0.00. HalfEven sends an exact half to the even digit: 10.125 gives 10.12,
    // while 10.1251 lies above the half and gives 10.13.
    const RoundCase cases[] = {
        // money
        {"1.005", 2, Rounding::HalfAwayFromZero, "1.01"},
        {"-1.235", 2, Rounding::HalfAwayFromZero, "-1.24"},
        {"1.2349", 2, Rounding::HalfAwayFromZero, "1.23"},
        {"-1.2349", 2, Rounding::HalfAwayFromZero, "-1.23"},
        {"99.995", 2, Rounding::HalfAwayFromZero, "100.00"},
        {"-0.004", 2, Rounding::HalfAwayFromZero, "0.00"},
        {"2.5", 0, Rounding::HalfAwayFromZero, "3"},
        {"-2.5", 0, Rounding::HalfAwayFromZero, "-3"},
        // discounted price, average cost: + half a unit, then cut toward zero
        {"1.235", 2, Rounding::AddHalfThenCut, "1.24"},
        {"1.2349", 2, Rounding::AddHalfThenCut, "1.23"},
        {"-1.235", 2, Rounding::AddHalfThenCut, "-1.23"},
        {"-1.237", 2, Rounding::AddHalfThenCut, "-1.23"},
        {"-1.234", 2, Rounding::AddHalfThenCut, "-1.22"},
        {"-0.004", 2, Rounding::AddHalfThenCut, "0.00"},
        {"-0.006", 2, Rounding::AddHalfThenCut, "0.00"},
        {"-1.230", 2, Rounding::AddHalfThenCut, "-1.23"},  // nothing beyond: unchanged
        {"3.1635", 2, Rounding::AddHalfThenCut, "3.16"},
        // margins
        {"10.125", 2, Rounding::HalfEven, "10.12"},
        {"10.135", 2, Rounding::HalfEven, "10.14"},
        {"10.1251", 2, Rounding::HalfEven, "10.13"},
        {"-10.125", 2, Rounding::HalfEven, "-10.12"},
        {"-10.135", 2, Rounding::HalfEven, "-10.14"},
        {"2.5", 0, Rounding::HalfEven, "2"},
        {"3.5", 0, Rounding::HalfEven, "4"},
        // points
        {"12.9", 0, Rounding::TowardZero, "12"},
        {"-12.9", 0, Rounding::TowardZero, "-12"},
        {"-0.9", 0, Rounding::TowardZero, "0"},
        // more places than the value has: only the scale grows
        {"1.5", 3, Rounding::AddHalfThenCut, "1.500"},
        {"-7", 2, Rounding::AddHalfThenCut, "-7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " to " + std::to_string(c.places) + " by "
                     + modeName(c.mode));
        // Four checks per case: the result's scale equals places, its digits, equality by value
        // with the expected text, and toString rounding by the same mode on its own.
        const Decimal r = D(c.value).rounded(c.places, c.mode);
        EXPECT_EQ(r.scale(), c.places);
        EXPECT_EQ(r.toString(c.places, Rounding::TowardZero).toStdString(), c.expected);
        EXPECT_EQ(r, D(c.expected));
        EXPECT_EQ(D(c.value).toString(c.places, c.mode).toStdString(), c.expected);
    }
}

TEST(Decimal, WorkedValues)
{
    // 3 x 0.335 = 1.005 exactly, money-rounded 1.01 (a double product would give 1.00).
    const Decimal threeTimes = Decimal(3) * D("0.335");
    EXPECT_EQ(threeTimes.toString(), "1.005");
    EXPECT_EQ(threeTimes.rounded(2).toString(2), "1.01");

    // price x quantity, then line amount
    EXPECT_EQ((D("3.33") * D("0.95")).toString(), "3.1635");
    EXPECT_EQ((D("12.345") * D("-2.5")).rounded(2).toString(2), "-30.86");  // -30.8625
    EXPECT_EQ((D("0.231") * D("8.5")).rounded(1).toString(1), "2.0");       // 1.9635
    // sums stay exact where doubles drift
    EXPECT_EQ((D("0.1") + D("0.2")).toString(), "0.3");
    EXPECT_EQ((D("100.50") - D("0.5")).toString(2), "100.00");
    EXPECT_EQ((D("1.25") - D("3")).toString(), "-1.75");

    // average cost = stock value / quantity, add half then cut to 2
    EXPECT_EQ(D("100").divided(D("3"), 2, Rounding::AddHalfThenCut).toString(2), "33.33");
    EXPECT_EQ(D("200").divided(D("3"), 2, Rounding::AddHalfThenCut).toString(2), "66.67");
    EXPECT_EQ(D("10.01").divided(D("2"), 2, Rounding::AddHalfThenCut).toString(2), "5.01");
    EXPECT_EQ(D("-10.01").divided(D("2"), 2, Rounding::AddHalfThenCut).toString(2), "-5.00");
    // -7/2 = -3.5; adding 0.5 gives -3.0, which cuts to -3, not -4.
    EXPECT_EQ(D("-7").divided(D("2"), 0, Rounding::AddHalfThenCut).toString(), "-3");
    EXPECT_EQ(D("-6").divided(D("2"), 2, Rounding::AddHalfThenCut).toString(2), "-3.00");
    // 1/8 = 0.125 sits exactly on a half. HalfEven gives 0.12, while the default mode gives -0.13
    // for the negative, so the default rounds half away from zero.
    EXPECT_EQ(D("1").divided(D("8"), 2, Rounding::HalfEven).toString(2), "0.12");
    EXPECT_EQ(D("1").divided(D("-8"), 2).toString(2), "-0.13");
    EXPECT_EQ(D("0.001").divided(D("0.0003"), 4).toString(), "3.3333");
    EXPECT_EQ(D("123.456").divided(D("0.001"), 0).toString(), "123456");
    // Both a default-constructed Decimal and a zero written with decimals count as division by
    // zero.
    EXPECT_THROW(D("1").divided(Decimal(), 2), std::domain_error);
    EXPECT_THROW(D("1").divided(D("0.000"), 2, Rounding::AddHalfThenCut), std::domain_error);

    // comparison by value
    EXPECT_EQ(D("1.50"), D("1.5"));
    EXPECT_EQ(D("1.50").scale(), 2);
    EXPECT_EQ(D("1.50").normalized().scale(), 1);
    EXPECT_LT(D("-1.5"), D("-1.49"));
    EXPECT_LT(D("0.999999999999999999"), Decimal(1));
    EXPECT_GT(D("2"), D("1.999"));
    // Negative zero compares equal to the default value, which is zero.
    EXPECT_EQ(D("-0.00"), Decimal());

    // texts
    EXPECT_EQ(D("3.456").toString(2), "3.46");
    EXPECT_EQ(D("-0.335").toString(), "-0.335");
    EXPECT_EQ(D("12.000").toString(), "12");
    // Rounding -0.5 to whole units goes away from zero to -1. toLongLong below truncates toward
    // zero instead: -12.9 gives -12.
    EXPECT_EQ(D("-0.5").toString(0), "-1");
    EXPECT_EQ(Decimal().toString(2), "0.00");
    EXPECT_EQ(D("-12.9").toLongLong(), -12);
    EXPECT_DOUBLE_EQ(D("-0.335").toDouble(), -0.335);
}

TEST(Decimal, LargeValuesAndOverflow)
{
    const Decimal big = D("123456789012345678.123456");  // 18 digits of whole part
    EXPECT_EQ(big.toString(), "123456789012345678.123456");
    EXPECT_EQ((big + big).toString(), "246913578024691356.246912");
    EXPECT_EQ((big * Decimal(-1000)).toString(), "-123456789012345678123.456");
    EXPECT_EQ((big * D("2.5")).rounded(2).toString(2), "308641972530864195.31");  // ...30864
    EXPECT_EQ(big.divided(Decimal(2), 2).toString(2), "61728394506172839.06");
    EXPECT_EQ(big.toLongLong(), 123456789012345678LL);
    EXPECT_EQ(big.rounded(0, Rounding::HalfEven).toString(), "123456789012345678");
    // Rounding the .995 carries through all 18 nines into a 19th digit. toString without places
    // drops the trailing zeros.
    EXPECT_EQ(D("999999999999999999.995").rounded(2).toString(), "1000000000000000000");
    EXPECT_LT(big, D("123456789012345678.1234561"));

    // 18 integer digits x 18 integer digits needs 36 digits: still exact
    const Decimal p = D("999999999999999999") * D("999999999999999999");
    EXPECT_EQ(p.toString(), "999999999999999998000000000000000001");
    // more than 18 decimals in a product are rounded half away from zero
    EXPECT_EQ((D("0.000000001") * D("0.0000000015")).toString(), "0.000000000000000002");
    EXPECT_EQ((D("-0.000000001") * D("0.0000000015")).toString(), "-0.000000000000000002");
    // a product whose exact value fits is not refused because of its scale
    EXPECT_EQ((D("100000000000000000000000000000000000") * D("1.000000")).toString(),
              "100000000000000000000000000000000000");
    // 0.5 divided by 10^-18 is 5 × 10^17, which fits with no decimals left.
    EXPECT_EQ(D("0.5").divided(D("0.000000000000000001"), 18).toString(), "500000000000000000");
    // dividend and divisor both wider than 64 bits after scaling
    EXPECT_EQ(D("98765432109876543210.987654").divided(D("1234567890123456789.01"), 18).toString(),
              "80.000000729000006634");
    EXPECT_EQ(D("-2533728.873856735709554621").divided(D("-5.36"), 16, Rounding::HalfEven).toString(),
              "472710.6107941671099915");

    // The largest value in range: 38 nines. One more in any direction overflows.
    const Decimal nearMax = D("99999999999999999999999999999999999999");  // 38 digits
    EXPECT_THROW(nearMax + Decimal(1), std::overflow_error);
    EXPECT_THROW(-nearMax - Decimal(1), std::overflow_error);
    EXPECT_THROW(nearMax * Decimal(10), std::overflow_error);
    // The quotient is about 4.1 × 10^23. With 18 decimals that needs 42 digits, beyond the 38
    // allowed.
    EXPECT_THROW(D("123456789012345678901").divided(D("0.0003"), 18), std::overflow_error);
    EXPECT_THROW(D("999999999999999999999999999999999999999"), std::overflow_error);
    // mantissa() gives the raw unscaled integer, so adding 1 reaches 10^38, one past the limit.
    EXPECT_THROW(Decimal::fromUnits(nearMax.mantissa() + 1, 0), std::overflow_error);
    EXPECT_THROW(nearMax.toLongLong(), std::overflow_error);
    // A scale above 18 or a negative number of places is a caller error, not an overflow.
    EXPECT_THROW(Decimal::fromUnits(1, 19), std::invalid_argument);
    EXPECT_THROW(D("1").rounded(-1), std::invalid_argument);
}

TEST(Decimal, ParsesPlainNumbersOnly)
{
    // Plain decimal notation only. Surrounding whitespace, a leading sign, a bare leading or
    // trailing point and leading zeros are accepted. Exponents, commas, hex, inner blanks, a
    // detached sign and full-width digits are rejected.
    struct {
        const char* text;
        const char* value;  // nullptr: rejected
    } const cases[] = {
        {"12", "12"},
        {"-0.335", "-0.335"},
        {"+1.50", "1.5"},
        {" 3.2 ", "3.2"},
        {"\t-7\n", "-7"},
        {".5", "0.5"},
        {"5.", "5"},
        {"007.10", "7.1"},
        {"-0", "0"},
        // decimals beyond 18 are rounded half away from zero
        {"0.1234567890123456785", "0.123456789012345679"},
        {"-0.0000000000000000005", "-0.000000000000000001"},
        {"", nullptr},
        {"   ", nullptr},
        {"-", nullptr},
        {".", nullptr},
        {"1.2.3", nullptr},
        {"abc", nullptr},
        {"1e5", nullptr},
        {"1,5", nullptr},
        {"- 5", nullptr},
        {"5-", nullptr},
        {"12 3", nullptr},
        {"0x10", nullptr},
        {"１２", nullptr},  // full-width digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto d = Decimal::parse(QString::fromUtf8(c.text));
        if (!c.value) {
            EXPECT_FALSE(d.has_value());
            EXPECT_THROW(Decimal::fromString(QString::fromUtf8(c.text)), std::invalid_argument);
            continue;
        }
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->toString().toStdString(), c.value);
    }
    // The scale written in the text is kept, even though toString drops the trailing zero.
    EXPECT_EQ(D("+1.50").scale(), 2);
}

TEST(Decimal, FromDoubleReadsTheShortestText)
{
    // fromDouble reads the shortest text that round-trips the double, then rounds it half away
    // from zero to at most scale decimals. For example, 1.005 is stored just below 1.005, but its
    // shortest text is "1.005", so it gives 1.01. A value like 1e-7 at scale 4 rounds to 0.
    struct {
        double v;
        int scale;
        const char* expected;
    } const cases[] = {
        {0.1 + 0.2, 4, "0.3"},  // 0.30000000000000004
        {1.235, 3, "1.235"},    // stored as 1.2350000000000000977
        {1.005, 2, "1.01"},     // stored as 1.00499999999999989
        {-1.005, 2, "-1.01"},
        {2.675, 2, "2.68"},
        {1234567.1, 4, "1234567.1"},
        {-0.0, 2, "0"},
        {1e20, 4, "100000000000000000000"},
        {1e-7, 4, "0"},
        {0.00005, 4, "0.0001"},
        {123456789012.345678, 6, "123456789012.34567"},  // 17 significant digits
        {1e25, 0, "10000000000000000000000000"},         // not 10000000000000000905969664
        {-2.5e-5, 18, "-0.000025"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        const Decimal d = Decimal::fromDouble(c.v, c.scale);
        EXPECT_EQ(d.toString().toStdString(), c.expected);
        // The scale never exceeds the one asked for. Trailing zeros are dropped, as 0.3 asked at
        // scale 4 shows.
        EXPECT_LE(d.scale(), c.scale);
    }
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN(), 2),
                 std::invalid_argument);
    EXPECT_THROW(Decimal::fromDouble(std::numeric_limits<double>::infinity(), 2),
                 std::overflow_error);
    EXPECT_THROW(Decimal::fromDouble(1e300, 2), std::overflow_error);
}

// Every double, whatever path reads it, gives the value and scale of its shortest round-trip text
// rounded half away from zero to the wanted decimals: amounts as stored, their neighbours one
// unit in the last place away, halves at the last kept place, and values too large or too fine
// for a direct reading.
TEST(Decimal, FromDoubleAgreesWithTheShortestTextForStoredAmounts)
{
    // Builds the reference independently. to_chars in fixed format without a precision writes the
    // shortest text that reads back as v. Keeping one digit past scale and then rounding gives the
    // wanted value. For example, 2.675 at scale 2 keeps "2.675" and rounds to 2.68.
    const auto expected = [](double v, int scale) {
        char text[512];
        const auto res = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
        EXPECT_EQ(res.ec, std::errc());
        // Half away from zero depends on the first dropped digit alone: the rest is cut off.
        QString digits = QString::fromLatin1(text, res.ptr - text);
        if (const qsizetype point = digits.indexOf(u'.'); point >= 0)
            digits.truncate(point + 1 + scale + 1);
        const Decimal d = Decimal::fromString(digits);
        return d.scale() > scale ? d.rounded(scale) : d;
    };
    // A fixed-seed 64-bit linear congruential generator gives the same values on every run.
    // Shifting by 11 keeps the top 53 bits.
    std::uint64_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 11;
    };
    std::vector<double> values;
    // For each scale from 0 to 7: values on the unit grid, shifted by multiples of 997. Each comes
    // with its neighbours one unit in the last place up and down, and the point half a unit above.
    for (int scale = 0; scale <= 7; ++scale) {
        const double unit = std::pow(10.0, -scale);
        for (int i = -2000; i <= 2000; ++i) {
            const double v = double(i) * unit + double(i % 7) * 997.0;
            values.insert(values.end(), {v, std::nextafter(v, 1e300), std::nextafter(v, -1e300), v + unit / 2});
        }
    }
    for (int i = 0; i < 20000; ++i) {
        // Random values with magnitudes from 1e-8 to 1e15, each a multiple of one millionth of the
        // magnitude within ±1.
        const double magnitude = std::pow(10.0, int(random() % 24) - 8);
        values.push_back((double(random() % 2000001) - 1000000.0) / 1000000.0 * magnitude);
    }
    // Hand-picked values near large halves, plus positive and negative zero.
    values.insert(values.end(), {999999999.99995, 1e9 - 0.5, -999999999.9999995, 4503599627370495.5, 0.0, -0.0});
    for (const double v : values) {
        for (const int scale : {0, 1, 2, 4, 6, 10}) {
            const Decimal want = expected(v, scale);
            const Decimal got = Decimal::fromDouble(v, scale);
            // A value rounding to zero from far below the kept places is a plain 0.
            const bool sameScale = got.scale() == want.scale() || (want.isZero() && got.scale() == 0);
            if (got != want || !sameScale) {
                ADD_FAILURE() << "fromDouble(" << QString::number(v, 'g', 17).toStdString() << ", " << scale
                              << ") gave " << got.toString(got.scale(), Rounding::TowardZero).toStdString()
                              << ", the shortest text gives "
                              << want.toString(want.scale(), Rounding::TowardZero).toStdString();
                // Stops at the first mismatch so one fault is reported once rather than for every
                // value.
                return;
            }
        }
    }
}

TEST(Decimal, FromVariantAcceptsWhatTheDriversDeliver)
{
    // Every form of missing value reads as zero: an invalid variant, a typed null, empty or blank
    // text, and an empty byte array.
    EXPECT_EQ(Decimal::fromVariant(QVariant()), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(QMetaType::fromType<double>())), Decimal());  // SQL NULL
    EXPECT_EQ(Decimal::fromVariant(QVariant(QString())), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("  "))), Decimal());
    EXPECT_EQ(Decimal::fromVariant(QVariant(QByteArray())), Decimal());

    EXPECT_EQ(Decimal::fromVariant(QVariant::fromValue(D("-0.335"))).toString(), "-0.335");
    EXPECT_EQ(Decimal::fromVariant(QVariant::fromValue(D("-0.335")), 2).toString(), "-0.34");
    // Integer variants convert exactly, including an unsigned value above the long long range.
    EXPECT_EQ(Decimal::fromVariant(QVariant(42)).toString(), "42");
    EXPECT_EQ(Decimal::fromVariant(QVariant(-9000000000000000000LL)).toString(),
              "-9000000000000000000");
    EXPECT_EQ(Decimal::fromVariant(QVariant(18000000000000000000ULL)).toString(),
              "18000000000000000000");
    // NUMERIC as text (PostgreSQL, high precision) and as double (SQLite, PostgreSQL default)
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("1234.5600")), 4).toString(4), "1234.5600");
    EXPECT_EQ(Decimal::fromVariant(QVariant(QByteArray("-17.25")), 4).toString(), "-17.25");
    // Text with 20 decimals is rounded to the requested scale of 4.
    EXPECT_EQ(Decimal::fromVariant(QVariant(QStringLiteral("3.33333333333333333333")), 4).toString(),
              "3.3333");
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1 + 0.2), 4).toString(), "0.3");
    EXPECT_EQ(Decimal::fromVariant(QVariant(1.005), 2).toString(), "1.01");
    EXPECT_EQ(Decimal::fromVariant(QVariant(0.1)).toString(), "0.1");
    EXPECT_EQ(Decimal::fromVariant(QVariant(1e25)).toString(), "10000000000000000000000000");
    // A float 2.5 at scale 0 rounds half away from zero to 3.
    EXPECT_EQ(Decimal::fromVariant(QVariant(2.5f), 0).toString(), "3");

    // Text with units or an exponent, and non-numeric types such as dates, throw rather than
    // reading as zero.
    EXPECT_THROW(Decimal::fromVariant(QVariant(QStringLiteral("12元"))), std::invalid_argument);
    EXPECT_THROW(Decimal::fromVariant(QVariant(QStringLiteral("1e5"))), std::invalid_argument);
    EXPECT_THROW(Decimal::fromVariant(QVariant(QDate(2023, 1, 1))), std::invalid_argument);
}

// A stored text read at a column's scale gives what fromVariant() gives that text, scale included.
TEST(Decimal, ParseAtAScaleReadsAsFromVariant)
{
    // parse at a scale refuses only the empty text, the exponent and the text with units. For
    // every other text it must match fromVariant at that scale in value and scale, and the scale
    // never exceeds the one asked for.
    for (const char* text : {"1234.5678", "-2.675", "0.005", "7", " 3.10 ", "99999999999999999999.995", "1e5", "12元", ""}) {
        for (const int scale : {0, 2, 4}) {
            SCOPED_TRACE(std::string(text) + " at " + std::to_string(scale));
            const QString t = QString::fromUtf8(text);
            const auto parsed = Decimal::parse(t, scale);
            if (!parsed) {
                EXPECT_TRUE(t.isEmpty() || t == "1e5" || t == QString::fromUtf8("12元"));
                continue;
            }
            const Decimal read = Decimal::fromVariant(QVariant(t), scale);
            EXPECT_EQ(*parsed, read);
            EXPECT_EQ(parsed->scale(), read.scale());
            EXPECT_LE(parsed->scale(), scale);
        }
    }
    // The exact text is rounded half away from zero, so -2.675 becomes -2.68. A double of the same
    // value could fall either side of the half.
    EXPECT_EQ(Decimal::parse(u"-2.675", 2)->toString(), "-2.68");
    // 0.005 rounds up to 0.01, and the result keeps scale 2.
    EXPECT_EQ(Decimal::parse(u"0.005", 2)->scale(), 2);
    EXPECT_THROW(Decimal::parse(u"1.5", -1), std::invalid_argument);
}

TEST(Decimal, FromValueReadsStoredAndTypedNumbersAndNothingElse)
{
    // Unlike fromVariant, fromValue gives nothing rather than zero for empty text. It also refuses
    // NaN, infinity, dates and booleans.
    struct Case {
        const char* what;
        QVariant value;
        const char* expected;  // nullptr: not a number
    } cases[] = {
        {"decimal", QVariant::fromValue(D("-0.335")), "-0.335"},
        {"int", QVariant(42), "42"},
        {"long long", QVariant(qlonglong(-9000000000LL)), "-9000000000"},
        {"unsigned long long", QVariant(qulonglong(18446744073709551615ULL)), "18446744073709551615"},
        {"SQLite sum of doubles", QVariant(0.1 + 0.2), "0.3"},
        {"double", QVariant(2.675), "2.675"},
        {"text", QVariant(QStringLiteral(" 12.50 ")), "12.5"},
        {"empty text", QVariant(QString()), nullptr},
        {"words", QVariant(QStringLiteral("12元")), nullptr},
        {"NaN", QVariant(std::numeric_limits<double>::quiet_NaN()), nullptr},
        {"infinity", QVariant(std::numeric_limits<double>::infinity()), nullptr},
        {"date", QVariant(QDate(2024, 1, 1)), nullptr},
        {"flag", QVariant(true), nullptr},
    };
    for (const Case& c : cases) {
        const auto d = Decimal::fromValue(c.value);
        if (!c.expected) {
            EXPECT_FALSE(d.has_value()) << c.what;
            continue;
        }
        ASSERT_TRUE(d.has_value()) << c.what;
        EXPECT_EQ(d->toString(), QString::fromLatin1(c.expected)) << c.what;
    }
}

TEST(Decimal, ToDoubleIgnoresTheLocalesDecimalComma)
{
    // The current LC_NUMERIC locale is saved and set back before the checks, so the rest of the
    // run uses the old locale whatever the results.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* comma = nullptr;
    // Locale names vary between systems, so several spellings with a decimal comma are tried. The
    // first that setlocale accepts is used.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "ru_RU.UTF-8", "de_DE"}) {
        if (std::setlocale(LC_NUMERIC, name)) {
            comma = name;
            break;
        }
    }
    if (!comma) {
        // scripts/install-deps.sh generates de_DE.UTF-8; CI must not pass without it.
        if (test::runningInCi())
            GTEST_FAIL() << "no locale with a decimal comma installed";
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    const double v = D("1234.5").toDouble();
    const double q = QVariant::fromValue(D("-0.25")).toDouble();
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(v, 1234.5) << comma;
    EXPECT_EQ(q, -0.25) << comma;
}

TEST(Decimal, LivesInQVariant)
{
    // A variant keeps the Decimal's scale: 1.50 stays at scale 2 inside it.
    const QVariant a = QVariant::fromValue(D("1.50"));
    const QVariant b = D("1.5").toVariant();
    EXPECT_EQ(a.metaType(), QMetaType::fromType<Decimal>());
    EXPECT_EQ(a.value<Decimal>().scale(), 2);
    // Held in the variant itself: a record set's amounts need no heap block each.
    EXPECT_FALSE(a.data_ptr().is_shared);
    EXPECT_FALSE(b.data_ptr().is_shared);
    // Variant equality and ordering go by value, so 1.50 equals 1.5 and is greater than -2.
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == QVariant::fromValue(D("1.51")));
    EXPECT_EQ(QVariant::compare(a, QVariant::fromValue(D("-2"))), QPartialOrdering::Greater);
    // toString drops trailing zeros, while the QDebug output shows the stored scale.
    EXPECT_EQ(a.toString(), "1.5");
    EXPECT_DOUBLE_EQ(a.toDouble(), 1.5);

    QString printed;
    QDebug(&printed) << a;
    EXPECT_TRUE(printed.contains(QStringLiteral("Decimal(1.50)"))) << printed.toStdString();
}

}  // namespace
}  // namespace lanxu
