/*
 * Converts line rows of a record set to and from SalesLine values and runs the line arithmetic of
 * sales_line on them. recomputeSalesLine reads the row, applies the function that matches the
 * changed column, and writes back only the derived columns. checkTypedLineValue runs the same
 * functions on a copy that holds the typed value and drops the result, so only a thrown LineError
 * matters. salesLineAmount wraps recomputeSalesLine as a callback, and writeSalesTotals sums every
 * row into the header.
 */
#include "services/sales/sales_line_rows.h"

#include "services/goods_document.h"

namespace lanxu::sales {

namespace {

// Column names compare without case, so "sl" and "SL" take the same branch.
bool isColumn(QStringView a, const char* b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

QVariant dec(const Decimal& d)
{
    return QVariant::fromValue(d);
}

}  // namespace

SalesLine salesLineOf(const db::RecordSet& lines, int row)
{
    SalesLine l;
    l.ZQDJ = lines.decimal(row, u"ZQDJ");
    // An empty ZK reads as 1, the SalesLine default, so a row without a discount is treated as
    // undiscounted, not as discounted to 0.
    l.ZK = lines.value(row, u"ZK").isNull() ? Decimal(1) : lines.decimal(row, u"ZK");
    l.DJ = lines.decimal(row, u"DJ");
    l.SL = lines.decimal(row, u"SL");
    l.JE = lines.decimal(row, u"JE");
    l.JJ = lines.decimal(row, u"JJ");
    l.ML = lines.decimal(row, u"ML");
    l.TDZ = lines.value(row, u"TDZ").toBool();
    l.TJF = lines.value(row, u"TJF").toBool();
    // A null TJFJE stays empty instead of becoming 0, which keeps goods without points apart from
    // a zero points amount.
    if (!lines.value(row, u"TJFJE").isNull())
        l.TJFJE = lines.decimal(row, u"TJFJE");
    l.JFGZ = lines.text(row, u"JFGZ");
    l.MXJF = lines.decimal(row, u"MXJF");
    return l;
}

QVariantMap salesLineValues(const SalesLine& line)
{
    QVariantMap v;
    v.insert(QStringLiteral("ZQDJ"), dec(line.ZQDJ));
    v.insert(QStringLiteral("ZK"), dec(line.ZK));
    v.insert(QStringLiteral("DJ"), dec(line.DJ));
    v.insert(QStringLiteral("SL"), dec(line.SL));
    v.insert(QStringLiteral("JE"), dec(line.JE));
    v.insert(QStringLiteral("JJ"), dec(line.JJ));
    v.insert(QStringLiteral("ML"), dec(line.ML));
    v.insert(QStringLiteral("TDZ"), line.TDZ);
    v.insert(QStringLiteral("TJF"), line.TJF);
    // An empty TJFJE goes back as a null QVariant, so salesLineOf reads it as empty again.
    v.insert(QStringLiteral("TJFJE"), line.TJFJE ? dec(*line.TJFJE) : QVariant());
    v.insert(QStringLiteral("JFGZ"), line.JFGZ);
    v.insert(QStringLiteral("MXJF"), dec(line.MXJF));
    return v;
}

void recomputeSalesLine(db::RecordSet& lines, int row, QStringView column, const LineRules& rules)
{
    // The changed value is already in the row, so each branch recomputes from the row's own SL,
    // DJ, ZK or JE. A LineError thrown here comes before any setValue.
    const SalesLine line = salesLineOf(lines, row);
    SalesLine out;
    if (isColumn(column, "SL"))
        out = withQuantity(line, line.SL, rules);
    else if (isColumn(column, "DJ"))
        out = withPrice(line, line.DJ, rules);
    else if (isColumn(column, "ZK"))
        out = withDiscount(line, line.ZK, rules);
    else if (isColumn(column, "JE"))
        out = withAmount(line, line.JE, rules);
    else if (isColumn(column, "JJ"))
        out = withMarginAndPoints(line, rules);
    else
        return;
    const QVariantMap values = salesLineValues(out);
    // Only the derived columns are written; ZQDJ, ZK, SL and JJ keep what the row holds. After a
    // ZK change, for example, DJ and JE both take the new values.
    for (const char* c : {"DJ", "JE", "ML", "TJFJE", "MXJF"})
        lines.setValue(row, QString::fromLatin1(c), values.value(QString::fromLatin1(c)));
}

QVariantMap goodsLineValues(QStringView lineTable, const GoodsHit& goods, const SalesLine& line)
{
    QVariantMap v = salesLineValues(line);
    const QVariantMap texts = goodsLineTexts(lineTable, {{QStringLiteral("BM"), goods.BM},
                                                         {QStringLiteral("MC"), goods.MC},
                                                         {QStringLiteral("XH"), goods.XH},
                                                         {QStringLiteral("TXM"), goods.TXM},
                                                         {QStringLiteral("DW"), goods.DW},
                                                         {QStringLiteral("SCCJ"), goods.SCCJ}});
    v.insert(texts);
    return v;
}

void checkTypedLineValue(const db::RecordSet& lines, int row, QStringView column, const QVariant& value,
                         const LineRules& rules)
{
    if (!isColumn(column, "SL") && !isColumn(column, "DJ") && !isColumn(column, "ZK") && !isColumn(column, "JE") &&
        !isColumn(column, "JJ"))
        return;
    // A copy: the results of the calls below are discarded, and each call serves only to throw
    // LineError for a value that would be refused.
    SalesLine line = salesLineOf(lines, row);
    const Decimal typed = Decimal::fromVariant(value);
    if (isColumn(column, "SL"))
        withQuantity(line, typed, rules);
    else if (isColumn(column, "DJ"))
        withPrice(line, typed, rules);
    else if (isColumn(column, "ZK"))
        withTypedDiscount(line, typed, rules);
    else if (isColumn(column, "JE"))
        withAmount(line, typed, rules);
    else {
        // JJ has no with* function that takes a value, so the copy takes the typed cost before
        // margin and points are computed.
        line.JJ = typed;
        withMarginAndPoints(line, rules);
    }
}

std::function<void(db::RecordSet&, int, QStringView, int)> salesLineAmount(std::function<LineRules()> rules)
{
    // rules() is called at each change, so the callback always uses the current price decimals and
    // points unit.
    return [rules = std::move(rules)](db::RecordSet& lines, int row, QStringView column, int) {
        recomputeSalesLine(lines, row, column, rules());
    };
}

void writeSalesTotals(db::RecordSet& header, const db::RecordSet& lines, const Decimal& pointsFactor)
{
    QList<SalesLine> all;
    // Every row goes into the totals, empty ones included.
    for (int r = 0; r < lines.rowCount(); ++r)
        all.append(salesLineOf(lines, r));
    const DocumentTotals t = documentTotals(all, header.text(0, u"KHBM"));
    header.setValue(0, u"ZML", dec(t.ZML));
    // The factor multiplies JF after the whole part is taken: MXJF summing to 7.6 gives JF 7, and
    // with factor 2 the header gets 14. ZJE and ZSL are not written here.
    header.setValue(0, u"JF", dec(t.JF * pointsFactor));
}

}  // namespace lanxu::sales
