#include "base/decimal.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <ostream>
#include <stdexcept>
#include <string>

namespace lanxu {

// Record sets hold each amount in a QVariant; a Decimal fits its inline storage.
static_assert(sizeof(Decimal) <= 3 * sizeof(void*) && alignof(Decimal) <= alignof(double)
              && QTypeInfo<Decimal>::isRelocatable);

namespace {

using u128 = unsigned __int128;

// 10^0 .. 10^38, and the largest magnitudes that 10^k times stay below 10^38 (38 digits).
struct Powers {
    u128 pow10[39] = {};
    u128 scalable[39] = {};
    constexpr Powers()
    {
        pow10[0] = 1;
        for (int k = 1; k <= 38; ++k)
            pow10[k] = pow10[k - 1] * 10;
        for (int k = 0; k <= 38; ++k)
            scalable[k] = pow10[38] / pow10[k];
    }
};
constexpr Powers kPowers;

constexpr u128 pow10u(int k)
{
    return kPowers.pow10[k];
}

// Mantissas stay below 10^38 (38 digits).
constexpr u128 kLimit = pow10u(38);

u128 magnitude(__int128 m)
{
    return m < 0 ? u128(0) - u128(m) : u128(m);
}

// Unsigned 256-bit integer for exact intermediates (products, scaled dividends).
// All uses stay far below 2^256 (at most about 10^75).
struct U256 {
    std::uint64_t w[4] = {0, 0, 0, 0};  // least significant first

    U256() = default;
    U256(u128 v)  // NOLINT: widening is exact
    {
        w[0] = std::uint64_t(v);
        w[1] = std::uint64_t(v >> 64);
    }

