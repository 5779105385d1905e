/*
 * Builds the posting kinds of stocktaking and transfer documents for the generic stock posting:
 * each supplies a callback that turns one document line into stock moves and a check that runs
 * after the lines.
 */
#include "services/stock_document_kinds.h"

#include <QSet>

namespace lanxu {

namespace {

// The stock row of a line as the database compares it: without case, an empty batch as " ".
QString stockKeyOf(Posting& p, int line)
{
    QString batch = p.lineText(line, u"SCPH");
    if (batch.isEmpty())
        batch = QStringLiteral(" ");
    // The QChar(0) keeps goods and batch from running together, and an empty batch becomes " ",
    // the no-batch row of the stock table, so both spellings are treated as one row.
    return (p.lineText(line, u"SPBM") + QChar(0) + batch).toCaseFolded();
}

// The first repeated row fails the posting, since fail throws.
void refuseRepeatedStockRows(Posting& p)
{
    QSet<QString> seen;
    for (int line = 0; line < p.lineCount(); ++line) {
        // Lines without goods have no stock row and are skipped.
        if (!lineHasGoods(p, line))
            continue;
        if (!seen.contains(stockKeyOf(p, line))) {
            seen.insert(stockKeyOf(p, line));
            continue;
        }
        p.fail(QStringLiteral("商品“%1”批号“%2”在单据中出现了两次，请删除重复的行！")
                   .arg(p.lineText(line, u"SPBM"), p.lineText(line, u"SCPH")));
    }
}

void requireTransferWarehouses(Posting& p)
{
    if (p.headerText(u"CKBM").isEmpty() || p.headerText(u"DRCKBM").isEmpty())
        p.fail(NoTransferWarehousesText);
}

}  // namespace

PostingKind stocktakingPostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("PDD_ZB");
    k.lineTable = QStringLiteral("PDD_MX");
    k.lineMoves = [](Posting& p, int line) {
        // Run once, from the first line, before any move; a document without lines needs no check.
        if (line == 0)
            refuseRepeatedStockRows(p);
        if (!lineHasGoods(p, line))
            return;
        StockMove m = goodsLineMove(p, line);
        m.quantity = p.lineDecimal(line, u"YKSL");
        // A null TZJE marks a line approved before the column existed, so its cancellation takes
        // off YKJE instead.
        const bool kept = !p.line(line, u"TZJE").isNull();
        m.value = p.lineDecimal(line, kept ? u"TZJE" : u"YKJE");
        if (p.approving()) {
            // On approval this replaces the row's value rather than adding to it: JE 100 with YKJE
            // -20 sets the value to 80, and the change is written back to TZJE.
            m.valueOnApproval = p.lineDecimal(line, u"JE") + p.lineDecimal(line, u"YKJE");
            m.keepMovedValue = QStringLiteral("TZJE");
        }
        m.costPlaces = 2;
        m.negative = NegativeStock::Refuse;
        m.negativeText = NegativeStockWarningText;
        p.moveStock(std::move(m));
    };
    k.afterLines = [](Posting& p) {
        if (p.headerText(u"CKBM").isEmpty())
            p.fail(NoWarehouseText);
    };
    return k;
}

PostingKind transferPostingKind()
{
    PostingKind k;
    k.headerTable = QStringLiteral("DBD_ZB");
    k.lineTable = QStringLiteral("DBD_MX");
    k.lineMoves = [](Posting& p, int line) {
        // Checked on every line, before the goods test, so a header without both warehouses fails
        // at the first line; afterLines repeats the check for a document without lines.
        requireTransferWarehouses(p);
        if (!lineHasGoods(p, line))
            return;
        // The source move comes first and takes SL and JE out; the second puts the same amounts
        // into DRCKBM.
        for (const bool source : {true, false}) {
            StockMove m = goodsLineMove(p, line);
            const int direction = source ? -1 : +1;
            if (!source)
                m.warehouse = p.headerText(u"DRCKBM");
            m.quantity = p.lineDecimal(line, u"SL") * direction;
            m.value = p.lineDecimal(line, u"JE") * direction;
            m.costPlaces = p.settings().priceDecimals;
            if (source) {
                m.negative = NegativeStock::Warn;
                m.negativeText = NegativeStockWarningText;
            }
            p.moveStock(std::move(m));
        }
    };
    k.afterLines = requireTransferWarehouses;
    return k;
}

}  // namespace lanxu
