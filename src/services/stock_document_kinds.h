#pragma once
// The posting kinds of the stock documents.
//
// Stocktaking (PDD): each line moves its stock row in the document's warehouse by the gain or
// loss YKSL; on approval the row's value becomes the line's book value plus the gain or loss
// amount (JE + YKJE), and what that changed the value by is kept in the line's TZJE, which the
// cancellation takes off again (a line approved before TZJE existed: YKJE). The average cost is
// rounded to 2 places; a row below 0 refuses the whole posting when negative stock is forbidden.
// A document naming one stock row twice is refused.
//
// Transfer (DBD): each line takes SL and JE out of (CKBM, SPBM, SCPH) and puts them into
// (DRCKBM, SPBM, SCPH); both warehouses come from the stored header. The source row below 0 only
// warns when negative stock is forbidden; the average cost is rounded to the price decimals.

#include "services/stock_posting.h"

namespace lanxu {

PostingKind stocktakingPostingKind();
PostingKind transferPostingKind();

inline const QString NoWarehouseText = QStringLiteral("请先选择仓库！");
inline const QString NoTransferWarehousesText = QStringLiteral("请选择调出调入仓库!");

}  // namespace lanxu
