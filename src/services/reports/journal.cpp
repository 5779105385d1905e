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

void orderJournalRows(db::RecordSet& rows, JournalOrder order)
{
    // A stable sort by the second key, then by the first, which keeps the second within it.
    const bool byKind = order == JournalOrder::ByKind;
    rows.sortRows(byKind ? u"ID" : u"DJLX", Qt::AscendingOrder);
    rows.sortRows(byKind ? u"DJLX" : u"ID", Qt::AscendingOrder);
}

namespace {

// The balances before 'from' and from the day after 'to' up to today: each source and period
// summed alone over a plain range of its date index (one pass each, no test per row), the
// period after left out when it holds no day. The two periods overlap when 'to' lies before
// 'from'.
JournalBalances balancesAround(db::Database& db, const QDate& from, const QDate& to, const QDate& today)
{
    const QDate toNext = to.addDays(1);
    const QDate end = std::max(toNext, today.addDays(1));
    const bool after = end > toNext;
    QStringList parts;
    QVariantList params;
    auto sum = [](const QString& column) {
        return column == QLatin1String("0") ? column : QStringLiteral("SUM(%1)").arg(column);
    };
    for (const JournalSource& s : journalSources()) {
        auto arm = [&](const char* period, const char* days) {
            return QStringLiteral("SELECT %1 AS P, %2 AS I, %3 AS E FROM %4 WHERE %5%6")
                .arg(QLatin1String(period), sum(s.income), sum(s.expense), s.table,
                     s.approved ? QStringLiteral("SH = 'T' AND ") : QString(), QLatin1String(days));
        };
        parts << arm("0", "RQ < ?");
        params << from;
        if (after) {
            parts << arm("1", "RQ >= ? AND RQ < ?");
            params << toNext << end;
        }
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT P, SUM(I), SUM(E) FROM (%1) t GROUP BY P")
                              .arg(parts.join(QStringLiteral(" UNION ALL "))),
                          params);
    JournalBalances b;
    auto value = [&q](int i) { return q.value(i).isNull() ? Decimal() : Decimal::fromVariant(q.value(i), 4); };
    while (q.next()) {
        JournalTotals& period = q.value(0).toInt() == 0 ? b.before : b.after;
        period.income = value(1);
        period.expense = value(2);
    }
    return b;
}

}  // namespace

JournalBalances readJournal(db::RecordSet& rows, const QDate& from, const QDate& to, const QDate& today,
                            JournalOrder order)
{
    JournalBalances b = balancesAround(rows.database(), from, to, today);
    QVariantList params;
    const QString sql = unionOf(QStringLiteral("RQ >= ? AND RQ < ?"), {from, to.addDays(1)}, params);
    rows.setResultColumns({{QStringLiteral("SRJE"), db::ColumnType::Decimal, 0, 4, false},
                           {QStringLiteral("ZCJE"), db::ColumnType::Decimal, 0, 4, false}});
    rows.open(QString(), sql, params);
    orderJournalRows(rows, order);
    b.range = {rows.sum(u"SRJE"), rows.sum(u"ZCJE")};
    return b;
}

}  // namespace lanxu::reports
