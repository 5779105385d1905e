#pragma once
// The price levels a member buys at (BM_KH.JG): "原价" is the goods' LSJ, "售价一" to "售价五"
// their SJ1 to SJ5.

#include <QStringList>

namespace lanxu {

inline const QStringList& priceLevelNames()
{
    static const QStringList names{QStringLiteral("原价"), QStringLiteral("售价一"), QStringLiteral("售价二"),
                                   QStringLiteral("售价三"), QStringLiteral("售价四"), QStringLiteral("售价五")};
    return names;
}

}  // namespace lanxu
