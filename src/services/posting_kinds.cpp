// The kinds of posted documents. Each row names the document's tables and its rules: the stock
// moves of a line (as on approval; cancellation reverses them) and the steps after the lines.

#include "services/stock_posting.h"

#include "services/cash_postings.h"
#include "services/points_posting.h"
#include "services/sales/sales_posting.h"
#include "services/stock_document_kinds.h"

#include <map>

namespace lanxu {

StockMove goodsLineMove(Posting& p, int line)
{
    StockMove m;
    m.warehouse = p.headerText(u"CKBM");
    m.goods = p.lineText(line, u"SPBM");
    m.batch = p.lineText(line, u"SCPH");
    m.expiry = p.line(line, u"YXQZ");
    return m;
}

bool lineHasGoods(Posting& p, int line)
{
    return !p.lineText(line, u"SPBM").isEmpty();
}

namespace {

// Purchase documents: a receipt (+1) brings quantity and amount into stock and raises the
// supplier's purchases LJJE and debt ZHQK by the total and the owed amount; a return (-1) takes
// them out again. Negative stock only warns.
PostingKind purchaseKind(const char* header, const char* lines, int direction)
{
    PostingKind k;
    k.headerTable = QString::fromLatin1(header);
    k.lineTable = QString::fromLatin1(lines);
    k.settledColumn = QStringLiteral("HK");
    k.lineMoves = [direction](Posting& p, int line) {
        if (!lineHasGoods(p, line))
            return;
        StockMove m = goodsLineMove(p, line);
        m.quantity = p.lineDecimal(line, u"SL") * direction;
        m.value = p.lineDecimal(line, u"JE") * direction;
        m.costPlaces = p.settings().priceDecimals;
        m.negative = NegativeStock::Warn;
        m.negativeText = NegativeStockWarningText;
        p.moveStock(std::move(m));
    };
    k.afterLines = [direction](Posting& p) {
        p.moveBalance(QStringLiteral("BM_GHS"), p.headerText(u"GHSBM"),
                      {{QStringLiteral("LJJE"), p.headerDecimal(u"ZJE") * direction},
                       {QStringLiteral("ZHQK"), p.headerDecimal(u"QK") * direction}});
    };
    return k;
}

const std::map<QString, PostingKind>& kinds()
{
    static const std::map<QString, PostingKind> table{
        {QStringLiteral("RKD"), purchaseKind("RKD_ZB", "RKD_MX", +1)},
        {QStringLiteral("THD"), purchaseKind("THD_ZB", "THD_MX", -1)},
        {QStringLiteral("XSD"), sales::salePostingKind()},
        {QStringLiteral("XTD"), sales::salesReturnPostingKind()},
        {QStringLiteral("SKD"), settlementPostingKind(receiptSettlement())},
        {QStringLiteral("FKD"), settlementPostingKind(paymentSettlement())},
        {QStringLiteral("CZD"), rechargePostingKind()},
        {QStringLiteral("PDD"), stocktakingPostingKind()},
        {QStringLiteral("DBD"), transferPostingKind()},
        {QStringLiteral("DJFD"), pointsRedemptionPostingKind()},
    };
    return table;
}

}  // namespace

const PostingKind* findPostingKind(QStringView numberKind)
{
    const auto it = kinds().find(numberKind.toString().toUpper());
    return it == kinds().end() ? nullptr : &it->second;
}

}  // namespace lanxu
