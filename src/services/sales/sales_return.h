#pragma once
// The sales return "XTD" on the goods document: member in KHBM / KHMC, paid SF, lines priced at
// the retail price with the discount in force, amounts to 2 places, margin and points; after
// every change of the lines the paid amount takes the whole refund and ZML and JF follow.

#include "services/goods_document.h"
#include "services/sales/sales_lookup.h"

#include <functional>

namespace lanxu::sales {

// 'pointsUnit' gives the company's money per point at the moment of each edit.
GoodsDocumentSpec salesReturnDocumentSpec(std::function<Decimal()> pointsUnit);

// The line of a returned goods: ZQDJ the retail price LSJ, JJ the goods' purchase price, the
// goods' flags and JFGZ, ZK the member discount (1 when the goods may not be discounted), then DJ,
// JE, margin and points as a changed discount computes them. Throws LineError (points divisor 0).
SalesLine returnedLine(const GoodsHit& goods, const Decimal& memberDiscount, const LineRules& rules);

}  // namespace lanxu::sales
