/*
 * Formats decimals and doubles as printed text, rounding half away from zero.
 */
#include "services/number_format.h"

#include <algorithm>

namespace lanxu {

QString FormatNumber(int width, int decimals, bool always, const Decimal& x)
{
    Q_UNUSED(width);
    if (x.isZero() && !always)
        return QString();
    return x.toString(std::clamp(decimals, 0, Decimal::MaxScale), Rounding::HalfAwayFromZero);
}

QString FormatNumber(int width, int decimals, bool always, double x)
{
    if (x == 0 && !always)
        return QString();
    const int places = std::clamp(decimals, 0, Decimal::MaxScale);
    // The zero test on the double is already done, so 'always' is passed as true.
    return FormatNumber(width, places, true, Decimal::fromDouble(x, places));
}

QString AmountText(const Decimal& x)
{
    // normalized() drops trailing zeros, so 3.1640 keeps three decimals while 25 is padded to two.
    return x.toString(std::max(2, x.normalized().scale()));
}

}  // namespace lanxu
