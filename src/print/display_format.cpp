/*
 * Turns values into printed text. formatValue picks a path by value type and format. Dates use
 * Qt's date formatting. Numbers and numeric strings under a pattern of '#', '0', ',' and '.'
 * become a Decimal for formatNumber. Date strings are parsed and then take a date format, and
 * everything else falls back to plainText. numberPattern splits a format into a literal prefix, a
 * numeric body and a literal suffix.
 */
#include "print/display_format.h"

#include "base/date_text.h"
#include "base/decimal.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <optional>

namespace lanxu::print {

namespace {

bool isNumericPatternChar(QChar c)
{
    return c == u'#' || c == u'0' || c == u',' || c == u'.';
}

struct NumberPattern {
    QString prefix;
    QString suffix;
    int minInt = 1;
    int minFrac = 0;
    int maxFrac = 0;
    bool grouping = false;
};

std::optional<NumberPattern> numberPattern(const QString& format)
{
    int start = -1;
    // The pattern starts at the first '#' or '0' and runs over pattern characters; "¥#,##0.00"
    // gives prefix "¥", body "#,##0.00" and an empty suffix.
    for (int i = 0; i < format.size(); ++i) {
        if (format[i] == u'#' || format[i] == u'0') {
            start = i;
            break;
        }
    }
    if (start < 0)
        return std::nullopt;
    // A leading point belongs to the pattern (".00").
    if (start > 0 && format[start - 1] == u'.')
        --start;
    int end = start;
    while (end < format.size() && isNumericPatternChar(format[end]))
        ++end;
    const QString body = format.mid(start, end - start);
    NumberPattern p;
    p.prefix = format.left(start);
    p.suffix = format.mid(end);
    const int point = body.indexOf(u'.');
    const QString intPart = point < 0 ? body : body.left(point);
    // Commas after the point carry no meaning and are removed before the fraction is measured.
    const QString fracPart = point < 0 ? QString() : body.mid(point + 1).remove(u',');
    p.grouping = intPart.contains(u',');
    // Zeros fix digits: "#,##0.00" gives minInt 1, minFrac 2, maxFrac 2 and grouping; "#0.##"
    // gives minFrac 0 and maxFrac 2.
    p.minInt = std::max<qsizetype>(1, intPart.count(u'0'));
    p.maxFrac = std::min(int(fracPart.size()), Decimal::MaxScale);
    p.minFrac = 0;
    // Only the zeros right after the point count, so a fraction "0#0" gives minFrac 1.
    for (QChar c : fracPart) {
        if (c != u'0')
            break;
        ++p.minFrac;
    }
    return p;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes before each digit whose count of remaining digits is a multiple of three,
        // so "1234567" becomes "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString formatNumber(const Decimal& value, const NumberPattern& p)
{
    // Works on the magnitude. The sign is added last, in front of the prefix, so -5 under "¥#0.00"
    // starts with "-¥".
    QString text = value.abs().toString(p.maxFrac);
    QString intDigits = text;
    QString frac;
    const int point = text.indexOf(u'.');
    if (point >= 0) {
        intDigits = text.left(point);
        frac = text.mid(point + 1);
    }
    // Trailing zeros go until minFrac remain, so a fraction "50" under "#0.##" shrinks to "5".
    // Leading zeros go before the padding to minInt.
    while (frac.size() > p.minFrac && frac.endsWith(u'0'))
        frac.chop(1);
    while (intDigits.size() > 1 && intDigits.startsWith(u'0'))
        intDigits.remove(0, 1);
    if (intDigits.size() < p.minInt)
        intDigits = QString(p.minInt - intDigits.size(), u'0') + intDigits;
    if (p.grouping)
        intDigits = groupThousands(intDigits);
    QString number = intDigits;
    if (!frac.isEmpty())
        number += u'.' + frac;
    // No minus sign for a value that rounds to zero.
    const bool negative = value.isNegative() && !value.rounded(p.maxFrac).isZero();
    return (negative ? QStringLiteral("-") : QString()) + p.prefix + number + p.suffix;
}

bool isDateType(const QVariant& v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QDate || type == QMetaType::QDateTime;
}

}  // namespace

bool isNumber(const QVariant& value)
{
    const int type = value.metaType().id();
    // Decimal is a registered user type, so it is tested before the built-in cases.
    if (type == qMetaTypeId<Decimal>())
        return true;
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

QString plainText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    const int type = value.metaType().id();
    if (type == qMetaTypeId<Decimal>())
        return value.value<Decimal>().toString();
    switch (type) {
    case QMetaType::Double:
    case QMetaType::Float:
        // The 'g' form with 15 significant digits prints 0.1 as "0.1" and a whole double without a
        // fraction.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return dateText(value.toDate());
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    default:
        return value.toString();
    }
}

QString formatValue(const QVariant& value, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (format.isEmpty())
        return plainText(value);
    // Date values take the format as a Qt date format, whatever it contains, before any number
    // pattern is looked for.
    if (isDateType(value)) {
        if (value.metaType().id() == QMetaType::QDate)
            return value.toDate().toString(format);
        return value.toDateTime().toString(format);
    }
    const auto pattern = numberPattern(format);
    if (pattern && (isNumber(value) || value.metaType().id() == QMetaType::QString)) {
        try {
            // A string or number that fromValue cannot turn into a Decimal prints as plain text.
            if (const auto d = Decimal::fromValue(value))
                return formatNumber(*d, *pattern);
        } catch (const std::exception&) {
            // a number too large for the pattern prints as it stands
        }
        return plainText(value);
    }
    if (!pattern && value.metaType().id() == QMetaType::QString) {
        // Dates stored as text ("2024-03-15", "2024-03-15 10:30:00") take a date format.
        const QString s = value.toString().trimmed();
        // Parsed in order: an ISO date-time, then date and time separated by a space, then an ISO
        // date alone.
        QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
        if (!dt.isValid())
            dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (dt.isValid())
            return dt.toString(format);
        const QDate d = QDate::fromString(s, Qt::ISODate);
        if (d.isValid())
            return d.toString(format);
    }
    return plainText(value);
}

}  // namespace lanxu::print
