/*
 * Derives the amounts of one sales line and the totals of a sales document using exact decimals.
 * The with... functions form a chain: a discount sets the price from ZQDJ, a price recomputes the
 * amount from the quantity, and an amount ends in withMarginAndPoints. Changing any input
 * therefore refreshes every value after it. Other helpers check typed text, round a document off,
 * pick level prices and member discounts, and refuse saves; each failure throws LineError with the
 * text the operator sees.
 */
#include "services/sales/sales_line.h"

#include "services/number_format.h"
#include "services/price_levels.h"

#include "services/text_routines.h"

namespace lanxu::sales {

namespace {

constexpr int PointsScale = 4;

Decimal pointsOf(const Decimal& amount, const QString& rule, const Decimal& pointsUnit)
{
    // A rule that is a plain decimal is the divisor; otherwise the company's points unit is used.
    // For example, an amount of 100 with rule "10" gives 10.0000 points. A zero divisor throws,
    // naming its source.
    const Decimal divisor = IsPlainDecimal(rule) ? Decimal::fromString(rule) : pointsUnit;
    if (divisor.isZero())
        throw LineError(IsPlainDecimal(rule)
                            ? QStringLiteral("商品的积分规则为0，无法计算积分！").toStdString()
                            : QStringLiteral("公司资料的积分单位为0，无法计算积分！").toStdString());
    return amount.divided(divisor, PointsScale);
}

}  // namespace

QString notDiscountableText()
{
    return QStringLiteral("该商品不允许打折！");
}

SalesLine withMarginAndPoints(SalesLine line, const LineRules& rules)
{
    // Rounded half-even at the price decimals. For example, JE 10, JJ 3.333 and SL 2 give 3.334,
    // which becomes 3.33 at two places.
    line.ML = (line.JE - line.JJ * line.SL).rounded(rules.priceDecimals, Rounding::HalfEven);
    // Without TJF, TJFJE keeps its earlier value. MXJF is 0 only when TJFJE is empty.
    if (line.TJF)
        line.TJFJE = line.JE;
    line.MXJF = line.TJFJE ? pointsOf(*line.TJFJE, line.JFGZ, rules.pointsUnit) : Decimal();
    return line;
}

SalesLine withAmount(SalesLine line, const Decimal& amount, const LineRules& rules)
{
    line.JE = amount;
    return withMarginAndPoints(std::move(line), rules);
}

SalesLine withQuantity(SalesLine line, const Decimal& quantity, const LineRules& rules)
{
    line.SL = quantity;
    // Rounded half away from zero; for example, 1.25 × 3 = 3.75 becomes 3.8 at one place.
    const Decimal amount = (line.DJ * line.SL).rounded(rules.amountDecimals, Rounding::HalfAwayFromZero);
    return withAmount(std::move(line), amount, rules);
}

SalesLine withPrice(SalesLine line, const Decimal& price, const LineRules& rules)
{
    line.DJ = price;
    // The quantity is copied before 'line' is moved away.
    const Decimal quantity = line.SL;
    return withQuantity(std::move(line), quantity, rules);
}

SalesLine withDiscount(SalesLine line, const Decimal& discount, const LineRules& rules)
{
    line.ZK = discount;
    // For example, ZQDJ 9.99 × ZK 0.85 = 8.4915, which becomes 8.49 at two places.
    const Decimal price = (line.ZQDJ * line.ZK).rounded(rules.priceDecimals, Rounding::AddHalfThenCut);
    return withPrice(std::move(line), price, rules);
}

SalesLine withTypedDiscount(const SalesLine& line, const Decimal& discount, const LineRules& rules)
{
    if (!line.TDZ)
        throw LineError(notDiscountableText().toStdString());
    return withDiscount(line, discount, rules);
}

SalesLine repriced(SalesLine line, const Decimal& levelPrice, const Decimal& memberDiscount, bool capOnly,
                   const LineRules& rules)
{
    line.ZQDJ = levelPrice;
    // The level price is stored in every case. A non-discountable line, or a capOnly line whose
    // discount is already at or below the member's, keeps its DJ and amounts.
    if (!line.TDZ || (capOnly && line.ZK <= memberDiscount))
        return line;
    return withDiscount(std::move(line), memberDiscount, rules);
}

DocumentTotals documentTotals(const QList<SalesLine>& lines, const QString& memberCode)
{
    DocumentTotals t;
    Decimal points;
    for (const SalesLine& l : lines) {
        t.ZJE += l.JE;
        t.ZSL += l.SL;
        t.ZML += l.ML;
        points += l.MXJF;
    }
    // Points are cut toward zero (12.9 becomes 12); the walk-in member earns none.
    t.JF = memberCode == WalkInMember ? Decimal() : points.rounded(0, Rounding::TowardZero);
    return t;
}

Decimal doublePoints(const Decimal& jf)
{
    return jf * 2;
}

Decimal halvePoints(const Decimal& jf)
{
    // Halving keeps 4 places, so 5 becomes 2.5000.
    return jf.divided(2, PointsScale);
}

Decimal parseNumber(const QString& text)
{
    if (const auto d = Decimal::parse(text))
        return *d;
    throw LineError(QStringLiteral("“%1”不是有效的数字").arg(text).toStdString());
}

RoundedOff roundOff(const SalesLine& last, const Decimal& total, const QString& typed, const LineRules& rules)
{
    const std::optional<Decimal> amount = Decimal::parse(typed);
    if (!amount)
        throw LineError(QStringLiteral("抹零金额“%1”不是有效的数字，不能抹零！").arg(typed).toStdString());
    if (amount->isNegative())
        throw LineError(QStringLiteral("抹零金额不能为负数，不能抹零！").toStdString());
    // Money is taken off in whole cents: 0.50 and 0.500 are the same amount, 0.005 is not one.
    if (amount->normalized().scale() > 2)
        throw LineError(QStringLiteral("抹零金额%1超过两位小数，不能抹零！请输入到分为止的金额（例如 0.50）。")
                            .arg(typed.trimmed())
                            .toStdString());
    // An amount equal to the total is allowed and brings it to 0.
    if (*amount > total)
        throw LineError(QStringLiteral("抹零金额%1超过本单应收金额%2，不能抹零！")
                            .arg(typed.trimmed(), AmountText(total))
                            .toStdString());
    // The amount is taken off the last line, whose margin and points are then recomputed. The
    // remark appends the text as typed.
    return {withAmount(last, last.JE - *amount, rules), QStringLiteral("本单抹零") + typed};
}

std::optional<Decimal> quickQuantity(const QString& entryText)
{
    if (entryText.isEmpty())
        return std::nullopt;
    const QChar sign = entryText.front();
    if (sign != QLatin1Char('+') && sign != QLatin1Char('-'))
        return std::nullopt;
    // At most 10 characters after the sign are read: "+3" gives 3 and "-2.5" gives -2.5.
    const QString digits = entryText.mid(1, 10);
    if (!IsPlainDecimal(digits))
        return std::nullopt;
    const Decimal n = Decimal::fromString(digits);
    return sign == QLatin1Char('-') ? -n : n;
}

std::optional<QString> saleSaveRefusal(const QString& memberCode, const QString& memberName, int lines, int mode)
{
    if (memberCode.trimmed().isEmpty() || memberName.trimmed().isEmpty())
        return QStringLiteral("请输入客户编码和姓名!");
    if (lines <= 0)
        return QStringLiteral("请先选择商品！");
    // Modes 2 and 3 each allow a single line.
    if (mode == 2 && lines >= 2)
        return DepositOneLineText;
    if (mode == 3 && lines >= 2)
        return WithdrawalOneLineText;
    return std::nullopt;
}

Decimal returnMemberDiscount(const std::optional<Decimal>& storeDiscount, const std::optional<Decimal>& memberDiscount)
{
    // Without a store discount the store value is 1, and the lower of the two discounts wins.
    const Decimal store = storeDiscount.value_or(Decimal(1));
    return memberDiscount && *memberDiscount < store ? *memberDiscount : store;
}

std::optional<int> priceLevelOfGrade(const QString& grade)
{
    const qsizetype level = priceLevelNames().indexOf(grade);
    return level >= 0 ? std::optional<int>(int(level)) : std::nullopt;
}

Decimal priceAtLevel(const LevelPrices& prices, int level)
{
    // Levels 1 to 5 use their own price when they have one; anything else falls back to level 0,
    // else to 0.
    if (level >= 1 && level <= 5 && prices[level])
        return *prices[level];
    return prices[0].value_or(Decimal());
}

SalesLine filledLine(const GoodsPricing& goods, const Decimal& memberDiscount, const QString& costMethod,
                     const LineRules& rules)
{
    SalesLine line;
    line.SL = 1;
    line.JJ = costMethod == CostFromGoodsPrice ? goods.goodsCost : goods.averageCost;
    line.TDZ = goods.discountable;
    line.TJF = goods.earnsPoints;
    line.JFGZ = goods.pointsRule;
    // A non-discountable line keeps a discount of 1. Unlike in withDiscount, this price is not
    // rounded before withPrice.
    line.ZK = goods.discountable ? memberDiscount : Decimal(1);
    line.ZQDJ = goods.levelPrice;
    const Decimal price = line.ZK * line.ZQDJ;
    return withPrice(std::move(line), price, rules);
}

}  // namespace lanxu::sales
