#pragma once
// The points redemption ("DJFD") as a posting kind: its lines move the points goods BM_JFSP
// instead of stock rows, and the document's points move from the member's remaining points
// SYJF to the redeemed points DXJF. The total points ZJF and the level stay as they are.

#include "services/stock_posting.h"

#include <QString>

namespace lanxu {

inline const QString NotEnoughPointsText = QStringLiteral("可兑换积分不足以兑换本单商品！");

// Approval, inside the posting's transaction and with the member row locked: the stored
// remaining points must cover the sum of the stored lines' JF (else NotEnoughPointsText); each
// points goods' KCSL -= the quantity of its lines (by code, rows moved in code order, no
// negative check; a code without a row fails the posting); SYJF -= points, DXJF += points.
// Cancellation moves everything back.
PostingKind pointsRedemptionPostingKind();

// The remaining points SYJF of a member as stored (0 when the member or the value is missing).
Decimal storedRemainingPoints(db::Database& db, const QString& member);

}  // namespace lanxu