    bool fits128() const { return w[2] == 0 && w[3] == 0; }
    bool fits64() const { return w[1] == 0 && fits128(); }
    u128 low128() const { return (u128(w[1]) << 64) | w[0]; }
    bool isZero() const { return (w[0] | w[1] | w[2] | w[3]) == 0; }
    bool isOdd() const { return w[0] & 1; }
    bool bit(int i) const { return (w[i / 64] >> (i % 64)) & 1; }
    int bitLength() const
    {
        for (int i = 3; i >= 0; --i)
            if (w[i])
                return i * 64 + 64 - __builtin_clzll(w[i]);
        return 0;
    }
};

int compare(const U256& a, const U256& b)
{
    for (int i = 3; i >= 0; --i) {
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    }
    return 0;
}

U256 add(const U256& a, const U256& b)
{
    U256 r;
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
        const u128 t = u128(a.w[i]) + b.w[i] + carry;
        r.w[i] = std::uint64_t(t);
        carry = t >> 64;
    }
    return r;
}

// a - b with a >= b.
U256 sub(const U256& a, const U256& b)
{
    U256 r;
    std::uint64_t borrow = 0;
    for (int i = 0; i < 4; ++i) {
        const std::uint64_t bi = b.w[i] + borrow;
        const bool under = bi < borrow || a.w[i] < bi;
        r.w[i] = a.w[i] - bi;
        borrow = under ? 1 : 0;
    }
    return r;
}

U256 mul(const U256& a, const U256& b)
{
    U256 r;
    for (int i = 0; i < 4; ++i) {
        if (!a.w[i])
            continue;
        u128 carry = 0;
        for (int j = 0; i + j < 4; ++j) {
            const u128 t = u128(a.w[i]) * b.w[j] + r.w[i + j] + carry;
            r.w[i + j] = std::uint64_t(t);
            carry = t >> 64;
        }
    }
    return r;
}

U256 pow10(int k)
{
    if (k <= 38)
        return U256(pow10u(k));
    return mul(U256(pow10u(38)), U256(pow10u(k - 38)));
}

U256 shl1(const U256& a)
{
    U256 r;
    for (int i = 3; i > 0; --i)
        r.w[i] = (a.w[i] << 1) | (a.w[i - 1] >> 63);
    r.w[0] = a.w[0] << 1;
    return r;
}

U256 divmod64(const U256& a, std::uint64_t d, std::uint64_t& rem)
{
    U256 q;
    u128 r = 0;
    for (int i = 3; i >= 0; --i) {
        const u128 cur = (r << 64) | a.w[i];
        q.w[i] = std::uint64_t(cur / d);
        r = cur % d;
    }
    rem = std::uint64_t(r);
    return q;
}

// Quotient and remainder of a / d, d != 0.
void divmod(const U256& a, const U256& d, U256& q, U256& r)
{
    if (d.fits64()) {
        std::uint64_t rem = 0;
        q = divmod64(a, d.w[0], rem);
        r = U256(u128(rem));
        return;
    }
    if (a.fits128() && d.fits128()) {
        q = U256(a.low128() / d.low128());
        r = U256(a.low128() % d.low128());
        return;
    }
    q = U256();
    r = U256();
    for (int i = a.bitLength() - 1; i >= 0; --i) {
        r = shl1(r);
        r.w[0] |= a.bit(i) ? 1 : 0;
        if (compare(r, d) >= 0) {
            r = sub(r, d);
            q.w[i / 64] |= std::uint64_t(1) << (i % 64);
        }
    }
}

// The magnitude of a rounded quotient. The exact value is (q + r / d) with sign 'negative'.
U256 roundQuotient(const U256& q, const U256& r, const U256& d, bool negative, Rounding mode)
{
    if (r.isZero())
        return q;  // nothing beyond the kept places: never changed
    const U256 one(u128(1));
    const int half = compare(shl1(r), d);  // fraction against one half
    switch (mode) {
    case Rounding::HalfAwayFromZero:
        return half >= 0 ? add(q, one) : q;
    case Rounding::TowardZero:
        return q;
    case Rounding::HalfEven:
        return (half > 0 || (half == 0 && q.isOdd())) ? add(q, one) : q;
    case Rounding::AddHalfThenCut:
        // x + 1/2 cut toward zero. Positive: up from one half. Negative -(q + f): f >= 1/2 keeps
        // q; f < 1/2 gives -(q - 1 + (1/2 + f)), cut to -(q - 1), or 0 when q is 0.
        if (!negative)
            return half >= 0 ? add(q, one) : q;
        if (half >= 0 || q.isZero())
            return q;
        return sub(q, one);
    }
    return q;
}

[[noreturn]] void throwOverflow()
{
    throw std::overflow_error("Decimal overflow: more than 38 digits");
}

void checkPlaces(int places, const char* what)
{
    if (places < 0 || places > Decimal::MaxScale)
        throw std::invalid_argument(std::string("Decimal: ") + what + " must be 0.."
                                    + std::to_string(Decimal::MaxScale) + ", got "
                                    + std::to_string(places));
}

// Builds a value from sign, magnitude and scale; drops trailing zero decimals when that is
// what it takes to fit 38 digits, else throws std::overflow_error.
Decimal fit(bool negative, U256 mag, int scale)
{
    const U256 limit(kLimit);
    while (compare(mag, limit) >= 0 && scale > 0) {
        std::uint64_t rem = 0;
        const U256 q = divmod64(mag, 10, rem);
        if (rem != 0)
            break;
        mag = q;
        --scale;
    }
    if (compare(mag, limit) >= 0)
        throwOverflow();
    const __int128 m = __int128(mag.low128());
    return Decimal::fromUnits(negative ? -m : m, scale);
}

U256 scaledMagnitude(const Decimal& d, int scale)
{
    return mul(U256(magnitude(d.mantissa())), pow10(scale - d.scale()));
}

// Reads "[blanks][sign]digits[.digits][blanks]" keeping at most maxScale decimals (rounded half
// away from zero). Nothing when the text is not such a number.
std::optional<Decimal> parseNumber(QStringView text, int maxScale)
{
    text = text.trimmed();
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    u128 mag = 0;
    int scale = 0;
    bool anyDigit = false;
    bool point = false;
    bool full = maxScale == 0;  // no further decimals are kept
    int dropped = 0;
    bool roundUp = false;  // the first dropped decimal is 5 or more
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (point)
                return std::nullopt;
            point = true;
            continue;
        }
        if (c < u'0' || c > u'9')
            return std::nullopt;
        anyDigit = true;
        const unsigned digit = c.unicode() - u'0';
        if (!point) {
            if (mag > (kLimit - 1 - digit) / 10)
                throwOverflow();
            mag = mag * 10 + digit;
            continue;
        }
        if (!full && mag > (kLimit - 1 - digit) / 10)
            full = true;  // the 38 digits are used up; the rest only rounds
        if (full) {
            if (dropped++ == 0)
                roundUp = digit >= 5;
            continue;
        }
        mag = mag * 10 + digit;
        if (++scale == maxScale)
            full = true;
    }
    if (!anyDigit)
        return std::nullopt;
    U256 big(mag);
    if (roundUp)
        big = add(big, U256(u128(1)));
    return fit(negative, big, scale);
}


