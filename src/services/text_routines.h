#pragma once
// Tests and fixed-width formatting of typed and printed text.

#include <QString>
#include <QStringView>

namespace lanxu {

// A typed number without sign or exponent: not empty, only digits and '.', at most one '.'.
// "12.5", "007", "100.5" and "5." are; "", "1.2.3", "+5" and "-1" are not.
bool IsPlainDecimal(QStringView text);

// Not empty and every character one of ".0123456789" ("1..2" is).
bool IsNumericText(QStringView text);

// Fixed width for the text ticket, counted in GBK bytes (a Chinese character counts two).
// Width 0: the text unchanged. Align "L": the text followed by blanks, cut to its first Width
// bytes; any other Align: blanks followed by the text, cut to its last Width bytes. A Chinese
// character that the cut would halve is replaced by a blank. A negative width gives "".
QString PadToWidth(const QString& text, int width, const QString& align);

}  // namespace lanxu
