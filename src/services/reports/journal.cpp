#include "services/reports/journal.h"

#include <QSqlQuery>

namespace lanxu::reports {

namespace {

QString partyDetail(const char* code, const char* name)
{
    return QStringLiteral("COALESCE(%1,'') || '-' || COALESCE(%2,'')").arg(QLatin1String(code), QLatin1String(name));
}

QString amount(const QString& column)
{
    return column == QLatin1String("0") ? column : QStringLiteral("COALESCE(%1,0)").arg(column);
}

// Every source as "SELECT <kind>, ID, RQ, MX, SRJE, ZCJE FROM table WHERE [SH = 'T' AND] <dates>",
// joined by UNION ALL; the date condition takes 'dateParams' per source.
QString unionOf(const QString& dates, const QVariantList& dateParams, QVariantList& params)
{
    QStringList parts;
    for (const JournalSource& s : journalSources()) {
        QString where = dates;
        if (s.approved)
            where = QStringLiteral("SH = 'T' AND ") + where;
        parts << QStringLiteral("SELECT CAST(? AS TEXT) AS DJLX, ID, RQ, %1 AS MX, %2 AS SRJE, %3 AS ZCJE FROM %4 WHERE %5")
                     .arg(s.detail, amount(s.income), amount(s.expense), s.table, where);
        params << s.kind;
        params += dateParams;
    }
    return parts.join(QStringLiteral(" UNION ALL "));
}

}  // namespace

const std::vector<JournalSource>& journalSources()
{
    static const std::vector<JournalSource> sources = {
        {QStringLiteral("采购入库单"), QStringLiteral("RKD_ZB"), partyDetail("GHSBM", "GHSMC"), QStringLiteral("0"), QStringLiteral("SF"), true},
        {QStringLiteral("采购退货单"), QStringLiteral("THD_ZB"), partyDetail("GHSBM", "GHSMC"), QStringLiteral("SS"), QStringLiteral("0"), true},
        {QStringLiteral("销售出库单"), QStringLiteral("XSD_ZB"), partyDetail("KHBM", "KHMC"), QStringLiteral("SK"), QStringLiteral("0"), true},
        {QStringLiteral("销售退货单"), QStringLiteral("XTD_ZB"), partyDetail("KHBM", "KHMC"), QStringLiteral("0"), QStringLiteral("SF"), true},
        {QStringLiteral("付款单"), QStringLiteral("FKD_ZB"), partyDetail("GHSBM", "GHSMC"), QStringLiteral("0"), QStringLiteral("SS"), true},
        {QStringLiteral("收款单"), QStringLiteral("SKD_ZB"), partyDetail("KHBM", "KHMC"), QStringLiteral("SS"), QStringLiteral("0"), true},
        {QStringLiteral("充值单"), QStringLiteral("CZD_ZB"), QStringLiteral("COALESCE(KH,'')"), QStringLiteral("JE"), QStringLiteral("0"), true},
        {QStringLiteral("其他收入单"), QStringLiteral("SRD_ZB"), QStringLiteral("COALESCE(XM,'')"), QStringLiteral("JE"), QStringLiteral("0"), false},
        {QStringLiteral("费用支出单"), QStringLiteral("ZCD_ZB"), QStringLiteral("COALESCE(XM,'')"), QStringLiteral("0"), QStringLiteral("JE"), false},
    };
    return sources;
}

JournalStatement journalRows(const QDate& from, const QDate& to, JournalOrder order)
{
    JournalStatement st;
    const QString rows = unionOf(QStringLiteral("RQ >= ? AND RQ < ?"), {from, to.addDays(1)}, st.params);
    st.sql = QStringLiteral("SELECT DJLX, ID, RQ, MX, SRJE, ZCJE FROM (%1) t ORDER BY %2")
                 .arg(rows, order == JournalOrder::ByNumber ? QStringLiteral("ID, DJLX") : QStringLiteral("DJLX, ID"));
    return st;
}

JournalBalances journalBalances(db::Database& db, const QDate& from, const QDate& to, const QDate& today)
{
    // Before 'from'; from..to; the day after 'to' up to today. The periods meet without a gap.
    const QDate toNext = to.addDays(1);
    const QDate end = std::max(toNext, today.addDays(1));
    QVariantList params;
    QString sums;
    QVariantList sumParams;
    for (const char* column : {"SRJE", "ZCJE"}) {
        sums += QStringLiteral("SUM(CASE WHEN RQ < ? THEN %1 ELSE 0 END), ").arg(QLatin1String(column));
        sumParams << from;
    }
    for (const char* column : {"SRJE", "ZCJE"}) {
        sums += QStringLiteral("SUM(CASE WHEN RQ >= ? AND RQ < ? THEN %1 ELSE 0 END), ").arg(QLatin1String(column));
        sumParams << from << toNext;
    }
    for (const char* column : {"SRJE", "ZCJE"}) {
        sums += QStringLiteral("SUM(CASE WHEN RQ >= ? AND RQ < ? THEN %1 ELSE 0 END), ").arg(QLatin1String(column));
        sumParams << toNext << end;
    }
    sums.chop(2);
    params = sumParams;
    const QString all = unionOf(QStringLiteral("RQ < ?"), {end}, params);
    QSqlQuery q = db.exec(QStringLiteral("SELECT %1 FROM (%2) t").arg(sums, all), params);
    JournalBalances b;
    if (q.next()) {
        auto value = [&q](int i) { return q.value(i).isNull() ? Decimal() : Decimal::fromVariant(q.value(i), 4); };
        b.before = {value(0), value(1)};
        b.range = {value(2), value(3)};
        b.after = {value(4), value(5)};
    }
    return b;
}

}  // namespace lanxu::reports
