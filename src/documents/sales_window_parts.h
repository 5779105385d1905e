#pragma once
// What the parts of the sales window share: the captions of its messages and a decimal as a
// cell value.

#include "base/decimal.h"

#include <QString>
#include <QVariant>

namespace lanxu::documents::sales_window {

inline const QString Hint = QStringLiteral("提示");
inline const QString WarnHint = QStringLiteral("提示：");

inline QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace lanxu::documents::sales_window
