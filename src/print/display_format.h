#pragma once
// Display formats of printed values.
//   numbers: "#0.00", "0", "#,##0.00", "#0.##" with literal text around ("¥#0.00", "#0.00元");
//            rounded half away from zero, exact for Decimal values
//   dates:   "yyyy-MM-dd", "yyyy年M月d日", "yyyy-MM-dd hh:mm:ss"
// A value whose type does not suit the format (text under a number format that is no number)
// prints as its plain text.

#include <QString>
#include <QVariant>

namespace lanxu::print {

// The value without a format: Decimal exact ("12.5"), whole numbers, dates "yyyy-MM-dd"
// (a date-time at midnight as its date), bool "是"/"否", null "".
QString plainText(const QVariant& value);

QString formatValue(const QVariant& value, const QString& format);

// True for numbers (int, double, Decimal).
bool isNumber(const QVariant& value);

}  // namespace lanxu::print
