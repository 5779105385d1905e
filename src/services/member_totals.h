#pragma once
// Member totals moved by sales, sales returns and recharges.

#include "db/database.h"
#include "base/decimal.h"

#include <QString>

namespace lanxu {

// Moves a member's totals relative to their stored values, in one statement: with 'add'
// spending LJXF += spending, total points ZJF += points truncated toward zero, debt
// ZHQK += debt, stored value ZHYE -= balance; without 'add' every sign is reversed. Empty
// columns count as 0. Remaining points SYJF become ZJF - DXJF. A member with automatic upgrade
// (TSJ) then takes the name JB and discount ZK of the first level (by lowest points QJF) whose
// QJF <= ZJF and whose ZJF bound is above it or 0; when no level covers the total the member
// keeps its level. Runs inside the caller's transaction (or its own when there is none).
// Returns false, changing nothing, when no member has the code.
bool UpdateMemberTotals(db::Database& db, const QString& memberCode, bool add, const Decimal& spending,
                        const Decimal& debt, const Decimal& balance, const Decimal& points);

}  // namespace lanxu