// The shortest decimal digits that read back as the same double, as digits * 10^-decimals
// (1e+25 gives 1 and -25, 0.30000000000000004 gives 30000000000000004 and 17).
struct ShortestDigits {
    bool negative = false;
    std::uint64_t digits = 0;  // at most 17 decimal digits
    int count = 0;             // number of digits
    int decimals = 0;          // may be negative: trailing zeros of a whole number
};

ShortestDigits shortestDigits(double v)
{
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    if (res.ec != std::errc())
        throw std::invalid_argument("Decimal from double: cannot format the value");
    ShortestDigits out;
    const char* p = buf;
    if (*p == '-') {
        out.negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p == '.')
            continue;
        out.digits = out.digits * 10 + std::uint64_t(*p - '0');
        ++out.count;
    }
    int exponent = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exponent);
    out.decimals = out.count - 1 - exponent;
    return out;
}

void registerConversions()
{
    QMetaType::registerConverter<Decimal, QString>([](const Decimal& d) { return d.toString(); });
    QMetaType::registerConverter<Decimal, double>([](const Decimal& d) { return d.toDouble(); });
}

// Registers the QVariant conversions when the program loads this file.
[[maybe_unused]] const bool kConversionsRegistered = (registerConversions(), true);

}  // namespace

Decimal::Decimal(int v) : m_(v) {}
Decimal::Decimal(long long v) : m_(v) {}
Decimal::Decimal(long v) : m_(v) {}

Decimal Decimal::fromUnits(__int128 mantissa, int scale)
{
    checkPlaces(scale, "scale");
    if (magnitude(mantissa) >= kLimit)
        throwOverflow();
    Decimal d;
    d.m_ = mantissa;
    d.scale_ = scale;
    return d;
}

std::optional<Decimal> Decimal::parse(QStringView text)
{
    return parseNumber(text, MaxScale);
}

std::optional<Decimal> Decimal::parse(QStringView text, int scale)
{
    checkPlaces(scale, "scale");
    return parseNumber(text, scale);
}

Decimal Decimal::fromString(QStringView text)
{
    if (auto d = parse(text))
        return *d;
    throw std::invalid_argument("not a decimal number: \"" + text.toString().toStdString() + "\"");
}

Decimal Decimal::fromDouble(double v, int scale)
{
    if (scale < 0)
        scale = MaxScale;
    checkPlaces(scale, "scale");
    if (std::isnan(v))
        throw std::invalid_argument("Decimal from NaN");
    if (std::isinf(v))
        throwOverflow();
    // Most stored amounts have no more decimals than 'scale': v * 10^scale rounds to a whole
    // number that reads back as v. Below 10^9 with at most 6 decimals no other number of so few
    // decimals reads back as v, so it is the shortest text's value, taken without the text.
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (scale <= 6 && std::fabs(v) < 1e9) {
        const double whole = std::nearbyint(v * kScale[scale]);
        if (whole / kScale[scale] == v) {
            auto units = static_cast<long long>(whole);
            int places = scale;
            for (; places > 0 && units % 10 == 0; --places)
                units /= 10;
            return fromUnits(units, places);
        }
    }
    const ShortestDigits s = shortestDigits(v);
    if (s.decimals <= 0) {  // a whole number: the digits followed by zeros
        if (s.count - s.decimals > 38)
            throwOverflow();
        return fit(s.negative, mul(U256(u128(s.digits)), pow10(-s.decimals)), 0);
    }
    if (s.decimals <= scale)
        return fit(s.negative, U256(u128(s.digits)), s.decimals);
    // Drop the decimals beyond 'scale', half away from zero: up when the first dropped digit is 5 or more.
    const int drop = s.decimals - scale;
    if (drop > s.count)
        return Decimal();
    const std::uint64_t divisor = std::uint64_t(pow10u(drop));
    std::uint64_t kept = s.digits / divisor;
    if ((s.digits % divisor) * 2 >= divisor)
        ++kept;
    return fit(s.negative, U256(u128(kept)), scale);
}

