#pragma once
// Goods categories as the category trees list them, and the goods of a category: those whose
// category code begins with the category's code.

#include "db/database.h"

#include <QString>
#include <QVariantList>
#include <vector>

namespace lanxu {

struct GoodsCategory {
    QString code;
    QString name;
};

// Every category of BM_SPLB, ordered by code. Throws DbError.
std::vector<GoodsCategory> goodsCategories(db::Database& db);

// The condition that keeps the goods of a category, on the category column 'column' (a fixed
// name such as "LB" or "S.LB"); its parameter is appended to 'params'. The code is matched as a
// literal prefix ("%" and "_" in a code match only themselves). An empty code (the root of a
// tree) keeps every goods, those without a category too.
QString categoryCondition(const QString& column, const QString& code, QVariantList& params);

}  // namespace lanxu
