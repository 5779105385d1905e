#include "services/reports/movement_summary.h"

#include "db/movement_ledger.h"

namespace lanxu::reports {

namespace {

const QString All = QStringLiteral("全部");

}  // namespace

Statement movementSummary(const MovementSummaryOptions& o, db::Dialect dialect)
{
    using db::LedgerMove;
    auto code = [](LedgerMove m) { return QString::number(int(m)); };
    // Whole days: the range ends before the day after 'to'; the opening quantity counts every
    // day before 'from', even when 'to' lies before it.
    const QDate toNext = o.to.addDays(1);
    const QDate until = std::max(o.from, toNext);
    const bool oneWarehouse = !o.warehouse.isEmpty() && o.warehouse != All;

    Statement st;
    st.params << DeletedGoodsRemark << o.from << o.from << toNext << o.from << toNext << o.from << toNext << until;
    // Transfers move stock between warehouses: they count only for one warehouse. The rows come
    // in goods order from a covering index, each tested by its move code only.
    QString where = QStringLiteral("l.RQ < ? AND l.YDLX BETWEEN %1 AND %2")
                        .arg(code(LedgerMove::Receipt),
                             code(oneWarehouse ? LedgerMove::Transfer : LedgerMove::Stocktaking));
    if (oneWarehouse) {
        where += QStringLiteral(" AND l.CKBM = ?");
        st.params << o.warehouse;
    }
    if (!o.category.isEmpty() && o.category != QLatin1String("%")) {
        where += QStringLiteral(" AND l.SPBM IN (SELECT BM FROM BM_SP WHERE LB LIKE ? ESCAPE '\\')");
        st.params << likeLiteral(o.category) + QLatin1Char('%');
    }
    const QString inRange = QStringLiteral("l.RQ >= ? AND l.RQ < ? AND ");
    const QString in = QStringLiteral("(l.YDLX <= %1 OR (l.YDLX = %2 AND l.KCSL > 0))")
                           .arg(code(LedgerMove::SalesReturn), code(LedgerMove::Transfer));
    const QString out = QStringLiteral("(l.YDLX BETWEEN %1 AND %2 OR (l.YDLX = %3 AND l.KCSL < 0))")
                            .arg(code(LedgerMove::Sale), code(LedgerMove::PurchaseReturn), code(LedgerMove::Transfer));
    const QString stocktaking = QStringLiteral("l.YDLX = ") + code(LedgerMove::Stocktaking);
    st.sql =
        QStringLiteral(
            "SELECT g.SPBM, s.MC AS SPMC, s.XH, s.SCCJ, g.QCSL, "
            "g.RK + CASE WHEN g.PD > 0 THEN g.PD ELSE 0 END AS RKSL, "
            "g.CK + CASE WHEN g.PD < 0 THEN -g.PD ELSE 0 END AS CKSL, "
            "g.QCSL + g.RK - g.CK + g.PD AS JCSL, "
            "CASE WHEN s.BM IS NULL THEN ? ELSE s.BZ END AS BZ "
            "FROM (SELECT l.SPBM, "
            "SUM(CASE WHEN l.RQ < ? THEN l.KCSL ELSE 0 END) AS QCSL, "
            "SUM(CASE WHEN %1%5 THEN l.KCSL ELSE 0 END) AS RK, "
            "SUM(CASE WHEN %1%6 THEN -l.KCSL ELSE 0 END) AS CK, "
            "SUM(CASE WHEN %1%7 THEN l.KCSL ELSE 0 END) AS PD "
            "FROM %2 WHERE %3 GROUP BY l.SPBM) g "
            "LEFT JOIN BM_SP s ON s.BM = g.SPBM%4 ORDER BY g.SPBM")
            .arg(inRange,
                 db::ledgerThrough(dialect, oneWarehouse ? db::LedgerIndex::Warehouse : db::LedgerIndex::Goods,
                                   QStringLiteral("l")),
                 where, o.hideZero ? QStringLiteral(" WHERE g.QCSL + g.RK - g.CK + g.PD <> 0") : QString(), in, out,
                 stocktaking);
    return st;
}

std::vector<db::ColumnDef> movementSummaryColumns()
{
    std::vector<db::ColumnDef> out;
    const int scale = db::findColumn(db::MovementLedgerTable, u"KCSL")->scale;
    for (const char* name : {"QCSL", "RKSL", "CKSL", "JCSL"})
        out.push_back({QString::fromLatin1(name), db::ColumnType::Decimal, 0, scale, false});
    return out;
}

}  // namespace lanxu::reports
