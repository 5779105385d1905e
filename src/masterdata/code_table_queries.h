#pragma once
// Statements of the code tables beyond their lists.

#include "db/database.h"

namespace lanxu::masterdata {

// "统一修改积分规则": every goods row whose category LB equals a category's code gets that
// category's points rule JFGZ, in one statement. Goods of no category keep theirs.
// Returns the number of goods rows changed. Throws DbError.
int applyCategoryPointsRules(db::Database& db);

// The number of suppliers ("客户数量：").
int supplierCount(db::Database& db);

}  // namespace lanxu::masterdata
