/*
 * Runs the SQL look-ups of the sales windows through db::Database with bound parameters and maps
 * the rows into the value structs of the header. Both goods searches select the shared
 * GoodsColumns, which goodsOf reads by position 0 to 15. The sale search appends four stock
 * columns at 16 to 19, so the column list, goodsOf and those positions must change together.
 * Numbers are read with Decimal::fromVariant at scale 6 unless a query asks for 4 or 2.
 */
#include "services/sales/sales_lookup.h"

#include <QSqlQuery>
#include <QVariant>

namespace lanxu::sales {

namespace {

Decimal num(const QVariant& v, int scale = 6)
{
    return Decimal::fromVariant(v, scale);
}

// A null value or blank text is empty, not 0, so a level price that is not set falls back to LSJ
// in priceAtLevel.
std::optional<Decimal> optionalNum(const QVariant& v, int scale = 6)
{
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    return Decimal::fromVariant(v, scale);
}

// Text counts as true only when it is "true" in any case, "1" or "T"; any other text, such as "Y",
// is false. Values that are not text go by QVariant::toBool.
bool flag(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v.toString() == u"1"
               || v.toString() == u"T";
    return v.toBool();
}

const QString GoodsColumns = QStringLiteral(
    "S.BM, S.MC, S.XH, S.TXM, S.DW, S.SCCJ, S.JJ, S.LSJ, S.SJ1, S.SJ2, S.SJ3, S.SJ4, S.SJ5, S.TDZ, S.TJF, S.JFGZ");

// Positions follow GoodsColumns: 0 to 5 are the texts, 6 is JJ, 7 to 12 are LSJ and SJ1 to SJ5,
// and 13 to 15 are TDZ, TJF and JFGZ.
GoodsHit goodsOf(const QSqlQuery& q)
{
    GoodsHit g;
    g.BM = q.value(0).toString();
    g.MC = q.value(1).toString();
    g.XH = q.value(2).toString();
    g.TXM = q.value(3).toString();
    g.DW = q.value(4).toString();
    g.SCCJ = q.value(5).toString();
    g.JJ = num(q.value(6));
    for (int i = 0; i < 6; ++i)
        g.prices[i] = optionalNum(q.value(7 + i));
    g.TDZ = flag(q.value(13));
    g.TJF = flag(q.value(14));
    g.JFGZ = q.value(15).toString();
    return g;
}

}  // namespace

QList<MemberRow> findMembers(db::Database& db, const QString& code, bool exact, bool byWarehouse,
                             const QString& warehouse)
{
    QString sql = QStringLiteral("SELECT BM, MC, JG, ZK FROM BM_KH WHERE ");
    QVariantList params;
    // The walk-in code is always matched whole, so "999" does not also find every member whose
    // phone or card number contains 999.
    if (exact || code == WalkInMember) {
        sql += QStringLiteral("BM = ?");
        params << code;
    } else {
        // The same pattern is bound five times, once for each searched column.
        const QString pattern = QLatin1Char('%') + code + QLatin1Char('%');
        sql += QStringLiteral("(BM LIKE ? OR KH LIKE ? OR MC LIKE ? OR JP LIKE ? OR DH LIKE ?)");
        params << pattern << pattern << pattern << pattern << pattern;
        // The warehouse limit applies only to the pattern search; an exact code finds the member
        // in any warehouse.
        if (byWarehouse) {
            sql += QStringLiteral(" AND CKBM = ?");
            params << warehouse;
        }
    }
    sql += QStringLiteral(" ORDER BY BM");
    QList<MemberRow> out;
    QSqlQuery q = db.exec(sql, params);
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), optionalNum(q.value(3), 4)});
    return out;
}

MemberAccount memberAccount(db::Database& db, const QString& code)
{
    MemberAccount a;
    QSqlQuery q = db.exec(QStringLiteral("SELECT ZK, ZHYE, ZHQK FROM BM_KH WHERE BM = ?"), {code});
    // An unknown code returns found false with zero balance and debt and no discount.
    if (!q.next())
        return a;
    a.found = true;
    a.discount = optionalNum(q.value(0), 4);
    a.balance = num(q.value(1), 4);
    a.debt = num(q.value(2), 4);
    return a;
}

std::optional<Decimal> goodsPriceAtLevel(db::Database& db, const QString& code, int level)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT LSJ, SJ1, SJ2, SJ3, SJ4, SJ5 FROM BM_SP WHERE BM = ?"), {code});
    if (!q.next())
        return std::nullopt;
    LevelPrices prices;
    for (int i = 0; i < 6; ++i)
        prices[i] = optionalNum(q.value(i));
    return priceAtLevel(prices, level);
}

GoodsPricing GoodsHit::pricing(int level) const
{
    GoodsPricing p;
    // CBJJ is only set by searchSaleGoods, so hits from searchReturnGoods give an average cost of
    // its default value.
    p.levelPrice = priceAtLevel(prices, level);
    p.averageCost = CBJJ;
    p.goodsCost = JJ;
    p.discountable = TDZ;
    p.earnsPoints = TJF;
    p.pointsRule = JFGZ;
    return p;
}

