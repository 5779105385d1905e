#pragma once
// The sales ranking, the performance summary per handler and its commission detail: approved
// sales less sales returns of a day range. Withdrawals count nowhere: their deposit sold the
// goods. Commissions come from the goods' current TSL (per unit) and TJE (a fraction of the
// amount); lines of goods deleted since keep their quantity and amount with no commission.

#include "services/reports/report_query.h"

#include <QDate>
#include <QString>
#include <vector>

namespace lanxu::reports {

struct SalesRangeOptions {
    QDate from;
    QDate to;           // both included
    QString warehouse;  // empty or "全部": every warehouse
};

// From the movement ledger, one row per goods code in code order: SPBM, SPMC, TXM, XH, DW, SCCJ
// (empty), SXSL, SXJE, SXML (sales less returns) and MC (empty). Texts are the goods', else
// those of a sales or return line of that code; withdrawals do not count.
Statement salesRanking(const SalesRangeOptions& options, db::Dialect dialect);
std::vector<db::ColumnDef> salesRankingColumns();

// One row per handler JBR in name order: MC (the handler), XSSL, XSJE, THSL, THJE, SJSL, SJJE,
// TC_SL, TC_JE, HJ.
Statement performanceSummary(const SalesRangeOptions& options);
std::vector<db::ColumnDef> performanceColumns();

// The handler's lines in date, kind and number order: SORT (1 sale, 2 return), RQ, LX, ID, SPBM,
// SPMC, XH, DW, SCCJ, SL, DJ, JE, LR (DJ, JE and LR empty when 0), TSL, TJE, ZTSL, ZTJE, HJ; a
// return's quantity, amount, margin and commissions negated.
Statement commissionDetail(const SalesRangeOptions& options, const QString& handler);
std::vector<db::ColumnDef> commissionColumns();

}  // namespace lanxu::reports
