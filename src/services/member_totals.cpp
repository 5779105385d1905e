#include "services/member_totals.h"

#include "db/schema.h"
#include "services/relative_update.h"

namespace lanxu {

namespace {

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

int scaleOf(QStringView table, QStringView column)
{
    const db::ColumnDef* def = db::findColumn(table, column);
    return def ? def->scale : 4;
}

}  // namespace

bool UpdateMemberTotals(db::Database& db, const QString& memberCode, bool add, const Decimal& spending,
                        const Decimal& debt, const Decimal& balance, const Decimal& points)
{
    const int sign = add ? 1 : -1;
    const Decimal wholePoints = points.rounded(0, Rounding::TowardZero);
    const Decimal spendingMove = spending * sign;
    const Decimal pointsMove = wholePoints * sign;
    const Decimal debtMove = debt * sign;
    const Decimal balanceMove = -(balance * sign);

    db::Transaction tx(db);

    // One relative update; the right-hand sides all see the row as it was, so SYJF is computed
    // from the old ZJF plus the same move. RETURNING hands back the totals this statement wrote
    // while the row stays locked until the transaction ends.
    const QString update =
        QStringLiteral("UPDATE BM_KH SET LJXF = %1, ZJF = %2, ZHQK = %3, ZHYE = %4, "
                       "SYJF = %5 - COALESCE(DXJF, 0) WHERE BM = ? RETURNING ZJF, TSJ")
            .arg(movedColumn(db, u"BM_KH", u"LJXF", '+'), movedColumn(db, u"BM_KH", u"ZJF", '+'),
                 movedColumn(db, u"BM_KH", u"ZHQK", '+'), movedColumn(db, u"BM_KH", u"ZHYE", '+'),
                 movedColumn(db, u"BM_KH", u"ZJF", '+'));
    Decimal total;
    bool autoUpgrade = false;
    {
        QSqlQuery q = db.exec(update, {dec(spendingMove), dec(pointsMove), dec(debtMove), dec(balanceMove),
                                       dec(pointsMove), memberCode});
        if (!q.next()) {
            // No such member: nothing was changed. Committing (not rolling back) leaves a
            // caller's transaction usable.
            q.finish();
            tx.commit();
            return false;
        }
        total = Decimal::fromVariant(q.value(0), scaleOf(u"BM_KH", u"ZJF"));
        autoUpgrade = !q.value(1).isNull() && q.value(1).toBool();
        while (q.next()) {
        }
    }

    if (autoUpgrade) {
        QSqlQuery level = db.exec(QStringLiteral("SELECT MC, ZK FROM BM_KHJB WHERE QJF <= ? AND (ZJF > ? OR ZJF = 0) "
                                                 "ORDER BY QJF, BM"),
                                  {dec(total), dec(total)});
        if (level.next()) {
            const QVariant name = level.value(0);
            const QVariant discount = level.value(1).isNull()
                                          ? QVariant()
                                          : dec(Decimal::fromVariant(level.value(1), scaleOf(u"BM_KHJB", u"ZK")));
            level.finish();
            db.execute(QStringLiteral("UPDATE BM_KH SET JB = ?, ZK = ? WHERE BM = ?"), {name, discount, memberCode});
        }
    }
    tx.commit();
    return true;
}

}  // namespace lanxu
