/*
 * Counts a Decimal's mantissa digits to tell whether a 15-digit number cell holds it, and rounds
 * stored values to fit.
 */
#include "export/number_cells.h"

namespace lanxu::xlsx {

int digitCount(__int128 mantissa)
{
    if (mantissa < 0)
        mantissa = -mantissa;
    int digits = 0;
    while (mantissa > 0) {
        mantissa /= 10;
        ++digits;
    }
    return digits;
}

bool fitsNumberCell(const Decimal& value)
{
    return digitCount(value.normalized().mantissa()) <= NumberCellDigits;
}

Decimal numberCellValue(const Decimal& stored)
{
    if (stored.isZero())
        return stored;
    const int wholeDigits = digitCount(stored.mantissa()) - stored.scale();
    const int keep = NumberCellDigits - wholeDigits;
    // Example: mantissa 12345678901234567 at scale 4 gives 13 whole digits, so keep is 2 and
    // rounded(2) applies; keep below 0 or not below the scale returns it unchanged.
    if (keep < 0 || keep >= stored.scale())
        return stored;
    return stored.rounded(keep);
}

}  // namespace lanxu::xlsx
