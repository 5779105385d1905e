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

// The balances before 'from' and from the day after 'to' up to today, each source summed by the
// index of its dates over those days alone. The two periods overlap when 'to' lies before 'from'.
JournalBalances balancesAround(db::Database& db, const QDate& from, const QDate& to, const QDate& today)
{
    const QDate toNext = to.addDays(1);
    const QDate end = std::max(toNext, today.addDays(1));
    QStringList parts;
    QVariantList params;
    for (const JournalSource& s : journalSources()) {
        QStringList sums;
        const struct {
            const char* name;
            bool before;
            const QString& column;
        } periods[] = {
            {"BI", true, s.income}, {"BE", true, s.expense}, {"AI", false, s.income}, {"AE", false, s.expense}};
        for (const auto& p : periods) {
            if (p.column == QLatin1String("0")) {
                sums << QStringLiteral("0 AS %1").arg(QLatin1String(p.name));
                continue;
            }
            sums << QStringLiteral("SUM(CASE WHEN RQ %1 ? THEN %2 ELSE 0 END) AS %3")
                        .arg(p.before ? QStringLiteral("<") : QStringLiteral(">="), amount(p.column),
                             QLatin1String(p.name));
            params << (p.before ? from : toNext);
        }
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3(RQ < ? OR RQ >= ? AND RQ < ?)")
                     .arg(sums.join(QStringLiteral(", ")), s.table,
                          s.approved ? QStringLiteral("SH = 'T' AND ") : QString());
        params << from << toNext << end;
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT SUM(BI), SUM(BE), SUM(AI), SUM(AE) FROM (%1) t")
                              .arg(parts.join(QStringLiteral(" UNION ALL "))),
                          params);
    JournalBalances b;
    if (q.next()) {
        auto value = [&q](int i) { return q.value(i).isNull() ? Decimal() : Decimal::fromVariant(q.value(i), 4); };
        b.before = {value(0), value(1)};
        b.after = {value(2), value(3)};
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
