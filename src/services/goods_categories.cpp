/*
 * Lists goods categories and builds the SQL prefix condition that selects the goods of one
 * category.
 */
#include "services/goods_categories.h"

#include <QSqlQuery>

namespace lanxu {

std::vector<GoodsCategory> goodsCategories(db::Database& db)
{
    std::vector<GoodsCategory> out;
    QSqlQuery q = db.exec(QStringLiteral("select BM, MC from BM_SPLB order by BM"));
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString()});
    return out;
}

QString categoryCondition(const QString& column, const QString& code, QVariantList& params)
{
    // An empty code adds no parameter.
    if (code.isEmpty())
        return QStringLiteral("1=1");
    QString pattern;
    pattern.reserve(code.size() + 1);
    // '!' is the LIKE escape: the code "A_1" becomes "A!_1%", so its underscore matches only
    // itself.
    for (const QChar c : code) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('!');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    params << pattern;
    return column + QStringLiteral(" like ? escape '!'");
}

}  // namespace lanxu
