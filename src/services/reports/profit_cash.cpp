#include "services/reports/profit_cash.h"

#include <QSqlQuery>

namespace lanxu::reports {

namespace {

// One row per table: its kind and up to nine sums, the unused ones 0.
struct SumRow {
    const char* kind;
    const char* table;
    bool approved;
    QStringList sums;
};

const std::vector<SumRow>& sumRows()
{
    static const std::vector<SumRow> rows = {
        {"RKD", "RKD_ZB", true, {"ZJE", "SF", "QK"}},
        {"THD", "THD_ZB", true, {"ZJE", "SS", "QK"}},
        {"XSD", "XSD_ZB", true,
         {"ZJE", "SS", "ZL", "SK", "SS_CZ", "SS_SK", "SS_DJQ", "QK", "CASE WHEN COALESCE(MS,1) = 3 THEN 0 ELSE ZML END"}},
        {"XTD", "XTD_ZB", true, {"ZJE", "SF", "QK", "ZML"}},
        {"SKD", "SKD_ZB", true, {"SS"}},
        {"FKD", "FKD_ZB", true, {"SS"}},
        {"CZD", "CZD_ZB", true, {"JE"}},
        {"SRD", "SRD_ZB", false, {"JE"}},
        {"ZCD", "ZCD_ZB", false, {"JE"}},
    };
    return rows;
}

constexpr int SumColumns = 9;

}  // namespace

Decimal MoneySums::totalAmount() const
{
    return thd.zje + czd + xsd.zje + srd - rkd.zje - xtd.zje - zcd;
}

Decimal MoneySums::totalCash() const
{
    return thd.ss + czd + (xsd.ss - xsd.zl) + srd + skd - rkd.sf - fkd - xtd.sf - zcd;
}

Decimal MoneySums::totalOwed() const
{
    return thd.qk + xsd.qk - rkd.qk - xtd.qk;
}

Decimal MoneySums::profit() const
{
    return xsd.zml - xtd.zml;
}

Decimal MoneySums::dayCash() const
{
    return thd.ss - rkd.sf + xsd.sk - xtd.sf + skd - fkd + srd - zcd + czd;
}

MoneySums moneySums(db::Database& db, const QDate& from, const QDate& to)
{
    QStringList parts;
    QVariantList params;
    for (const SumRow& r : sumRows()) {
        QStringList cols{QStringLiteral("CAST(? AS TEXT)")};
        params << QLatin1String(r.kind);
        for (int i = 0; i < SumColumns; ++i)
            cols << (i < r.sums.size() ? QStringLiteral("SUM(%1)").arg(r.sums[i]) : QStringLiteral("0"));
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3RQ >= ? AND RQ < ?")
                     .arg(cols.join(QStringLiteral(", ")), QLatin1String(r.table),
                          r.approved ? QStringLiteral("SH = 'T' AND ") : QString());
        params << from << to.addDays(1);
    }
    QSqlQuery q = db.exec(parts.join(QStringLiteral(" UNION ALL ")), params);
    MoneySums m;
    while (q.next()) {
        const QString kind = q.value(0).toString();
        auto v = [&q](int i) { return q.value(i + 1).isNull() ? Decimal() : Decimal::fromVariant(q.value(i + 1), 4); };
        if (kind == QLatin1String("RKD"))
            m.rkd = {v(0), v(1), v(2)};
        else if (kind == QLatin1String("THD"))
            m.thd = {v(0), v(1), v(2)};
        else if (kind == QLatin1String("XSD"))
            m.xsd = {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7), v(8)};
        else if (kind == QLatin1String("XTD"))
            m.xtd = {v(0), v(1), v(2), v(3)};
        else if (kind == QLatin1String("SKD"))
            m.skd = v(0);
        else if (kind == QLatin1String("FKD"))
            m.fkd = v(0);
        else if (kind == QLatin1String("CZD"))
            m.czd = v(0);
        else if (kind == QLatin1String("SRD"))
            m.srd = v(0);
        else if (kind == QLatin1String("ZCD"))
            m.zcd = v(0);
    }
    return m;
}

}  // namespace lanxu::reports
