/*
 * Document specs and line rules for stocktaking and transfer documents. A stocktaking line
 * compares the counted quantity XSL with the book quantity SL and values the difference at XJE.
 * Lines come from a single fill, a reload when the batch changes, or a bulk generation over the
 * whole warehouse. Transfer lines start at quantity 1, priced at the average cost. Rows are
 * matched by goods code and batch, case-folded, with " " marking the absence of a batch, and
 * stockSearchSql builds the goods search both documents share.
 */
#include "documents/stock_document_rules.h"

#include "base/operator_ui.h"
#include "services/stock_document_kinds.h"

#include <QSet>
#include <QSqlQuery>

namespace lanxu::documents {

namespace {

const QString Hint = QStringLiteral("提示");
const QString NoBatch = QStringLiteral(" ");

QVariant num(const Decimal& d)
{
    return QVariant::fromValue(d);
}

Decimal decimalOf(const QVariant& v)
{
    return Decimal::fromVariant(v);
}

// A line's stock row as the database compares it: without case, an empty batch as " ".
QString stockKey(const QString& goods, const QString& batch)
{
    // The QChar(0) separator keeps goods "AB" with batch "C" apart from goods "A" with batch "BC".
    // An empty batch and " " give the same key.
    return (goods + QChar(0) + (batch.isEmpty() ? NoBatch : batch)).toCaseFolded();
}

bool isBatch(const QString& batch)
{
    return !batch.isEmpty() && batch != NoBatch;
}

// The goods columns of a line of 'lineTable', the batch and the expiry (with
// 'expiryOnlyForBatch' only for a batch).
QVariantMap goodsColumns(QStringView lineTable, const QVariantMap& stock, bool expiryOnlyForBatch)
{
    QVariantMap line = goodsLineTexts(lineTable, stock);
    line.insert(QStringLiteral("SCPH"), stock.value(QStringLiteral("SCPH")));
    const bool batch = isBatch(stock.value(QStringLiteral("SCPH")).toString());
    // Transfer passes true and clears the expiry for lines without a batch; stocktaking keeps
    // whatever the stock row holds.
    line.insert(QStringLiteral("YXQZ"), expiryOnlyForBatch && !batch ? QVariant() : stock.value(QStringLiteral("YXQZ")));
    return line;
}

}  // namespace

// ---- stocktaking

GoodsDocumentSpec stocktakingSpec()
{
    GoodsDocumentSpec s;
    s.numberKind = QStringLiteral("PDD");
    s.headerTable = QStringLiteral("PDD_ZB");
    s.lineTable = QStringLiteral("PDD_MX");
    s.computeOwed = false;
    s.lineAmount = stocktakingLineAmount;
    s.amountColumns = {QStringLiteral("XSL"), QStringLiteral("XJE")};
    s.totalQuantity = QStringLiteral("YKSL");
    s.totalAmount = QStringLiteral("YKJE");
    s.dropLinesWithoutGoods = false;
    s.warehouseFixedByLines = true;
    s.batchChanged = readStocktakingBatch;
    s.warnLostLines = false;
    // Each check applies to one purpose: Save needs at least one line, and Approve needs a
    // warehouse.
    s.check = [](GoodsDocument& doc, DocumentCheck purpose) {
        if (purpose == DocumentCheck::Save && doc.lines().rowCount() == 0) {
            ui().message(QStringLiteral("请先选择您要盘点的商品！"), Hint);
            return false;
        }
        if (purpose == DocumentCheck::Approve && doc.header().text(0, u"CKBM").isEmpty()) {
            ui().message(NoWarehouseText, QStringLiteral("提示："), MsgIcon::Warning);
            return false;
        }
        return true;
    };
    return s;
}

void stocktakingLineAmount(db::RecordSet& lines, int row, QStringView column, int)
{
    // YKSL is recomputed only when XSL changed; YKJE is recomputed on every call. For example, XSL
    // 12 and SL 10 give YKSL 2, and with XJE 3.5, YKJE is 7.00.
    if (column.compare(u"XSL", Qt::CaseInsensitive) == 0)
        lines.setValue(row, u"YKSL", num(lines.decimal(row, u"XSL") - lines.decimal(row, u"SL")));
    lines.setValue(row, u"YKJE", num((lines.decimal(row, u"YKSL") * lines.decimal(row, u"XJE")).rounded(2)));
}

void readStocktakingBatch(GoodsDocument& doc, int row)
{
    db::RecordSet& lines = doc.lines();
    const QString batch = lines.text(row, u"SCPH");
    // The stock row compares batches without case; an empty batch is the row without one.
    QSqlQuery q = doc.database().exec(
        QStringLiteral("SELECT KCSL, CBJJ, KCJE FROM KC_KCDTB WHERE CKBM = ? AND SPBM = ? AND SCPH = ?"),
        {doc.header().text(0, u"CKBM"), lines.text(row, u"SPBM"), batch.isEmpty() ? NoBatch : batch});
    const bool found = q.next();
    const Decimal quantity = found ? decimalOf(q.value(0)) : Decimal(0);
    const Decimal cost = found ? decimalOf(q.value(1)) : Decimal(0);
    lines.setValue(row, u"SL", num(quantity));
    lines.setValue(row, u"XJE", num(cost));
    lines.setValue(row, u"JE", num(found ? decimalOf(q.value(2)) : Decimal(0)));
    // The gain or loss against the book just read, as a count typed into the line gives it.
    stocktakingLineAmount(lines, row, u"XSL", 0);
}

void fillStocktakingLine(GoodsDocument& doc, int row, const QVariantMap& stock)
{
    QVariantMap line = goodsColumns(doc.kind().lineTable, stock, false);
    const Decimal quantity = decimalOf(stock.value(QStringLiteral("KCSL")));
    line.insert(QStringLiteral("SL"), num(quantity));
    line.insert(QStringLiteral("XJE"), num(decimalOf(stock.value(QStringLiteral("CBJJ")))));
    line.insert(QStringLiteral("JE"), num(decimalOf(stock.value(QStringLiteral("KCJE")))));
    line.insert(QStringLiteral("XSL"), num(quantity));
    // The gain or loss of the count against this goods' book.
    doc.fillLine(row, line, {QStringLiteral("XSL")});
}

int generateStocktakingLines(GoodsDocument& doc, bool includeZero)
{
    const QString warehouse = doc.header().text(0, u"CKBM");
    // With no editable lines or no warehouse, nothing is added and the result is 0.
    if (!doc.canEditLines() || warehouse.isEmpty())
        return 0;
    db::RecordSet& lines = doc.lines();
    QSet<QString> listed;
    // Keys of the lines already present keep a second run from adding the same goods and batch
    // again. The set also grows inside the loop, so duplicate query rows are skipped.
    for (int r = 0; r < lines.rowCount(); ++r)
        listed.insert(stockKey(lines.text(r, u"SPBM"), lines.text(r, u"SCPH")));

    QSqlQuery q = doc.database().exec(
        QStringLiteral("SELECT S.BM, S.MC, S.TXM, S.XH, S.DW, K.SCPH, K.YXQZ, K.KCSL, K.KCJE, K.CBJJ "
                       "FROM BM_SP S, KC_KCDTB K WHERE S.BM = K.SPBM AND K.CKBM = ?%1 "
                       "ORDER BY S.LB, S.BM, K.SCPH")
            .arg(includeZero ? QString() : QStringLiteral(" AND K.KCSL <> 0")),
        {warehouse});
    int added = 0;
    doc.editInBatch([&] {
        // Line numbers continue from the document's next number, one per added row.
        int number = doc.nextLineNumber();
        while (q.next()) {
            const QString goods = q.value(0).toString();
            const QString batch = q.value(5).toString();
            if (listed.contains(stockKey(goods, batch)))
                continue;
            listed.insert(stockKey(goods, batch));
            const int r = lines.appendRow();
            lines.setValue(r, u"ID", doc.number());
            lines.setValue(r, u"DJXH", number++);
            QVariantMap texts = goodsLineTexts(doc.kind().lineTable, {{QStringLiteral("BM"), goods},
                                                                            {QStringLiteral("MC"), q.value(1)},
                                                                            {QStringLiteral("TXM"), q.value(2)},
                                                                            {QStringLiteral("XH"), q.value(3)},
                                                                            {QStringLiteral("DW"), q.value(4)}});
            texts.remove(QStringLiteral("SCCJ"));  // the list does not read it
            for (auto t = texts.cbegin(); t != texts.cend(); ++t)
                lines.setValue(r, t.key(), t.value());
            lines.setValue(r, u"SCPH", batch);
            // An expiry is written only for a real batch with a non-null date.
            if (!q.value(6).isNull() && isBatch(batch))
                lines.setValue(r, u"YXQZ", q.value(6));
            const QVariant quantity = num(decimalOf(q.value(7)));
            lines.setValue(r, u"SL", quantity);
            // The count starts equal to the book quantity, so YKSL and YKJE are set to zero
            // directly instead of going through stocktakingLineAmount.
            lines.setValue(r, u"XSL", quantity);
            lines.setValue(r, u"YKSL", num(Decimal(0)));
            lines.setValue(r, u"JE", num(decimalOf(q.value(8))));
            lines.setValue(r, u"XJE", num(decimalOf(q.value(9))));
            lines.setValue(r, u"YKJE", num(Decimal(0)));
            ++added;
        }
    });
    return added;
}

// ---- transfer

GoodsDocumentSpec transferSpec()
{
    GoodsDocumentSpec s;
    s.numberKind = QStringLiteral("DBD");
    s.headerTable = QStringLiteral("DBD_ZB");
    s.lineTable = QStringLiteral("DBD_MX");
    s.computeOwed = false;
    s.lineAmount = purchaseLineAmount;  // SL or DJ: JE := SL x DJ money-rounded to 2 places
    s.amountColumns = {QStringLiteral("SL"), QStringLiteral("DJ")};
    s.clearedOnNew = {QStringLiteral("DRCKBM"), QStringLiteral("DRCKMC")};
    s.numberStepStopsAtZero = true;
    s.check = [](GoodsDocument& doc, DocumentCheck purpose) {
        // Both warehouses are checked before the lines, for saving and for approving alike.
        if (doc.header().text(0, u"CKBM").isEmpty() || doc.header().text(0, u"DRCKBM").isEmpty()) {
            // The save button's text has no "!".
            ui().message(purpose == DocumentCheck::Save ? QStringLiteral("请选择调出调入仓库") : NoTransferWarehousesText,
                         Hint, MsgIcon::Information);
            return false;
        }
        if (doc.lines().rowCount() == 0) {
            ui().message(QStringLiteral("请先选择商品！"), Hint, MsgIcon::Information);
            return false;
        }
        return true;
    };
    return s;
}

void fillTransferLine(GoodsDocument& doc, int row, const QVariantMap& stock)
{
    QVariantMap line = goodsColumns(doc.kind().lineTable, stock, true);
    // With SL 1 and DJ taken from CBJJ, filling through DJ gives JE equal to the cost, e.g. CBJJ
    // 4.5 gives JE 4.50.
    line.insert(QStringLiteral("SL"), num(Decimal(1)));
    line.insert(QStringLiteral("DJ"), num(decimalOf(stock.value(QStringLiteral("CBJJ")))));
    doc.fillLine(row, line, {QStringLiteral("DJ")});
}

// ---- both

QString stockSearchSql(const QString& warehouse, const QString& text, const QString& nofkc, QVariantList& params)
{
    // params is overwritten, not appended to. The one pattern is bound three times, once each for
    // BM, TXM and JP.
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    params = {warehouse, like, like, like};
    // For nofkc "F", a LEFT JOIN keeps goods without a stock row, whose stock columns are then
    // null. Any other value uses an INNER JOIN, and "T" also keeps only rows with KCSL > 0.
    return QStringLiteral("SELECT S.BM, S.MC, S.TXM, S.XH, S.DW, S.SCCJ, K.SCPH, K.YXQZ, K.KCSL, K.CBJJ, K.KCJE "
                          "FROM BM_SP S %1 (SELECT * FROM KC_KCDTB WHERE CKBM = ?%2) K ON S.BM = K.SPBM "
                          "WHERE (S.BM LIKE ? OR S.TXM LIKE ? OR S.JP LIKE ?) ORDER BY S.LB, S.BM, K.SCPH")
        .arg(nofkc == QLatin1String("F") ? QStringLiteral("LEFT JOIN") : QStringLiteral("INNER JOIN"),
             nofkc == QLatin1String("T") ? QStringLiteral(" AND KCSL > 0") : QString());
}

}  // namespace lanxu::documents
