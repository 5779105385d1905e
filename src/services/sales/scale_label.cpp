/*
 * Turns the typed scale label layout into fields, cuts those fields out of a scanned entry and
 * applies them to a sales line. Only a layout whose four fields pass scaleFieldProblem is built, a
 * label is read only from an entry that carries the two-character flag, and applyScaleLabel then
 * sets the quantity, price and amount in a fixed order.
 */
#include "services/sales/scale_label.h"

#include "base/settings.h"

namespace lanxu::sales {

namespace {

// Only ASCII digits count, and at most 9 of them, so toInt cannot overflow an int; "007" gives 7,
// while "0", "" and "+3" give nothing.
std::optional<int> positiveWhole(const QString& text)
{
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    const int v = text.toInt();
    return v > 0 ? std::optional<int>(v) : std::nullopt;
}

// Two whole digits and three decimals, or three and two: "01023" -> "01.023" / "010.23".
Decimal labelNumber(const QString& digits, int wholeDigits, int decimals)
{
    // A cut shorter than expected yields fewer digits: "010" with two whole digits reads "01.0".
    return parseNumber(digits.left(wholeDigits) + QLatin1Char('.') + digits.mid(wholeDigits, decimals));
}

QString cut(const QString& entry, const ScaleField& f)
{
    // start is counted from 1; a field running past the end of the entry yields a shorter or empty
    // text.
    return entry.mid(f.start - 1, f.length);
}

bool hasPrefix(const QString& entry, const QString& prefix)
{
    // An empty prefix, or one of any length other than two, never matches.
    return prefix.size() == 2 && entry.size() >= 2 && entry.left(2) == prefix;
}

QString labelFlag()
{
    // Read on every call, so a change of the setting applies to the next entry.
    return settings::read(settings::CZ::BZ, QStringLiteral("cz")).trimmed();
}

}  // namespace

QString scaleFieldProblem(const QString& text, const QString& what)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // comma > 0 requires text before the comma; "3,5" and " 3 , 5 " pass, while ",5", "3," and
    // "3,5,7" fail because each part must be a positive whole number.
    if (comma > 0 && positiveWhole(t.left(comma).trimmed()) && positiveWhole(t.mid(comma + 1).trimmed()))
        return {};
    return QStringLiteral("%1应为“起始位,长度”两个正整数，例如“3,5”，不用时留空！").arg(what);
}

std::optional<ScaleField> parseScaleField(const QString& text, const QString& what)
{
    // The same check as the form's, so a text the form accepts always parses here.
    const QString problem = scaleFieldProblem(text, what);
    if (!problem.isEmpty())
        throw LineError(problem.toStdString());
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const qsizetype comma = t.indexOf(QLatin1Char(','));
    // The check above guarantees a comma and two valid numbers here.
    return ScaleField{t.left(comma).trimmed().toInt(), t.mid(comma + 1).trimmed().toInt()};
}

ScaleLabelLayout ScaleLabelLayout::fromTexts(const QString& bz, const QString& tm, const QString& sl,
                                             const QString& dj, const QString& je)
{
    ScaleLabelLayout l;
    l.prefix = bz.trimmed();
    // The first malformed field throws, naming itself; the fields after it are not parsed.
    l.code = parseScaleField(tm, QStringLiteral("商品条码位"));
    l.quantity = parseScaleField(sl, QStringLiteral("商品数量位"));
    l.price = parseScaleField(dj, QStringLiteral("商品单价位"));
    l.amount = parseScaleField(je, QStringLiteral("商品金额位"));
    return l;
}

ScaleLabelLayout ScaleLabelLayout::fromSettings()
{
    namespace CZ = settings::CZ;
    return fromTexts(labelFlag(), settings::read(CZ::TM, QString()),
                     settings::read(CZ::SL, QString()), settings::read(CZ::DJ, QString()),
                     settings::read(CZ::JE, QString()));
}

bool ScaleLabelLayout::matches(const QString& entry) const
{
    // A layout without a code field never matches, whatever its prefix.
    return code.has_value() && hasPrefix(entry, prefix);
}

bool carriesScaleLabelFlag(const QString& entry)
{
    return hasPrefix(entry, labelFlag());
}

ScaleLabel readScaleLabel(const QString& entry, const ScaleLabelLayout& layout)
{
    ScaleLabel label;
    if (layout.code)
        label.goodsCode = cut(entry, *layout.code);
    if (layout.quantity)
        label.quantity = labelNumber(cut(entry, *layout.quantity), 2, 3);
    if (layout.price)
        label.price = labelNumber(cut(entry, *layout.price), 3, 2);
    if (layout.amount)
        label.amount = labelNumber(cut(entry, *layout.amount), 3, 2);
    return label;
}

SalesLine applyScaleLabel(SalesLine line, const ScaleLabel& label, const LineRules& rules)
{
    if (label.quantity)
        line = withQuantity(std::move(line), *label.quantity, rules);
    if (label.price)
        line.ZQDJ = *label.price;
    std::optional<Decimal> labelAmount;
    if (label.amount) {
        // The label's amount is discounted first: 12.34 with ZK 0.9 gives 11.106, rounded to
        // 11.11.
        labelAmount = (line.ZK * *label.amount).rounded(2, Rounding::HalfAwayFromZero);
        line = withAmount(std::move(line), *labelAmount, rules);
    }
    // Only an amount: DJ 5.00 and JE 11.11 give SL 2.22; withAmount runs again so JE ends at the
    // label's 11.11 whatever withQuantity set.
    if (!label.quantity && labelAmount) {
        // Checked before dividing, so no line comes out of a zero price.
        if (line.DJ.isZero())
            throw LineError(QStringLiteral("商品单价为0，无法由电子秤条码的金额算出数量！").toStdString());
        const Decimal quantity = line.JE.divided(line.DJ, 2, Rounding::HalfAwayFromZero);
        line = withQuantity(std::move(line), quantity, rules);
        line = withAmount(std::move(line), *labelAmount, rules);
    }
    if (!label.amount) {
        // Example: SL 1.023 × DJ 10.23 = 10.46529, written to one place as 10.5.
        const Decimal amount = (line.SL * line.DJ).rounded(1, Rounding::HalfAwayFromZero);
        line = withAmount(std::move(line), amount, rules);
    }
    return line;
}

}  // namespace lanxu::sales
