#pragma once
// The movement summary: per goods, the stock quantity before a day range, added and removed
// within it and left at its end, from the movement ledger and its totals in one grouped statement.

#include "services/reports/report_query.h"

#include <QDate>
#include <QString>

namespace lanxu::reports {

inline const QString DeletedGoodsRemark = QStringLiteral("该商品可能已删除！");

struct MovementSummaryOptions {
    QDate from;
    QDate to;            // included; before 'from': nothing is counted in the range
    QString warehouse;   // empty or "全部": every warehouse (transfers then stay out)
    QString category;    // empty or "%": every goods, else the goods whose LB begins with it
    bool hideZero = false;  // only goods whose JCSL is not 0
};

// Rows SPBM, SPMC, XH, SCCJ, QCSL, RKSL, CKSL, JCSL, BZ in goods order, one per goods with a
// counted movement up to the range's end. Receipts and sales returns add (RKSL), sales and
// purchase returns remove (CKSL; a deposit moves no stock, its withdrawal does), the net
// stocktaking of the range adds when positive and removes otherwise; with a warehouse chosen its
// transfers count in and out. Goods no longer in BM_SP keep their row with BZ DeletedGoodsRemark.
Statement movementSummary(const MovementSummaryOptions& options, db::Dialect dialect);

// Types of the computed columns (QCSL, RKSL, CKSL, JCSL).
std::vector<db::ColumnDef> movementSummaryColumns();

}  // namespace lanxu::reports
