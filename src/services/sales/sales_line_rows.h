#pragma once
// Sales lines (XSD_MX) and sales-return lines (XTD_MX) as record-set rows: the computed columns
// read into a SalesLine and written back, the line arithmetic that the goods document runs after
// SL, DJ, ZK or JE changed, and the margin and points totals of the header.

#include "db/recordset.h"
#include "services/sales/sales_line.h"
#include "services/sales/sales_lookup.h"

#include <QVariantMap>
#include <functional>

namespace lanxu::sales {

// The computed columns of a line row (empty numbers count as 0; an empty TJFJE stays empty).
SalesLine salesLineOf(const db::RecordSet& lines, int row);
// The columns ZQDJ, ZK, DJ, SL, JE, JJ, ML, TDZ, TJF, TJFJE, JFGZ, MXJF of a line, to write
// into a row as they stand (GoodsDocument::writeLine).
QVariantMap salesLineValues(const SalesLine& line);

// The line arithmetic after a column changed: SL or DJ (amount), ZK (discounted price, amount),
// JE or JJ (margin and points). A LineError (a points divisor of 0) is thrown before the row changes,
// so it keeps everything but the changed column.
void recomputeSalesLine(db::RecordSet& lines, int row, QStringView column, const LineRules& rules);

// A line of 'lineTable' filled from a goods row: its goods columns SPBM, SPMC, XH, TXM, DW,
// SCCJ (goodsLineTexts: cut to the line's columns) and the computed columns of 'line'
// (salesLineValues).
QVariantMap goodsLineValues(QStringView lineTable, const GoodsHit& goods, const SalesLine& line);

// A value typed into SL, DJ, ZK, JE or JJ, computed on the line before it is stored: throws
// LineError when the change would be refused (a discount on goods that may not be discounted, a
// points divisor of 0), so that the line stays as it was. Other columns pass.
void checkTypedLineValue(const db::RecordSet& lines, int row, QStringView column, const QVariant& value,
                         const LineRules& rules);

// GoodsDocumentSpec::lineAmount of a sales window; 'rules' is read at each change (the price
// decimals of the login, the company's points unit when the window was shown).
std::function<void(db::RecordSet&, int, QStringView, int)> salesLineAmount(std::function<LineRules()> rules);

// The header's ZML (sum of ML) and JF (whole part of the sum of MXJF, 0 for "999") times
// 'pointsFactor' (2 after "双倍积分").
void writeSalesTotals(db::RecordSet& header, const db::RecordSet& lines, const Decimal& pointsFactor = Decimal(1));

}  // namespace lanxu::sales
