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
    const int from = db::ledgerDay(o.from);
    const int toNext = db::ledgerDay(o.to.addDays(1));
    const int until = std::max(from, toNext);
    const bool oneWarehouse = !o.warehouse.isEmpty() && o.warehouse != All;

    Statement st;
    st.params << DeletedGoodsRemark << from << toNext << until;
    // Transfers move stock between warehouses: they count only for one warehouse.
    QString where = QStringLiteral("l.RQBM < ? AND l.YDLX BETWEEN %1 AND %2")
                        .arg(code(LedgerMove::Receipt),
                             code(oneWarehouse ? LedgerMove::TransferIn : LedgerMove::Stocktaking));
    if (oneWarehouse) {
        where += QStringLiteral(" AND l.CKBM = ?");
        st.params << o.warehouse;
    }
    if (!o.category.isEmpty() && o.category != QLatin1String("%")) {
        where += QStringLiteral(" AND l.SPBM IN (SELECT BM FROM BM_SP WHERE LB LIKE ? ESCAPE '\\')");
        st.params << likeLiteral(o.category) + QLatin1Char('%');
    }
    // Rows come by move and goods from a covering index, each tested only by its day; the moves
    // of a goods are then added up by direction. Every row read lies before the range or in it,
    // so the opening quantity is the whole less the range.
    auto moves = [&code](std::initializer_list<LedgerMove> list) {
        QStringList codes;
        for (LedgerMove m : list)
            codes << code(m);
        return QStringLiteral("k.YDLX IN (%1)").arg(codes.join(QStringLiteral(", ")));
    };
    st.sql =
        QStringLiteral(
            "SELECT g.SPBM, s.MC AS SPMC, s.XH, s.SCCJ, g.QCSL, "
            "g.RK + CASE WHEN g.PD > 0 THEN g.PD ELSE 0 END AS RKSL, "
            "g.CK + CASE WHEN g.PD < 0 THEN -g.PD ELSE 0 END AS CKSL, "
            "g.QCSL + g.RK - g.CK + g.PD AS JCSL, "
            "CASE WHEN s.BM IS NULL THEN ? ELSE s.BZ END AS BZ "
            "FROM (SELECT k.SPBM, SUM(k.ZS - k.FW) AS QCSL, "
            "SUM(CASE WHEN %1 THEN k.FW ELSE 0 END) AS RK, "
            "SUM(CASE WHEN %2 THEN -k.FW ELSE 0 END) AS CK, "
            "SUM(CASE WHEN %3 THEN k.FW ELSE 0 END) AS PD "
            "FROM (SELECT l.YDLX, l.SPBM, SUM(l.KCSL) AS ZS, "
            "SUM(CASE WHEN l.RQBM >= ? AND l.RQBM < ? THEN l.KCSL ELSE 0 END) AS FW "
            "FROM %4 WHERE %5 GROUP BY l.YDLX, l.SPBM) k GROUP BY k.SPBM) g "
            "LEFT JOIN BM_SP s ON s.BM = g.SPBM%6 ORDER BY g.SPBM")
            .arg(moves({LedgerMove::Receipt, LedgerMove::SalesReturn, LedgerMove::TransferIn}),
                 moves({LedgerMove::Sale, LedgerMove::Withdrawal, LedgerMove::PurchaseReturn, LedgerMove::TransferOut}),
                 moves({LedgerMove::Stocktaking}),
                 db::ledgerThrough(dialect, oneWarehouse ? db::LedgerIndex::Warehouse : db::LedgerIndex::Moves,
                                   QStringLiteral("l")),
                 where, o.hideZero ? QStringLiteral(" WHERE g.QCSL + g.RK - g.CK + g.PD <> 0") : QString());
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
