/*
 * Sums the money columns of the document headers over a day range in one UNION ALL statement with
 * one arm per source table. Each arm returns its place in the source list, then its sums, padded
 * to a common width. Each Sum pairs an aggregate with a function that returns the MoneySums field
 * it fills, so the reading loop maps result columns back to fields by position. MoneyFigures
 * chooses which list of sums is read, and the MoneySums methods then combine the fields into the
 * window's totals.
 */
#include "services/reports/profit_cash.h"

#include <QSqlQuery>

namespace lanxu::reports {

namespace {

// A sum of a header column and the field it fills.
struct Sum {
    const char* sum;
    // Returns a reference into the given MoneySums, so one table can fill nested members such as
    // xsd.zml.
    Decimal& (*field)(MoneySums&);
};

// A header table and its sums for each window; a statement reads only the sums its window shows,
// each one costing its share of the time.
struct Source {
    const char* table;
    bool approved;
    std::vector<Sum> profit;
    std::vector<Sum> cashDay;
};

// A captureless lambda converts to the plain function pointer that Sum::field holds.
#define LANXU_FIELD(member) [](MoneySums& m) -> Decimal& { return m.member; }

const std::vector<Source>& sources()
{
    // The position of each entry is the number its arm selects first. The FILTER clause on ZML
    // keeps rows whose MS is not 3, including rows where MS is null.
    static const std::vector<Source> all = {
        {"RKD_ZB", true,
         {{"SUM(ZJE)", LANXU_FIELD(rkd.zje)}, {"SUM(SF)", LANXU_FIELD(rkd.sf)}, {"SUM(QK)", LANXU_FIELD(rkd.qk)}},
         {{"SUM(SF)", LANXU_FIELD(rkd.sf)}}},
        {"THD_ZB", true,
         {{"SUM(ZJE)", LANXU_FIELD(thd.zje)}, {"SUM(SS)", LANXU_FIELD(thd.ss)}, {"SUM(QK)", LANXU_FIELD(thd.qk)}},
         {{"SUM(SS)", LANXU_FIELD(thd.ss)}}},
        {"XSD_ZB", true,
         {{"SUM(ZJE)", LANXU_FIELD(xsd.zje)},
          {"SUM(SS)", LANXU_FIELD(xsd.ss)},
          {"SUM(ZL)", LANXU_FIELD(xsd.zl)},
          {"SUM(SS_CZ)", LANXU_FIELD(xsd.cz)},
          {"SUM(SS_SK)", LANXU_FIELD(xsd.card)},
          {"SUM(SS_DJQ)", LANXU_FIELD(xsd.voucher)},
          {"SUM(QK)", LANXU_FIELD(xsd.qk)},
          {"SUM(ZML) FILTER (WHERE MS <> 3 OR MS IS NULL)", LANXU_FIELD(xsd.zml)}},
         {{"SUM(SK)", LANXU_FIELD(xsd.sk)}}},
        {"XTD_ZB", true,
         {{"SUM(ZJE)", LANXU_FIELD(xtd.zje)}, {"SUM(SF)", LANXU_FIELD(xtd.sf)}, {"SUM(QK)", LANXU_FIELD(xtd.qk)},
          {"SUM(ZML)", LANXU_FIELD(xtd.zml)}},
         {{"SUM(SF)", LANXU_FIELD(xtd.sf)}}},
        {"SKD_ZB", true, {{"SUM(SS)", LANXU_FIELD(skd)}}, {{"SUM(SS)", LANXU_FIELD(skd)}}},
        {"FKD_ZB", true, {{"SUM(SS)", LANXU_FIELD(fkd)}}, {{"SUM(SS)", LANXU_FIELD(fkd)}}},
        {"CZD_ZB", true, {{"SUM(JE)", LANXU_FIELD(czd)}}, {{"SUM(JE)", LANXU_FIELD(czd)}}},
        {"SRD_ZB", false, {{"SUM(JE)", LANXU_FIELD(srd)}}, {{"SUM(JE)", LANXU_FIELD(srd)}}},
        {"ZCD_ZB", false, {{"SUM(JE)", LANXU_FIELD(zcd)}}, {{"SUM(JE)", LANXU_FIELD(zcd)}}},
    };
    return all;
}

#undef LANXU_FIELD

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
    // Counts sales by xsd.sk, the cash kept, while totalCash uses xsd.ss less the change xsd.zl.
    return thd.ss - rkd.sf + xsd.sk - xtd.sf + skd - fkd + srd - zcd + czd;
}

MoneySums moneySums(db::Database& db, const QDate& from, const QDate& to, MoneyFigures figures)
{
    auto sumsOf = [figures](const Source& s) -> const std::vector<Sum>& {
        return figures == MoneyFigures::Profit ? s.profit : s.cashDay;
    };
    // UNION ALL needs every arm to have the same column count. With Profit the width is 8, from
    // XSD_ZB, so the SKD_ZB arm reads one sum and seven "0" columns.
    size_t width = 0;
    for (const Source& s : sources())
        width = std::max(width, sumsOf(s).size());
    // One row per source: its place in the list, then its sums, padded with 0.
    QStringList parts;
    QVariantList params;
    for (size_t i = 0; i < sources().size(); ++i) {
        const Source& s = sources()[i];
        QStringList columns{QString::number(i)};
        for (size_t c = 0; c < width; ++c)
            columns << (c < sumsOf(s).size() ? QLatin1String(sumsOf(s)[c].sum) : QLatin1String("0"));
        parts << QStringLiteral("SELECT %1 FROM %2 WHERE %3RQ >= ? AND RQ < ?")
                     .arg(columns.join(QStringLiteral(", ")), QLatin1String(s.table),
                          s.approved ? QStringLiteral("SH = 'T' AND ") : QString());
        // Comparing below the day after 'to' keeps the whole last day, including values that carry
        // a time of day.
        params << from << to.addDays(1);
    }
    QSqlQuery q = db.exec(parts.join(QStringLiteral(" UNION ALL ")), params);
    MoneySums m;
    while (q.next()) {
        const int i = q.value(0).toInt();
        // Rows whose first column is outside the source list are skipped rather than indexed.
        if (i < 0 || size_t(i) >= sources().size())
            continue;
        const std::vector<Sum>& sums = sumsOf(sources()[size_t(i)]);
        for (size_t c = 0; c < sums.size(); ++c) {
            const QVariant v = q.value(int(c) + 1);
            // A SUM over no matching documents is NULL and becomes a zero Decimal. The padding
            // columns are never read, because the loop stops at the arm's own sum count.
            sums[c].field(m) = v.isNull() ? Decimal() : Decimal::fromVariant(v, 4);
        }
    }
    return m;
}

}  // namespace lanxu::reports
