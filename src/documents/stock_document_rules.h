#pragma once
// The rules of the stock documents without widgets: the stocktaking ("盘点单", PDD) and the
// transfer between warehouses ("调拨单", DBD) on the goods document controller.

#include "services/goods_document.h"

#include <QVariantMap>

namespace lanxu::documents {

// PDD_ZB / PDD_MX: no party; ZSL and ZJE sum YKSL and YKJE; lines without goods are kept; the
// warehouse is fixed once the document has lines; no number stepping below zero matters (none).
GoodsDocumentSpec stocktakingSpec();
// XSL changed: YKSL := XSL - SL; XSL or XJE changed: YKJE := YKSL x XJE (2 places).
void stocktakingLineAmount(db::RecordSet& lines, int row, QStringView column, int priceDecimals);
// The line's batch changed: SL, XJE and JE from that batch's stock row of the document's
// warehouse (0 when there is none), then YKSL := XSL - SL and YKJE := YKSL x XJE (2 places).
void readStocktakingBatch(GoodsDocument& doc, int row);
// Fills a stocktaking line from a goods and stock row (BM, MC, TXM, XH, DW, SCCJ, SCPH, YXQZ,
// KCSL, KCJE, CBJJ): book and counted quantity KCSL, unit cost CBJJ, book value KCJE, no gain.
void fillStocktakingLine(GoodsDocument& doc, int row, const QVariantMap& stock);
// "生 成": appends a line for every stock row of the document's warehouse not yet listed (the
// rows of quantity 0 only with 'includeZero'), in category, goods and batch order. Returns the
// number of lines appended; the document must be open, not approved, with a warehouse.
int generateStocktakingLines(GoodsDocument& doc, bool includeZero);

// DBD_ZB / DBD_MX: no party; both warehouses required; Ctrl+Down stops at ...00000.
GoodsDocumentSpec transferSpec();
// Fills a transfer line from a goods and source stock row: quantity 1 at the row's CBJJ (0
// without a row); the batch and, for a batch, its expiry.
void fillTransferLine(GoodsDocument& doc, int row, const QVariantMap& stock);

// The goods search of both: goods matching the text (code, barcode or pinyin, "%" and "_" kept
// as wildcards) with their stock rows in the warehouse. NOFKC "F" lists goods without a row too,
// "T" only rows of positive quantity. 'params' receives the bound values.
QString stockSearchSql(const QString& warehouse, const QString& text, const QString& nofkc, QVariantList& params);

}  // namespace lanxu::documents
