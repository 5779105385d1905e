/*
 * Builds the SQL text and parameters for two goods lists and opens them through the picker
 * controller base. stockGoodsSql joins the goods table BM_SP to the stock rows KC_KCDTB of one
 * warehouse, and picks the join kind and a quantity filter from the NOFKC setting and an argument.
 * StockGoodsList takes its warehouse and category from its public fields CKBM and LB at each
 * ShowMsg call, so callers set them first. CategoryGoodsList keeps the last chosen category and an
 * order fixed at construction.
 */
#include "masterdata/goods_pickers.h"

#include "base/settings.h"
#include "services/goods_categories.h"

namespace lanxu::masterdata {

namespace {

// Code, name and initials: the columns that each picker's filter text is matched against, handed
// to every PickerController here.
const QStringList FilterColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP")};

// The goods columns, then the stock columns but SPBM (the goods code once).
const QString StockGoodsColumns = QStringLiteral(
    "S.BM, S.MC, S.BZ, S.LSJ, S.TXM, S.XH, S.DW, S.JX, S.SCCJ, S.TDZ, S.TJF, S.KCXX, S.JJ, "
    "S.SJ1, S.SJ2, S.SJ3, S.SJ4, S.SJ5, S.TJE, S.TSL, S.JP, S.LB, S.PZWH, S.JFGZ, S.QCKC, S.TP, "
    "K.CKBM, K.SCPH, K.YXQZ, K.KCSL, K.KCJE, K.CBJJ, K.JCSL");

}  // namespace

QString stockGoodsSql(const QString& nofkc, int inStockOnly, const QString& warehouse, const QString& category,
                      QVariantList& params)
{
    // Only "F" with 0 lists goods without stock. Traced: ("F",0) gives a left join with no
    // quantity test; ("F",1) and ("T",0) give an inner join with KCSL>0; ("X",0) gives an inner
    // join with no quantity test, so any goods with a stock row in the warehouse is listed.
    const bool everyGoods = nofkc == QLatin1String("F") && inStockOnly == 0;
    const bool positiveOnly = nofkc == QLatin1String("T") || inStockOnly == 1;
    // The warehouse test sits in the ON clause, so the left join still keeps goods with no row in
    // that warehouse, with their K columns null.
    QString sql = QStringLiteral("select ") + StockGoodsColumns + QStringLiteral(" from BM_SP S ") +
                  (everyGoods ? QStringLiteral("left join") : QStringLiteral("inner join")) +
                  QStringLiteral(" KC_KCDTB K on K.SPBM=S.BM and K.CKBM=?");
    // The warehouse placeholder comes first in the text, so its value must go in before any values
    // that categoryCondition appends below.
    params << warehouse;
    // Added to the join condition as well; under the inner join this drops stock rows whose
    // quantity is zero or below.
    if (positiveOnly)
        sql += QStringLiteral(" and K.KCSL>0");
    // Ordering by K.YXQZ puts the batches of one goods in expiry order.
    sql += QStringLiteral(" where ") + categoryCondition(QStringLiteral("S.LB"), category, params) +
           QStringLiteral(" order by S.LB, S.BM, K.YXQZ");
    return sql;
}

StockGoodsList::StockGoodsList(db::Database& db, QObject* parent) : PickerController(db, FilterColumns, parent)
{
    list().setExtraTables({QStringLiteral("KC_KCDTB")});
}

void StockGoodsList::ShowMsg(int inStockOnly)
{
    // With no warehouse set, the list is not reopened and keeps whatever it showed before.
    if (CKBM.isEmpty())
        return;
    // Read as written: "F", "T" and any other value list differently.
    const QString nofkc = settings::read(settings::xsd::NOFKC, QStringLiteral("F"));
    QVariantList params;
    const QString sql = stockGoodsSql(nofkc, inStockOnly, CKBM, LB, params);
    open(QStringLiteral("BM_SP"), sql, params);
}

CategoryGoodsList::CategoryGoodsList(db::Database& db, Order order, QObject* parent)
    : PickerController(db, FilterColumns, parent), order_(order)
{
}

void CategoryGoodsList::chooseCategory(const QString& code)
{
    // Stored before the list is opened, so category() reports the new code even when open throws.
    category_ = code;
    QVariantList params;
    // Goods whose LB matches the category condition; categoryCondition fills params with the
    // values for its placeholders.
    const QString sql = QStringLiteral("select * from BM_SP where ") +
                        categoryCondition(QStringLiteral("LB"), code, params) +
                        (order_ == Order::ByCategoryAndCode ? QStringLiteral(" order by LB, BM")
                                                            : QStringLiteral(" order by BM"));
    open(QStringLiteral("BM_SP"), sql, params);
}

}  // namespace lanxu::masterdata
