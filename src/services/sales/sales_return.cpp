/*
 * Describes the sales return to the generic goods document and builds the line a returned goods
 * starts with. The spec names the return's number kind, tables and member columns, lets the paid
 * amount follow the total, and after each change of the lines rewrites the sales totals of the
 * header from the lines.
 */
#include "services/sales/sales_return.h"

#include "services/sales/sales_line_rows.h"
#include "session/app_context.h"

namespace lanxu::sales {

GoodsDocumentSpec salesReturnDocumentSpec(std::function<Decimal()> pointsUnit)
{
    GoodsDocumentSpec s;
    s.numberKind = QStringLiteral("XTD");
    s.headerTable = QStringLiteral("XTD_ZB");
    s.lineTable = QStringLiteral("XTD_MX");
    s.partyCode = QStringLiteral("KHBM");
    s.partyName = QStringLiteral("KHMC");
    s.paid = QStringLiteral("SF");
    s.paidTakesTotal = true;
    // The rules are built inside the lambda, so the login's price decimals and the points unit are
    // read anew at every edit.
    s.lineAmount = salesLineAmount([pointsUnit] {
        return LineRules::salesReturn(app().login().PriceDecimals, pointsUnit());
    });
    // The cost is the clerk's to correct on a return (right "10"): the margin follows it.
    s.amountColumns << QStringLiteral("JJ");
    s.moreTotals = [](db::RecordSet& header, const db::RecordSet& lines) { writeSalesTotals(header, lines); };
    return s;
}

SalesLine returnedLine(const GoodsHit& goods, const Decimal& memberDiscount, const LineRules& rules)
{
    SalesLine line;
    line.SL = 1;
    // Price level 0 is the undiscounted starting price; withDiscount derives the rest of the line
    // from it.
    line.ZQDJ = priceAtLevel(goods.prices, 0);
    line.JJ = goods.JJ;
    line.TDZ = goods.TDZ;
    line.TJF = goods.TJF;
    line.JFGZ = goods.JFGZ;
    // Goods whose TDZ flag is false take a discount of 1 instead of the member's.
    return withDiscount(std::move(line), goods.TDZ ? memberDiscount : Decimal(1), rules);
}

}  // namespace lanxu::sales
