#pragma once
// Amounts in Chinese financial capitals for printed documents.

#include "base/decimal.h"

#include <QString>

namespace lanxu {

// 12345.67 gives "壹万贰仟叁佰肆拾伍元陆角柒分", 0 "零元整", -3.2 "负叁元贰角".
// The amount is taken to whole cents first (half to even), so 0.995 gives "壹元整".
// An amount of 10^13 or more (beyond the place units up to 万亿) throws std::invalid_argument.
QString AmountToCapitals(const Decimal& value);

}  // namespace lanxu
