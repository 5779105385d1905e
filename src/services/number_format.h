#pragma once
// Numbers as printed text.

#include "base/decimal.h"

#include <QString>

namespace lanxu {

// X with 'decimals' digits after the point, rounded half away from zero, without leading
// blanks; the empty text when X is 0 and 'always' is not set. 'width' only pads with blanks
// that are stripped again, so it does not change the result. FormatNumber(12, 2, false, 3.456)
// gives "3.46"; decimals are limited to 0..Decimal::MaxScale.
QString FormatNumber(int width, int decimals, bool always, const Decimal& x);
// A double is taken through its shortest round-trip text (2.675 gives "2.68"); NaN throws
// std::invalid_argument and infinity std::overflow_error.
QString FormatNumber(int width, int decimals, bool always, double x);

// An amount as the money boxes show it ("#0.00"): two decimals, more when the amount has them,
// so nothing is cut: 25 gives "25.00", 3.164 gives "3.164".
QString AmountText(const Decimal& x);

}  // namespace lanxu
