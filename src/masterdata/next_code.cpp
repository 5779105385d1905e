#include "masterdata/next_code.h"

#include "base/decimal.h"
#include "services/text_routines.h"

#include <optional>
#include <stdexcept>

namespace lanxu::masterdata {

namespace {

// The text plus one, cut to the text's width from the right; empty when it is not a number.
QString increment(const QString& digits)
{
    if (!IsPlainDecimal(digits))
        return {};
    std::optional<Decimal> value;
    try {
        value = Decimal::parse(digits);
    } catch (const std::overflow_error&) {
        return {};  // more digits than a number holds: nothing to count from
    }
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