QList<GoodsHit> searchSaleGoods(db::Database& db, const QString& warehouse, const QString& pattern,
                                bool inStockOnly)
{
    // With %2 INNER, only goods that have a warehouse row with KCSL above zero come back. With
    // LEFT, every matching goods comes back, and its stock columns are null when the warehouse has
    // no row. The warehouse and stock filters sit inside the subquery, so the LEFT join does not
    // drop goods that have no row.
    const QString sql = QStringLiteral("SELECT %1, K.SCPH, K.YXQZ, K.KCSL, K.CBJJ FROM BM_SP S %2 JOIN "
                                       "(SELECT * FROM KC_KCDTB WHERE CKBM = ?%3) K ON S.BM = K.SPBM "
                                       "WHERE (S.BM LIKE ? OR S.TXM LIKE ? OR S.JP LIKE ?) ORDER BY S.LB, S.BM, K.SCPH")
                            .arg(GoodsColumns, inStockOnly ? QStringLiteral("INNER") : QStringLiteral("LEFT"),
                                 inStockOnly ? QStringLiteral(" AND KCSL > 0") : QString());
    QList<GoodsHit> out;
    // Bound in text order: the warehouse inside the subquery first, then the pattern for code,
    // barcode and initials.
    QSqlQuery q = db.exec(sql, {warehouse, pattern, pattern, pattern});
    while (q.next()) {
        GoodsHit g = goodsOf(q);
        g.SCPH = q.value(16).toString();
        g.YXQZ = q.value(17);
        g.KCSL = optionalNum(q.value(18), 4);
        g.CBJJ = num(q.value(19));
        out.append(std::move(g));
    }
    return out;
}

QList<GoodsHit> searchReturnGoods(db::Database& db, const QString& pattern)
{
    QList<GoodsHit> out;
    // The pattern goes to LIKE as given, so the caller supplies any wildcards.
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM BM_SP S WHERE (S.BM LIKE ? OR S.TXM LIKE ? OR S.JP LIKE ?) "
                                         "ORDER BY S.LB, S.BM")
                              .arg(GoodsColumns),
                          {pattern, pattern, pattern});
    while (q.next())
        out.append(goodsOf(q));
    return out;
}

QString firstFreeNumber(db::Database& db, const QString& lineTable, const QString& number)
{
    // The table name is pasted into the SQL rather than bound, so only the two sales line tables
    // are accepted.
    if (lineTable != u"XSD_MX" && lineTable != u"XTD_MX")
        throw std::invalid_argument("firstFreeNumber: not a sales line table");
    QString n = number;
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = ?").arg(lineTable);
    // Each taken number raises its last five digits by one: if "AB00012" has lines, "AB00013" is
    // tried next. The loop also stops, returning a taken number, when the number is shorter than
    // five characters or its last five are not digits.
    while (db.scalar(sql, {n}).toInt() > 0) {
        if (n.size() < 5)
            break;
        bool ok = false;
        const long long seq = n.right(5).toLongLong(&ok);
        if (!ok)
            break;
        // The result is padded to five digits and then cut to the last five, so "AB99999" goes on
        // to "AB00000".
        n = n.left(n.size() - 5) + QStringLiteral("%1").arg(seq + 1, 5, 10, QLatin1Char('0')).right(5);
    }
    return n;
}

std::optional<Decimal> storedTotalMismatch(db::Database& db, const QString& id)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT Z.ZJE, (SELECT SUM(M.JE) FROM XSD_MX M WHERE M.ID = Z.ID) "
                                         "FROM XSD_ZB Z WHERE Z.ID = ?"),
                          {id});
    // No header row, or a header without lines (a null SUM), returns nothing.
    if (!q.next() || q.value(1).isNull())
        return std::nullopt;
    // Both sides are compared at 4 decimals.
    const Decimal total = num(q.value(0), 4);
    const Decimal lines = num(q.value(1), 4);
    if (total == lines)
        return std::nullopt;
    return lines;
}

QList<PackageLine> packageLines(db::Database& db, const QString& packageName)
{
    QList<PackageLine> out;
    // The package is found by name and its lines by the package code in BM_TX.LB; an unknown name
    // gives an empty list.
    const QVariant code = db.scalar(QStringLiteral("SELECT BM FROM BM_TXLB WHERE MC = ?"), {packageName});
    if (code.isNull())
        return out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT BM, SL, DJ FROM BM_TX WHERE LB = ? ORDER BY XH, BM"), {code});
    while (q.next())
        out.append({q.value(0).toString(), num(q.value(1), 4), num(q.value(2))});
    return out;
}

QStringList packageNames(db::Database& db)
{
    QStringList out;
    QSqlQuery q = db.exec(QStringLiteral("SELECT MC FROM BM_TXLB ORDER BY BM"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<OpenDeposit> openDeposits(db::Database& db, const QString& memberCode)
{
    QList<OpenDeposit> out;
    // Deposits come oldest first, with the id breaking ties.
    QSqlQuery q = db.exec(QStringLiteral("SELECT ID, RQ, SPBM, SPMC, JCSL, TQSL, SYSL FROM JCD_ZB "
                                         "WHERE SYSL > 0 AND KHBM = ? ORDER BY RQ, ID"),
                          {memberCode});
    while (q.next())
        out.append({q.value(0).toString(), q.value(1).toDateTime(), q.value(2).toString(), q.value(3).toString(),
                    num(q.value(4), 2), num(q.value(5), 2), num(q.value(6), 2)});
    return out;
}

}  // namespace lanxu::sales
