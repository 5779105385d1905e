/*
 * Builds the report statements for the sales ranking, the per-handler performance summary and its
 * commission detail. Each is a Statement whose "?" placeholders are bound by params, which are
 * appended in the same order as their fragments appear in the SQL. The ranking reads the movement
 * ledger, after its prepare step has caught the ledger up: whole years come from the totals table
 * and the other days from the ledger rows. The other two statements read the sales and return
 * documents directly. Each statement has a matching column list that types its computed result
 * columns for the report grid.
 */
#include "services/reports/sales_ranking.h"

#include "db/movement_ledger.h"

namespace lanxu::reports {

namespace {

// The text meaning every warehouse. It is compared exactly, so only this text or an empty one
// leaves the warehouse condition out.
const QString All = QStringLiteral("全部");

bool oneWarehouse(const SalesRangeOptions& o)
{
    return !o.warehouse.isEmpty() && o.warehouse != All;
}

// "<alias>.RQ >= ? AND <alias>.RQ < ?" (whole days) and the warehouse, with their values.
QString rangeConditions(const SalesRangeOptions& o, const QString& alias, QVariantList& params)
{
    // The upper bound is the day after 'to', compared with a strict "<", so a value with a time of
    // day on 'to' still counts. For example, 1 Mar to 31 Mar binds 1 Mar and 1 Apr, then the
    // warehouse when there is one.
    QString sql = QStringLiteral("%1.RQ >= ? AND %1.RQ < ?").arg(alias);
    params << o.from << o.to.addDays(1);
    if (oneWarehouse(o)) {
        sql += QStringLiteral(" AND %1.CKBM = ?").arg(alias);
        params << o.warehouse;
    }
    return sql;
}

// Types each name as a Decimal result column at 'scale' places, 4 unless given.
std::vector<db::ColumnDef> decimals(std::initializer_list<const char*> names, int scale = 4)
{
    std::vector<db::ColumnDef> out;
    for (const char* n : names)
        out.push_back({QString::fromLatin1(n), db::ColumnType::Decimal, 0, scale, false});
    return out;
}

// A goods text: the goods', else that of the latest sales (then return) line of the code.
QString goodsText(const char* goodsColumn, const char* lineColumn)
{
    // The subquery takes the line with the highest ID (the lowest DJXH within that ID) for the
    // code. The output column is named after the line column, so goodsText("MC", "SPMC") reads
    // s.MC but yields SPMC. s.BM is null when the LEFT JOIN finds no goods row.
    const QString line = QStringLiteral("(SELECT x.%1 FROM %2 x WHERE x.SPBM = g.SPBM ORDER BY x.ID DESC, x.DJXH LIMIT 1)");
    const QString c = QLatin1String(lineColumn);
    return QStringLiteral("CASE WHEN s.BM IS NULL THEN COALESCE(%1, %2) ELSE s.%3 END AS %4")
        .arg(line.arg(c, QStringLiteral("XSD_MX")), line.arg(c, QStringLiteral("XTD_MX")), QLatin1String(goodsColumn), c);
}

}  // namespace

Statement salesRanking(const SalesRangeOptions& o, db::Dialect dialect)
{
    using db::LedgerMove;
    Statement st;
    // Documents written past the postings reach the ledger first.
    st.prepare = db::catchUpMovementLedger;
    // The move kinds are written into the SQL as numbers, not bound, so both UNION parts and the
    // net sums compare YDLX against the same literals.
    const QString sale = QString::number(int(LedgerMove::Sale));
    const QString salesReturn = QString::number(int(LedgerMove::SalesReturn));
    // Whole years of the range come from the totals, its other days from the ledger: the days
    // before the first whole year and those of the year the range ends in, each as one range of
    // the ledger's index (an OR of two ranges only when both hold days).
    const db::LedgerSpan span = db::ledgerSpan(o.from, std::max(o.from, o.to.addDays(1)));
    QStringList parts;
    // The span ends at the day after 'to', but never before 'from', so a reversed range gives an
    // empty span. The totals part is added only when that span holds a whole year. With every
    // warehouse, it matches the rows stored under db::EveryWarehouse rather than adding up those
    // of each warehouse.
    if (span.firstYear < span.untilYear) {
        parts << QStringLiteral("SELECT t.YDLX, t.SPBM, t.SL, t.JE, t.ML FROM %1 t "
                                "WHERE t.ND IN (%2) AND t.CKBM = ? AND t.YDLX IN (%3, %4)")
                     .arg(db::LedgerTotalsTable, db::wholeYearList(span), sale, salesReturn);
        // This value is bound first because the totals part comes first in the UNION.
        st.params << (oneWarehouse(o) ? o.warehouse : db::EveryWarehouse);
    }
    // The head range always appears, even when empty. Its end is clipped to until.
    QStringList days{QStringLiteral("l.RQBM >= ? AND l.RQBM < ?")};
    st.params << span.from << std::min(span.headEnd, span.until);
    // The tail range is added only for a partial year whose clipped end lies past tailFrom. It
    // reuses the head's text and binds its own pair of values.
    if (span.partialYear >= 0 && std::min(span.tailEnd, span.until) > span.tailFrom) {
        days << days.front();
        st.params << span.tailFrom << std::min(span.tailEnd, span.until);
    }
    // The warehouse value follows the day values, matching its place after the day condition.
    QString ledgerWarehouse;
    if (oneWarehouse(o)) {
        ledgerWarehouse = QStringLiteral(" AND l.CKBM = ?");
        st.params << o.warehouse;
    }
    // The parentheses keep the OR of the day ranges from binding to the YDLX condition.
    parts << QStringLiteral("SELECT l.YDLX, l.SPBM, l.SL, l.JE, l.ML FROM %1 WHERE (%2) AND l.YDLX IN (%3, %4)%5")
                 .arg(db::ledgerThrough(dialect, QStringLiteral("l")), days.join(QStringLiteral(" OR ")), sale,
                      salesReturn, ledgerWarehouse);
    // Sales add and returns subtract; for example, a sale of 5 and a return of 2 give 3. COALESCE
    // gives 0 when every value summed is null.
    auto net = [&sale](const char* column) {
        return QStringLiteral("COALESCE(SUM(CASE WHEN u.YDLX = %2 THEN u.%1 ELSE -u.%1 END), 0)")
            .arg(QLatin1String(column), sale);
    };
    // In code order. SQLite's grouping gives the goods in that order, which it then keeps without
    // a sort. PostgreSQL compares a citext by lowering both sides at each comparison: its sort
    // takes each code's lowered text once, which orders as the citext does.
    const bool sqlite = dialect == db::Dialect::SQLite;
    // SCCJ and MC are NULL columns that keep the row layout the header describes.
    st.sql = QStringLiteral("SELECT g.SPBM, %1, %2, %3, %4, NULL AS SCCJ, g.SXSL, g.SXJE, g.SXML, "
                            "CAST(NULL AS INTEGER) AS MC "
                            "FROM (SELECT u.SPBM, %5 AS SXSL, %6 AS SXJE, %7 AS SXML FROM (%8) u GROUP BY u.SPBM%9) g "
                            "LEFT JOIN BM_SP s ON s.BM = g.SPBM ORDER BY %10")
                 .arg(goodsText("MC", "SPMC"), goodsText("TXM", "TXM"), goodsText("XH", "XH"), goodsText("DW", "DW"),
                      net("SL"), net("JE"), net("ML"), parts.join(QStringLiteral(" UNION ALL ")),
                      sqlite ? QStringLiteral(" ORDER BY u.SPBM") : QString(),
                      sqlite ? QStringLiteral("g.SPBM") : QStringLiteral("lower(CAST(g.SPBM AS TEXT))"));
    return st;
}

// Only the computed sums and MC are typed here; the goods columns are typed by their tables.
std::vector<db::ColumnDef> salesRankingColumns()
{
    std::vector<db::ColumnDef> out = decimals({"SXSL", "SXJE", "SXML"});
    out.push_back({QStringLiteral("MC"), db::ColumnType::Integer, 0, 0, false});
    return out;
}

Statement performanceSummary(const SalesRangeOptions& o)
{
    Statement st;
    // Sales (without withdrawals) and returns, each line with its commissions.
    const QString sales = rangeConditions(o, QStringLiteral("z"), st.params);
    const QString returns = rangeConditions(o, QStringLiteral("z"), st.params);
    // Return lines enter with zero sales and negated commissions, so TC_SL and TC_JE are net.
    // Goods missing from BM_SP add no commission. For example, 10 sold and 2 returned at TSL 0.5
    // give TC_SL 5 - 1 = 4. Sales rows whose MS is 3 are left out; a null MS counts as 1 and stays
    // in.
    st.sql = QStringLiteral(
                 "SELECT t.JBR AS MC, SUM(t.XSSL) AS XSSL, SUM(t.XSJE) AS XSJE, SUM(t.THSL) AS THSL, "
                 "SUM(t.THJE) AS THJE, SUM(t.XSSL) - SUM(t.THSL) AS SJSL, SUM(t.XSJE) - SUM(t.THJE) AS SJJE, "
                 "SUM(t.TC_SL) AS TC_SL, SUM(t.TC_JE) AS TC_JE, SUM(t.TC_SL) + SUM(t.TC_JE) AS HJ "
                 "FROM (SELECT z.JBR, COALESCE(m.SL, 0) AS XSSL, COALESCE(m.JE, 0) AS XSJE, 0 AS THSL, 0 AS THJE, "
                 "COALESCE(m.SL, 0) * COALESCE(s.TSL, 0) AS TC_SL, COALESCE(m.JE, 0) * COALESCE(s.TJE, 0) AS TC_JE "
                 "FROM XSD_ZB z JOIN XSD_MX m ON m.ID = z.ID LEFT JOIN BM_SP s ON s.BM = m.SPBM "
                 "WHERE z.SH = 'T' AND %1 AND COALESCE(z.MS, 1) <> 3 "
                 "UNION ALL "
                 "SELECT z.JBR, 0, 0, COALESCE(m.SL, 0), COALESCE(m.JE, 0), "
                 "-(COALESCE(m.SL, 0) * COALESCE(s.TSL, 0)), -(COALESCE(m.JE, 0) * COALESCE(s.TJE, 0)) "
                 "FROM XTD_ZB z JOIN XTD_MX m ON m.ID = z.ID LEFT JOIN BM_SP s ON s.BM = m.SPBM "
                 "WHERE z.SH = 'T' AND %2) t "
                 "GROUP BY t.JBR ORDER BY t.JBR")
                 .arg(sales, returns);
    return st;
}

// Every summary column except MC is a Decimal at 4 places.
std::vector<db::ColumnDef> performanceColumns()
{
    return decimals({"XSSL", "XSJE", "THSL", "THJE", "SJSL", "SJJE", "TC_SL", "TC_JE", "HJ"});
}

Statement commissionDetail(const SalesRangeOptions& o, const QString& handler)
{
    Statement st;
    // Each call appends its range values and then the handler, in the order of that part's
    // placeholders. The sign is prefixed to each negated expression, and the kind text becomes the
    // LX literal.
    auto lines = [&](int sort, const char* kind, const char* header, const char* lineTable, const char* sign,
                     const char* extra) {
        const QString range = rangeConditions(o, QStringLiteral("z"), st.params);
        st.params << handler;
        const QString s = QLatin1String(sign);
        return QStringLiteral(
                   "SELECT %1 AS SORT, z.RQ, '%2' AS LX, z.ID, m.SPBM, m.SPMC, m.XH, m.DW, m.SCCJ, "
                   "%3COALESCE(m.SL, 0) AS SL, CASE WHEN m.DJ = 0 THEN NULL ELSE m.DJ END AS DJ, "
                   "CASE WHEN m.JE = 0 THEN NULL ELSE %3m.JE END AS JE, "
                   "CASE WHEN m.ML = 0 THEN NULL ELSE %3m.ML END AS LR, "
                   "COALESCE(s.TSL, 0) AS TSL, COALESCE(s.TJE, 0) AS TJE, "
                   "%3(COALESCE(m.SL, 0) * COALESCE(s.TSL, 0)) AS ZTSL, "
                   "%3(COALESCE(m.JE, 0) * COALESCE(s.TJE, 0)) AS ZTJE, "
                   "%3(COALESCE(m.SL, 0) * COALESCE(s.TSL, 0) + COALESCE(m.JE, 0) * COALESCE(s.TJE, 0)) AS HJ "
                   "FROM %4 z JOIN %5 m ON m.ID = z.ID LEFT JOIN BM_SP s ON s.BM = m.SPBM "
                   "WHERE z.SH = 'T' AND %6 AND z.JBR = ?%7")
            .arg(QString::number(sort), QString::fromUtf8(kind), s, QLatin1String(header), QLatin1String(lineTable),
                 range, QLatin1String(extra));
    };
    const QString sales = lines(1, "销售出库单", "XSD_ZB", "XSD_MX", "", " AND COALESCE(z.MS, 1) <> 3");
    const QString returns = lines(2, "销售退货单", "XTD_ZB", "XTD_MX", "-", "");
    // On the same day, sales (SORT 1) come before returns (SORT 2).
    st.sql = QStringLiteral("SELECT t.* FROM (%1 UNION ALL %2) t ORDER BY t.RQ, t.SORT, t.ID").arg(sales, returns);
    return st;
}

// Prices and commission rates keep 6 places and the totals 4. SORT and RQ are typed so that they
// sort as numbers and dates.
std::vector<db::ColumnDef> commissionColumns()
{
    std::vector<db::ColumnDef> out = decimals({"SL", "JE", "LR", "ZTSL", "ZTJE", "HJ"});
    for (db::ColumnDef& c : decimals({"DJ", "TSL", "TJE"}, 6))
        out.push_back(c);
    out.push_back({QStringLiteral("SORT"), db::ColumnType::Integer, 0, 0, false});
    out.push_back({QStringLiteral("RQ"), db::ColumnType::DateTime, 0, 0, false});
    return out;
}

}  // namespace lanxu::reports
