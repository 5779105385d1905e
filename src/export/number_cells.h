#pragma once
// A number cell of a workbook holds a double: 15 significant digits. A value with more is
// written as its exact text, and a number read from a cell counts to those digits.

#include "base/decimal.h"

namespace lanxu::xlsx {

inline constexpr int NumberCellDigits = 15;

// The number of decimal digits of a mantissa (0 has none).
int digitCount(__int128 mantissa);
// True when a number cell holds the value exactly (at most 15 significant digits).
bool fitsNumberCell(const Decimal& value);
// The value a number cell holds, to its 15 significant digits: the 16th and 17th digits a
// writer puts out are noise of the double.
Decimal numberCellValue(const Decimal& stored);

}  // namespace lanxu::xlsx
