#include "masterdata/next_code.h"

#include "core/db/decimal.h"
#include "core/services/text_routines.h"

namespace lanxu::masterdata {

namespace {

// The text plus one, cut to the text's width from the right; empty when it is not a number.
QString increment(const QString& digits)
{
    if (!IsPlainDecimal(digits))
        return {};
    const auto value = Decimal::parse(digits);
    if (!value)
        return {};
    const QString next = (*value + Decimal(1)).toString();
    const int n = int(digits.size());
    return (QString(n, QLatin1Char('0')) + next).right(n);
}

}  // namespace

QString NextCode(const QString& previous, const QString& prefix)
{
    if (!prefix.isEmpty() && previous.startsWith(prefix)) {
        if (previous.size() == prefix.size())
            return previous;
        const QString tail = increment(previous.mid(prefix.size()));
        return tail.isEmpty() ? QString() : prefix + tail;
    }
    if (previous.isEmpty())
        return {};
    return increment(previous);
}

}  // namespace lanxu::masterdata
