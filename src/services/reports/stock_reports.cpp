/*
 * Runs the two writes of the stock detail on KC_KCDTB and builds the stock reports' statements:
 * totals grouped by category, attribute or remark, and the expiry alarm. resetAverageCosts checks
 * the operator's right before writing. The statement builders only assemble SQL and bind values
 * for a caller to run.
 */
#include "services/reports/stock_reports.h"

#include "db/database.h"
#include "services/stock_posting.h"
#include "session/rights.h"

#include <stdexcept>

namespace lanxu::reports {

// A null JCSL counts as holding nothing. A null KCSL never equals 0, so such rows stay.
int deleteZeroStock(db::Database& db)
{
    return db.execute(QStringLiteral("DELETE FROM KC_KCDTB WHERE KCSL = 0 AND COALESCE(JCSL, 0) = 0"));
}

int resetAverageCosts(db::Database& db, const QString& operatorCode)
{
    // The right is checked before the update, so nothing changes without it.
    if (!RightsService::employeeHasRight(db, operatorCode, QStringLiteral("10")))
        throw std::runtime_error(QStringLiteral("您没有统一成本均价的权限！").toStdString());
    // Units on deposit carry no value: the value is the price times the units that do.
    const QString price = QStringLiteral("(SELECT s.JJ FROM BM_SP s WHERE s.BM = KC_KCDTB.SPBM)");
    return db.execute(QStringLiteral("UPDATE KC_KCDTB SET CBJJ = %1, KCJE = %2 * %1 "
                                     "WHERE EXISTS (SELECT 1 FROM BM_SP s WHERE s.BM = KC_KCDTB.SPBM AND s.JJ IS NOT NULL)")
                          .arg(price, valuedQuantitySql()));
}

std::optional<StockGrouping> stockGroupingOf(const QString& text)
{
    // Only these exact texts match; any other text, including one with spaces around it, gives
    // nothing.
    if (text == QStringLiteral("按类别"))
        return StockGrouping::Category;
    if (text == QStringLiteral("按其他属性"))
        return StockGrouping::Attribute;
    if (text == QStringLiteral("按备注"))
        return StockGrouping::Remark;
    return std::nullopt;
}

Statement groupedStockTotals(StockGrouping grouping, const QString& warehouse, bool amounts)
{
    Statement st;
    QString group;
    QString label;
    QString join;
    switch (grouping) {
    case StockGrouping::Category:
        // Category groups by code and name together. A category code with no BM_SPLB row still
        // forms its own group, labelled "code:".
        label = QStringLiteral("COALESCE(b.LB,'') || ':' || COALESCE(c.MC,'')");
        group = QStringLiteral("b.LB, c.MC");
        join = QStringLiteral(" LEFT JOIN BM_SPLB c ON c.BM = b.LB");
        break;
    case StockGrouping::Attribute:
        label = group = QStringLiteral("COALESCE(b.SCCJ,'')");
        break;
    case StockGrouping::Remark:
        label = group = QStringLiteral("COALESCE(b.BZ,'')");
        break;
    }
    st.sql = QStringLiteral("SELECT %1 AS MC, SUM(k.KCSL) AS KCSL%2 FROM KC_KCDTB k JOIN BM_SP b ON b.BM = k.SPBM%3")
                 .arg(label, amounts ? QStringLiteral(", SUM(k.KCJE) AS KCJE") : QString(), join);
    // COALESCE lets an empty key select the stock rows that have no warehouse.
    if (warehouse != QStringLiteral("全部")) {
        st.sql += QStringLiteral(" WHERE COALESCE(k.CKBM,'') = ?");
        st.params << warehouse;
    }
    // ORDER BY 1 sorts by the label, MC.
    st.sql += QStringLiteral(" GROUP BY %1 ORDER BY 1").arg(group);
    return st;
}

Statement expiringStock(bool expired, const QDate& today, int days)
{
    Statement st;
    st.sql = QStringLiteral("SELECT y.BM, y.MC, y.TXM, y.XH, y.DW, y.SCCJ, k.YXQZ, k.KCSL, y.LSJ, y.LB, y.BZ, "
                            "y.JX, y.PZWH, k.SCPH FROM KC_KCDTB k JOIN BM_SP y ON y.BM = k.SPBM "
                            "WHERE k.KCSL <> 0 AND ");
    // Both bounds use the start of a day, so times of day count on their day. For example, today 1
    // Mar with 30 days reads from 1 Mar up to, but not including, 1 Apr.
    if (expired) {
        st.sql += QStringLiteral("k.YXQZ < ?");
        st.params << today.addDays(1);
    } else {
        st.sql += QStringLiteral("k.YXQZ >= ? AND k.YXQZ < ?");
        st.params << today << today.addDays(days + 1);
    }
    st.sql += QStringLiteral(" ORDER BY y.BM");
    return st;
}

}  // namespace lanxu::reports