std::optional<Decimal> Decimal::fromValue(const QVariant& v)
{
    const int type = v.metaType().id();
    if (type == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
        return Decimal(v.toLongLong());
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return fromUnits(__int128(v.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return fromDouble(d, 10).normalized();
    }
    case QMetaType::QString:
        return parse(v.toString());
    default:
        return std::nullopt;
    }
}

Decimal Decimal::fromVariant(const QVariant& v, int scale)
{
    if (scale < 0)
        scale = MaxScale;
    checkPlaces(scale, "scale");
    if (!v.isValid() || v.isNull())
        return {};
    const auto roundedTo = [scale](const Decimal& d) {
        return d.scale() > scale ? d.rounded(scale) : d;
    };
    const auto fromText = [&](const QString& text) {
        if (text.trimmed().isEmpty())
            return Decimal();
        if (auto d = parseNumber(text, scale))
            return *d;
        throw std::invalid_argument("not a decimal number: \"" + text.toStdString() + "\"");
    };
    if (v.metaType() == QMetaType::fromType<Decimal>())
        return roundedTo(v.value<Decimal>());
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Decimal(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return fromUnits(__int128(v.toULongLong()), 0);
    case QMetaType::Double:
    case QMetaType::Float:
        return fromDouble(v.toDouble(), scale);
    case QMetaType::QString:
        return fromText(v.toString());
    case QMetaType::QByteArray:
        return fromText(QString::fromUtf8(v.toByteArray()));
    default:
        throw std::invalid_argument(std::string("Decimal from a QVariant of type ")
                                    + v.metaType().name());
    }
}

QVariant Decimal::toVariant() const
{
    return QVariant::fromValue(*this);
}

Decimal Decimal::abs() const
{
    Decimal d = *this;
    if (d.m_ < 0)
        d.m_ = -d.m_;
    return d;
}

Decimal Decimal::rounded(int places, Rounding mode) const
{
    checkPlaces(places, "places");
    if (places >= scale_) {
        const u128 factor = pow10u(places - scale_);
        if (magnitude(m_) >= kPowers.scalable[places - scale_])
            return *this;  // same value; the wider scale would not fit
        return fromUnits(m_ * __int128(factor), places);
    }
    const u128 d = pow10u(scale_ - places);
    const u128 mag = magnitude(m_);
    const U256 q = roundQuotient(U256(mag / d), U256(mag % d), U256(d), m_ < 0, mode);
    return fit(m_ < 0, q, places);
}

Decimal Decimal::normalized() const
{
    Decimal d = *this;
    while (d.scale_ > 0 && d.m_ % 10 == 0) {
        d.m_ /= 10;
        --d.scale_;
    }
    return d;
}

long long Decimal::toLongLong() const
{
    const __int128 whole = m_ / __int128(pow10u(scale_));
    if (whole > std::numeric_limits<long long>::max() || whole < std::numeric_limits<long long>::min())
        throwOverflow();
    return static_cast<long long>(whole);
}

double Decimal::toDouble() const
{
    // from_chars rounds the exact text correctly and, unlike strtod, ignores the C locale's
    // decimal separator (Qt takes the locale from the environment).
    const QByteArray text = toString().toLatin1();
    double v = 0;
    std::from_chars(text.constData(), text.constData() + text.size(), v);
    return v;
}

QString Decimal::toString() const
{
    const Decimal d = normalized();
    return d.toString(d.scale_, Rounding::TowardZero);
}

QString Decimal::toString(int decimals, Rounding mode) const
{
    checkPlaces(decimals, "decimals");
    const Decimal d = rounded(decimals, mode);
    u128 mag = magnitude(d.m_);
    // The digits, least significant first; 'decimals' digits at least after the point.
    char digits[64];
    int len = 0;
    do {
        digits[len++] = char('0' + int(mag % 10));
        mag /= 10;
    } while (mag != 0);
    // rounded() keeps a too-wide value at its own scale: pad the decimals as text.
    const int pad = decimals - d.scale_;
    const int fracDigits = d.scale_;
    while (len <= fracDigits)
        digits[len++] = '0';
    QString out;
    out.reserve(len + pad + 2);
    if (d.m_ < 0)
        out += u'-';
    for (int i = len - 1; i >= 0; --i) {
        out += QLatin1Char(digits[i]);
        if (i == fracDigits && fracDigits > 0)
            out += u'.';
    }
    if (decimals > 0 && fracDigits == 0)
        out += u'.';
    for (int i = 0; i < pad; ++i)
        out += u'0';
    return out;
}

Decimal Decimal::operator-() const
{
    Decimal d = *this;
    d.m_ = -d.m_;
    return d;
}

Decimal Decimal::operator+(const Decimal& o) const
{
    if (scale_ == o.scale_) {
        __int128 sum = 0;
        if (!__builtin_add_overflow(m_, o.m_, &sum) && magnitude(sum) < kLimit)
            return fromUnits(sum, scale_);
    }
    const int scale = std::max(scale_, o.scale_);
    const U256 a = scaledMagnitude(*this, scale);
    const U256 b = scaledMagnitude(o, scale);
    if ((m_ < 0) == (o.m_ < 0))
        return fit(m_ < 0, add(a, b), scale);
    if (compare(a, b) >= 0)
        return fit(m_ < 0, sub(a, b), scale);
    return fit(o.m_ < 0, sub(b, a), scale);
}

Decimal Decimal::operator-(const Decimal& o) const
{
    return *this + (-o);
}

Decimal Decimal::operator*(const Decimal& o) const
{
    const int scale = scale_ + o.scale_;
    __int128 product = 0;
    if (scale <= MaxScale && !__builtin_mul_overflow(m_, o.m_, &product) && magnitude(product) < kLimit)
        return fromUnits(product, scale);
    const bool negative = (m_ < 0) != (o.m_ < 0);
    U256 mag = mul(U256(magnitude(m_)), U256(magnitude(o.m_)));
    if (scale <= MaxScale)
        return fit(negative, mag, scale);
    const std::uint64_t d = std::uint64_t(pow10u(scale - MaxScale));
    std::uint64_t rem = 0;
    const U256 q = divmod64(mag, d, rem);
    mag = roundQuotient(q, U256(u128(rem)), U256(u128(d)), negative, Rounding::HalfAwayFromZero);
    return fit(negative, mag, MaxScale);
}

Decimal Decimal::divided(const Decimal& by, int places, Rounding mode) const
{
    checkPlaces(places, "places");
    if (by.m_ == 0)
        throw std::domain_error("Decimal division by zero");
    // (a / 10^sa) / (b / 10^sb) * 10^places = a * 10^(sb + places) / (b * 10^sa)
    const U256 num = mul(U256(magnitude(m_)), pow10(by.scale_ + places));
    const U256 den = mul(U256(magnitude(by.m_)), pow10(scale_));
    U256 q, r;
    divmod(num, den, q, r);
    const bool negative = (m_ < 0) != (by.m_ < 0);
    return fit(negative, roundQuotient(q, r, den, negative, mode), places);
}

bool Decimal::operator==(const Decimal& o) const
{
    return (*this <=> o) == 0;
}

std::strong_ordering Decimal::operator<=>(const Decimal& o) const
{
    if (scale_ == o.scale_)
        return m_ <=> o.m_;
    if (sign() != o.sign())
        return sign() <=> o.sign();
    const int scale = std::max(scale_, o.scale_);
    const int c = compare(scaledMagnitude(*this, scale), scaledMagnitude(o, scale));
    const int signedC = m_ < 0 ? -c : c;
    return signedC <=> 0;
}

QDebug operator<<(QDebug dbg, const Decimal& d)
{
    QDebugStateSaver saver(dbg);
    dbg.nospace().noquote() << "Decimal(" << d.toString(d.scale(), Rounding::TowardZero) << ')';
    return dbg;
}

std::ostream& operator<<(std::ostream& os, const Decimal& d)
{
    return os << d.toString().toStdString();
}

}  // namespace lanxu
