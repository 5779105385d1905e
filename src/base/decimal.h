#pragma once
// Exact decimal numbers for money, prices, quantities and points.
// Never use double arithmetic on these values.

#include <QDebug>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <iosfwd>
#include <optional>

namespace lanxu {

class Decimal;
// "Decimal(1.50)": the value with its scale. Declared before the class so that the metatype
// picks it up for qDebug() of a QVariant.
QDebug operator<<(QDebug dbg, const Decimal& d);
// The exact text (toString()), for test output and logs.
std::ostream& operator<<(std::ostream& os, const Decimal& d);

enum class Rounding {
    HalfAwayFromZero,  // money: 1.005 -> 1.01, -1.235 -> -1.24
    AddHalfThenCut,    // discounted prices, average cost: add half a unit of the last place, then cut
                       // the digits beyond toward zero (-1.235 -> -1.23, -1.237 -> -1.23,
                       // -1.234 -> -1.22)
    HalfEven,          // margins: 10.125 -> 10.12, 10.135 -> 10.14
    TowardZero,        // points: 12.9 -> 12, -12.9 -> -12
};

// A value m * 10^-scale with a 128-bit mantissa and 0 <= scale <= MaxScale.
// Arithmetic is exact; multiplication keeps at most MaxScale decimals (rounded half away
// from zero beyond that); division takes the wanted scale and rounding.
// Overflow of the mantissa (more than 38 digits) throws std::overflow_error.
class Decimal {
public:
    static constexpr int MaxScale = 18;

    constexpr Decimal() = default;
    Decimal(int v);  // NOLINT: implicit from whole numbers is convenient and exact
    Decimal(long long v);  // NOLINT
    Decimal(long v);  // NOLINT

    // Throws std::invalid_argument for a scale outside 0..MaxScale.
    static Decimal fromUnits(__int128 mantissa, int scale);
    // "12", "-0.335", "+1.50", " 3.2 " (blanks around are allowed); no exponent, one point at most.
    // Nothing for text that is not such a number. Decimals beyond MaxScale (or beyond what the
    // 38 digits hold) are rounded half away from zero; a whole part too large throws
    // std::overflow_error.
    static std::optional<Decimal> parse(QStringView text);
    // The same keeping at most 'scale' decimals (0..MaxScale), rounded half away from zero: the
    // reading of a stored text that fromVariant() gives for that scale.
    static std::optional<Decimal> parse(QStringView text, int scale);
    // Parses or throws std::invalid_argument.
    static Decimal fromString(QStringView text);
    // A double read back from SQLite: rounded half away from zero to 'scale' decimals
    // through its shortest round-trip text, so 0.1 + 0.2 stored as 0.30000000000000004 reads as 0.3.
    // The result keeps at most 'scale' decimals (fewer when the text has fewer).
    // NaN throws std::invalid_argument, infinity std::overflow_error.
    static Decimal fromDouble(double v, int scale);
    // QVariant holding a Decimal, an integer, a numeric string (QString or QByteArray) or a
    // double; a value with more than 'scale' decimals is rounded half away from zero to 'scale'
    // (MaxScale when negative). A null or empty variant gives 0. Text that is not a number or
    // another type throws std::invalid_argument.
    static Decimal fromVariant(const QVariant& v, int scale = -1);
    // A stored or typed value as a number, the one reading that grids, prints and exports share:
    // a Decimal, any integer, a finite double (rounded to 10 decimals through its shortest text,
    // trailing zeros dropped) or text that parse() takes. Nothing for other values (empty or
    // non-numeric text, dates, flags, NaN and infinities).
    static std::optional<Decimal> fromValue(const QVariant& v);

    __int128 mantissa() const { return m_; }
    int scale() const { return scale_; }

    bool isZero() const { return m_ == 0; }
    bool isNegative() const { return m_ < 0; }
    int sign() const { return m_ < 0 ? -1 : (m_ > 0 ? 1 : 0); }
    Decimal abs() const;

    // Round to 'places' decimals (0..MaxScale) by the given rule. A value without digits beyond
    // 'places' is never changed (only its scale grows). Other places throw std::invalid_argument.
    Decimal rounded(int places, Rounding mode = Rounding::HalfAwayFromZero) const;
    // Same value with trailing zero decimals removed (1.500 -> 1.5).
    Decimal normalized() const;
    // Whole part, toward zero; std::overflow_error beyond the range of long long.
    long long toLongLong() const;
    double toDouble() const;

    // Shortest exact text: "12", "1.5", "-0.335".
    QString toString() const;
    // Fixed number of decimals, rounded by 'mode' first: toString(2) of 3.456 is "3.46".
    QString toString(int decimals, Rounding mode = Rounding::HalfAwayFromZero) const;

    QVariant toVariant() const;

    Decimal operator-() const;
    Decimal operator+(const Decimal& o) const;
    Decimal operator-(const Decimal& o) const;
    Decimal operator*(const Decimal& o) const;
    Decimal& operator+=(const Decimal& o) { return *this = *this + o; }
    Decimal& operator-=(const Decimal& o) { return *this = *this - o; }
    Decimal& operator*=(const Decimal& o) { return *this = *this * o; }
    // Quotient rounded to 'places' decimals; division by zero throws std::domain_error.
    Decimal divided(const Decimal& by, int places, Rounding mode = Rounding::HalfAwayFromZero) const;

    // Compares values: 1.50 == 1.5.
    bool operator==(const Decimal& o) const;
    std::strong_ordering operator<=>(const Decimal& o) const;

private:
    // Aligned to 8 rather than 16, so that a Decimal (24 bytes) fits inside a QVariant without a
    // heap block of its own: record sets hold one per stored amount.
    using Mantissa = __int128 __attribute__((aligned(8)));
    Mantissa m_ = 0;
    int scale_ = 0;
};

}  // namespace lanxu

Q_DECLARE_TYPEINFO(lanxu::Decimal, Q_RELOCATABLE_TYPE);

// A QVariant holding a Decimal compares by value and converts to QString (exact text) and double.
Q_DECLARE_METATYPE(lanxu::Decimal)
