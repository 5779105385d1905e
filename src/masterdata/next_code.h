#pragma once

#include <QString>

namespace lanxu::masterdata {

// Proposes the code after 'previous': the previous code plus one, padded with "0" to its width
// (the width never grows: 0099 -> 0100, 9999 -> 0000). With a prefix (the goods category) that
// the previous code begins with, only the part after the prefix is counted (010009 -> 010010).
// The number is counted on its decimal text, so long codes stay exact. An empty or non-numeric
// previous code, or one of more than 38 digits, gives an empty code.
QString NextCode(const QString& previous, const QString& prefix = {});

}  // namespace lanxu::masterdata
