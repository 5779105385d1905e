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
    const db::LedgerSpan span = db::ledgerSpan(o.from, std::max(o.from, toNext));
    const bool oneWarehouse = !o.warehouse.isEmpty() && o.warehouse != All;
    const QString warehouse = oneWarehouse ? o.warehouse : db::EveryWarehouse;
    // Transfers move stock between warehouses: they count only for one warehouse.
    const QString counted = QStringLiteral("YDLX BETWEEN %1 AND %2")
                                .arg(code(LedgerMove::Receipt),
                                     code(oneWarehouse ? LedgerMove::TransferIn : LedgerMove::Stocktaking));

    // Each goods' moves: everything ever (QC) less what lies on or after 'from': the range's
    // whole years and those after it from the totals, the other days from the ledger; of those,
    // the ones before the range's end count in it (FW). N counts the rows before the end, so
    // goods moved only later stay out.
    Statement st;
    // Documents written past the postings reach the ledger first.
    st.prepare = db::catchUpMovementLedger;
    st.params << DeletedGoodsRemark << warehouse << warehouse << std::max(span.firstYear, span.untilYear)
              << span.partialYear << warehouse << span.until << span.until << span.otherDayBounds();
    QString ledgerWarehouse;
    if (oneWarehouse) {
        ledgerWarehouse = QStringLiteral(" AND l.CKBM = ?");
        st.params << o.warehouse;
    }
    QStringList filters;
    if (!o.category.isEmpty() && o.category != QLatin1String("%")) {
        filters << QStringLiteral("s.LB LIKE ? ESCAPE '\\'");
        st.params << likeLiteral(o.category) + QLatin1Char('%');
    }
    if (o.hideZero)
        filters << QStringLiteral("g.QCSL + g.RK - g.CK + g.PD <> 0");
    auto moves = [&code](std::initializer_list<LedgerMove> list) {
        QStringList codes;
        for (LedgerMove m : list)
            codes << code(m);
        return QStringLiteral("u.YDLX IN (%1)").arg(codes.join(QStringLiteral(", ")));
    };
    st.sql =
        QStringLiteral(
            "SELECT g.SPBM, s.MC AS SPMC, s.XH, s.SCCJ, g.QCSL, "
            "g.RK + CASE WHEN g.PD > 0 THEN g.PD ELSE 0 END AS RKSL, "
            "g.CK + CASE WHEN g.PD < 0 THEN -g.PD ELSE 0 END AS CKSL, "
            "g.QCSL + g.RK - g.CK + g.PD AS JCSL, "
            "CASE WHEN s.BM IS NULL THEN ? ELSE s.BZ END AS BZ "
            "FROM (SELECT u.SPBM, SUM(u.QC) AS QCSL, "
            "SUM(CASE WHEN %1 THEN u.FW ELSE 0 END) AS RK, "
            "SUM(CASE WHEN %2 THEN -u.FW ELSE 0 END) AS CK, "
            "SUM(CASE WHEN %3 THEN u.FW ELSE 0 END) AS PD "
            "FROM (SELECT t.YDLX, t.SPBM, t.KCSL AS QC, 0 AS FW, t.HS AS N FROM %4 t "
            "WHERE t.ND = 0 AND t.CKBM = ? AND t.%5 "
            "UNION ALL "
            "SELECT t.YDLX, t.SPBM, -t.KCSL, t.KCSL, 0 FROM %4 t WHERE t.ND IN (%9) AND t.CKBM = ? AND t.%5 "
            "UNION ALL "
            "SELECT t.YDLX, t.SPBM, -t.KCSL, 0, -t.HS FROM %4 t WHERE t.ND >= ? AND t.ND <> ? AND t.CKBM = ? AND t.%5 "
            "UNION ALL "
            "SELECT l.YDLX, l.SPBM, -l.KCSL, CASE WHEN l.RQBM < ? THEN l.KCSL ELSE 0 END, "
            "CASE WHEN l.RQBM < ? THEN 0 ELSE -1 END FROM %6 "
            "WHERE %10 AND l.%5%7) u "
            "GROUP BY u.SPBM HAVING SUM(u.N) > 0) g "
            "LEFT JOIN BM_SP s ON s.BM = g.SPBM%8 ORDER BY g.SPBM")
            .arg(moves({LedgerMove::Receipt, LedgerMove::SalesReturn, LedgerMove::TransferIn}),
                 moves({LedgerMove::Sale, LedgerMove::Withdrawal, LedgerMove::PurchaseReturn, LedgerMove::TransferOut}),
                 moves({LedgerMove::Stocktaking}), db::LedgerTotalsTable, counted,
                 db::ledgerThrough(dialect, QStringLiteral("l")), ledgerWarehouse,
                 filters.isEmpty() ? QString() : QStringLiteral(" WHERE ") + filters.join(QStringLiteral(" AND ")),
                 db::wholeYearList(span))
            .arg(db::LedgerSpan::otherDays(QStringLiteral("l")));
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
