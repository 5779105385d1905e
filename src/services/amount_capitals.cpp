/*
 * Writes an amount in Chinese financial capitals. AmountToCapitals rounds to whole cents, checks
 * the range, then has integerCapitals write the integer part and appends 角 and 分, or 整.
 * integerCapitals right-aligns the digits against Units so each digit gets its place unit, writes
 * one 零 for a run of zeros, and drops zero digits at 元, 万 and 亿.
 */
#include "services/amount_capitals.h"

#include <stdexcept>

namespace lanxu {

namespace {

const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
// Place units of the integer part; the last belongs to the last digit.
const QString Units = QStringLiteral("万仟佰拾亿仟佰拾万仟佰拾元");

QChar digit(long long d)
{
    return Digits.at(qsizetype(d));
}

bool isGroupUnit(QChar u)
{
    return u == QChar(u'元') || u == QChar(u'万') || u == QChar(u'亿');
}

// Trace of 100010: offset 13 - 6 = 7 gives the units 拾万仟佰拾元. The result is 壹拾 + 万 + 零 + (nothing,
// nothing) + 壹拾 + 元, that is "壹拾万零壹拾元".
QString integerCapitals(long long whole)
{
    const QString number = QString::number(whole);
    const qsizetype offset = Units.size() - number.size();
    const QChar zero = Digits.at(0);
    QString text;
    QString prev;  // capital written for the previous digit
    for (qsizetype i = 0; i < number.size(); ++i) {
        const int d = number.at(i).digitValue();
        QString ch(digit(d));
        QString unit(Units.at(offset + i));
        const bool group = isGroupUnit(unit.front());
        if (ch.front() == zero && (text.endsWith(zero) || prev == QString(zero) || group))
            ch.clear();
        if (d == 0 && !group)
            unit.clear();
        // A group unit after a trailing zero drops that zero. For 10000, "壹万零" becomes "壹万", and
        // the 元 right after 万 is dropped, so the amount reads "壹万整".
        if (group && d == 0 && text.endsWith(zero)) {
            text.chop(1);
            const QChar last = text.isEmpty() ? QChar() : text.back();
            if ((unit == QStringLiteral("元") && last == QChar(u'万'))
                || (unit == QStringLiteral("万") && last == QChar(u'亿')))
                unit.clear();
        }
        text += ch + unit;
        prev = ch;
    }
    // For 0.5 the text is only "元", which is cleared, giving "伍角".
    if (text.size() == 1)  // only "元" for an integer part of 0
        text.clear();
    return text;
}

}  // namespace

QString AmountToCapitals(const Decimal& value)
{
    static const Decimal limit = Decimal::fromString(u"10000000000000");
    const Decimal amount = value.abs();
    if (amount >= limit)
        throw std::invalid_argument(
            QStringLiteral("金额 %1 超出大写金额的范围").arg(value.toString()).toStdString());
    // Whole cents, ties to the even cent; the integer part takes any carry (0.995 -> 1.00).
    const long long totalCents = (amount * Decimal(100)).rounded(0, Rounding::HalfEven).toLongLong();
    if (totalCents == 0)
        return QStringLiteral("零元整");
    // Rounding can carry past the first check: 9999999999999.995 is below the limit but rounds up
    // to 10^13 whole units.
    if (totalCents / 100 >= 10000000000000LL)
        throw std::invalid_argument(
            QStringLiteral("金额 %1 超出大写金额的范围").arg(value.toString()).toStdString());

    QString text = integerCapitals(totalCents / 100);
    const long long cents = totalCents % 100;
    // 3.05 gives "叁元零伍分", and 3.20 gives "叁元贰角" with no 分.
    if (cents == 0)
        text += QStringLiteral("整");
    else if (cents < 10)
        text += QStringLiteral("零") + digit(cents) + QStringLiteral("分");
    else {
        text += digit(cents / 10) + QStringLiteral("角");
        if (cents % 10 != 0)
            text += digit(cents % 10) + QStringLiteral("分");
    }
    return (value.isNegative() ? QStringLiteral("负") : QString()) + text;
}

}  // namespace lanxu
