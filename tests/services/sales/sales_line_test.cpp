/*
 * Tests the arithmetic of single sales lines and whole documents, without a database. filledLine
 * builds a SalesLine from GoodsPricing, a member discount, a cost method and LineRules. The
 * with... functions and repriced return a new line with DJ, JE, ML and the points MXJF recomputed,
 * or throw LineError for a change that is refused. LineRules::sale and LineRules::salesReturn
 * carry the price decimals and the company points unit. Free functions are also tested: document
 * totals, rounding off, quick quantity entry, save refusals, return discounts and level prices.
 */
#include "services/sales/sales_line.h"

#include <gtest/gtest.h>

namespace lanxu::sales {
namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

// A line as the goods fill leaves it before any change.
SalesLine goodsLine(const char* zqdj, const char* jj = "0", bool discountable = true)
{
    // Only ZQDJ, JJ and TDZ are set; every other field keeps the SalesLine default.
    SalesLine l;
    l.ZQDJ = D(zqdj);
    l.JJ = D(jj);
    l.TDZ = discountable;
    return l;
}

TEST(SalesLineArithmetic, AmountsPricesAndMarginsRoundByTheirOwnRules)
{
    enum class Change { Fill, Discount, Quantity, Price, Amount };
    const struct {
        const char* what;
        int places;
        Change change;
        const char* zqdj;
        const char* zk;    // member discount on fill, typed discount on Discount
        const char* value; // the quantity, price or amount typed
        const char* jj;
        const char* dj;
        const char* je;
        const char* ml;
    } cases[] = {
        {"fill keeps the discounted price unrounded", 2, Change::Fill, "3.33", "0.95", "", "0", "3.1635", "3.16",
         "3.16"},
        {"typing the discount again rounds the price", 2, Change::Discount, "3.33", "0.95", "", "0", "3.16", "3.16",
         "3.16"},
        {"discounted price adds half then cuts (negative)", 2, Change::Discount, "-1.235", "1", "", "0", "-1.23",
         "-1.23", "-1.23"},
        {"negative amount rounds away from zero", 2, Change::Price, "0", "1", "-1.125", "0", "-1.125", "-1.13",
         "-1.13"},
        {"one price decimal", 1, Change::Price, "0", "1", "-1.25", "0", "-1.25", "-1.3", "-1.3"},
        {"quantity times price, money rounding", 2, Change::Quantity, "2.345", "1", "3", "0", "2.345", "7.04",
         "7.04"},
        {"margin half to even", 2, Change::Amount, "0", "1", "10.125", "0", "0", "10.125", "10.12"},
        {"margin half to even, odd neighbour", 2, Change::Amount, "0", "1", "10.135", "0", "0", "10.135", "10.14"},
        {"margin takes the cost of the quantity", 2, Change::Quantity, "5", "1", "3", "3.5", "5", "15", "4.5"},
        {"amount typed keeps the price", 2, Change::Amount, "5", "1", "4.5", "1", "5", "4.5", "3.5"},
        {"no price decimals", 0, Change::Fill, "9.5", "0.9", "", "0", "8.55", "9", "9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LineRules rules = LineRules::sale(c.places, D("1"));
        GoodsPricing goods;
        goods.levelPrice = D(c.zqdj);
        goods.averageCost = D(c.jj);
        // Only Fill passes the case's zk as the member discount; the other cases fill at discount
        // 1 and then apply their change. So a fill of 3.33 at 0.95 keeps DJ 3.1635 while JE rounds
        // to 3.16, and at zero decimals 9.5*0.9 keeps DJ 8.55 while JE becomes 9.
        SalesLine line = filledLine(goods, c.change == Change::Fill ? D(c.zk) : Decimal(1), QString(), rules);
        switch (c.change) {
        case Change::Fill: break;
        // A typed discount rounds DJ to the price decimals, so 3.1635 becomes 3.16, where the fill
        // left it unrounded.
        case Change::Discount: line = withTypedDiscount(line, D(c.zk), rules); break;
        // JE is quantity times price rounded to money places, so 3 * 2.345 = 7.035 gives 7.04; ML
        // subtracts the cost times the quantity, so 15 - 3 * 3.5 = 4.5.
        case Change::Quantity: line = withQuantity(line, D(c.value), rules); break;
        // The typed price -1.125 is kept and JE rounds away from zero to -1.13; with one decimal,
        // -1.25 gives -1.3.
        case Change::Price: line = withPrice(line, D(c.value), rules); break;
        // A typed amount is kept as JE, even 10.125, but ML rounds half to even: 10.125 gives
        // 10.12 and 10.135 gives 10.14.
        case Change::Amount: line = withAmount(line, D(c.value), rules); break;
        }
        EXPECT_EQ(line.DJ, D(c.dj));
        EXPECT_EQ(line.JE, D(c.je));
        EXPECT_EQ(line.ML, D(c.ml));
    }
}

TEST(SalesLineArithmetic, ReturnsRoundAmountsToTwoPlacesWhateverThePriceDecimals)
{
    const LineRules sale = LineRules::sale(3, D("1"));
    const LineRules ret = LineRules::salesReturn(3, D("1"));
    SalesLine line = goodsLine("1.2345");
    // Sale rules with three decimals round 1.2345 to 1.235, while return rules round JE to two
    // places, 1.23.
    EXPECT_EQ(withPrice(line, D("1.2345"), sale).JE, D("1.235"));
    EXPECT_EQ(withPrice(line, D("1.2345"), ret).JE, D("1.23"));
    // The discount still rounds the price to the price decimals.
    EXPECT_EQ(withDiscount(line, D("0.5"), ret).DJ, D("0.617"));
}

TEST(SalesLineArithmetic, PointsFollowTheGoodsRuleOrTheCompanyUnit)
{
    // With company unit 10 the points are JE divided by JFGZ when that parses as a plain decimal,
    // and by the unit otherwise: 12/5 = 2.4, 12/10 = 1.2 for the non-decimal rule and 25/10 = 2.5
    // for the empty one.
    const LineRules rules = LineRules::sale(2, D("10"));
    const struct {
        const char* what;
        bool earns;
        const char* rule;
        const char* je;
        const char* points;
    } cases[] = {
        {"goods rule 5", true, "5", "12", "2.4"},
        {"rule not a plain decimal takes the company unit", true, "5元", "12", "1.2"},
        {"empty rule takes the company unit", true, "", "25", "2.5"},
        {"goods without points", false, "5", "12", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SalesLine line = goodsLine("0");
        line.TJF = c.earns;
        line.JFGZ = QString::fromUtf8(c.rule);
        line = withAmount(line, D(c.je), rules);
        EXPECT_EQ(line.MXJF, D(c.points));
        // TJFJE is set, to the JE, only on goods that earn points.
        EXPECT_EQ(line.TJFJE.has_value(), c.earns);
        if (c.earns) {
            EXPECT_EQ(*line.TJFJE, D(c.je));
        }
    }
}

TEST(SalesLineArithmetic, AZeroPointsDivisorIsRefusedAndLeavesTheLineAsItWas)
{
    // Decimal() serves as a company points unit of 0, so falling back to the unit also divides by
    // zero.
    const LineRules noUnit = LineRules::sale(2, Decimal());
    SalesLine line = goodsLine("10");
    line.TJF = true;
    line.JFGZ = QStringLiteral("0");
    const SalesLine before = line;
    EXPECT_THROW(withQuantity(line, D("2"), noUnit), LineError);
    // The throw leaves the passed line as it was: SL and JE keep their values.
    EXPECT_EQ(line.SL, before.SL);
    EXPECT_EQ(line.JE, before.JE);

    line.JFGZ.clear();  // the company unit 0
    try {
        withAmount(line, D("5"), noUnit);
        FAIL() << "no error";
    } catch (const LineError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("公司资料的积分单位为0，无法计算积分！"));
    }
    // Goods without points never divide.
    line.TJF = false;
    EXPECT_EQ(withAmount(line, D("5"), noUnit).MXJF, Decimal());
}

TEST(SalesLineArithmetic, ADiscountOnlyOnDiscountableGoods)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    GoodsPricing goods;
    goods.levelPrice = D("10");
    goods.discountable = false;
    const SalesLine fixed = filledLine(goods, D("0.8"), QString(), rules);
    // Goods that may not be discounted ignore the member discount 0.8, so ZK stays 1 and JE is the
    // full 10.
    EXPECT_EQ(fixed.ZK, D("1"));
    EXPECT_EQ(fixed.JE, D("10"));
    try {
        withTypedDiscount(fixed, D("0.5"), rules);
        FAIL() << "no refusal";
    } catch (const LineError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("该商品不允许打折！"));
    }
    goods.discountable = true;
    // Once the goods may be discounted, the same fill gives 10 * 0.8 = 8.
    EXPECT_EQ(filledLine(goods, D("0.8"), QString(), rules).JE, D("8"));
}

TEST(SalesLineArithmetic, CostComesFromTheStockRowUnlessTheMethodSaysGoodsPrice)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    GoodsPricing goods;
    goods.levelPrice = D("10");
    goods.averageCost = D("6.5");
    goods.goodsCost = D("7");
    // A method string other than CostFromGoodsPrice takes averageCost as JJ.
    EXPECT_EQ(filledLine(goods, 1, QStringLiteral("移动加权平均"), rules).JJ, D("6.5"));
    EXPECT_EQ(filledLine(goods, 1, CostFromGoodsPrice, rules).JJ, D("7"));
    // ML is the level price 10 less the goods cost 7.
    EXPECT_EQ(filledLine(goods, 1, CostFromGoodsPrice, rules).ML, D("3"));
}

TEST(SalesLineArithmetic, ChangingTheMemberRepricesLines)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    GoodsPricing goods;
    goods.levelPrice = D("10");
    SalesLine typed = withTypedDiscount(filledLine(goods, 1, QString(), rules), D("0.8"), rules);
    ASSERT_EQ(typed.JE, D("8"));

    // Leaving the code box keeps a lower discount typed by the operator, and the new level price
    // alone does not recompute the amount.
    SalesLine kept = repriced(typed, D("12"), D("0.9"), true, rules);
    EXPECT_EQ(kept.ZK, D("0.8"));
    EXPECT_EQ(kept.ZQDJ, D("12"));
    EXPECT_EQ(kept.JE, D("8"));
    // A discount above the member's is capped and recomputed from the new price.
    SalesLine capped = repriced(filledLine(goods, 1, QString(), rules), D("12"), D("0.9"), true, rules);
    EXPECT_EQ(capped.ZK, D("0.9"));
    // The capped price is 12 * 0.9 = 10.8, for both DJ and JE.
    EXPECT_EQ(capped.DJ, D("10.8"));
    EXPECT_EQ(capped.JE, D("10.8"));
    // The member picker sets the member's discount whatever was typed.
    SalesLine picked = repriced(typed, D("10"), D("0.9"), false, rules);
    EXPECT_EQ(picked.ZK, D("0.9"));
    // 10 * 0.9 = 9 replaces the typed amount of 8.
    EXPECT_EQ(picked.JE, D("9"));
    // A line that may not be discounted keeps ZK 1, DJ and JE.
    goods.discountable = false;
    SalesLine fixed = repriced(filledLine(goods, 1, QString(), rules), D("7"), D("0.9"), false, rules);
    EXPECT_EQ(fixed.ZK, D("1"));
    EXPECT_EQ(fixed.ZQDJ, D("7"));
    // ZQDJ still takes the new price 7, but JE stays at the filled 10.
    EXPECT_EQ(fixed.JE, D("10"));
}

TEST(SalesDocumentTotals, SumLinesAndTruncatePoints)
{
    SalesLine a;
    a.SL = D("2");
    a.JE = D("10.5");
    a.ML = D("3.25");
    a.MXJF = D("2.4");
    SalesLine b;
    b.SL = D("1.5");
    b.JE = D("4");
    b.ML = D("-1");
    b.MXJF = D("1.9");
    // ZJE is 10.5 + 4 = 14.5, ZSL is 2 + 1.5 = 3.5, ZML is 3.25 - 1 = 2.25, and the points 2.4 +
    // 1.9 = 4.3 are truncated to 4.
    const DocumentTotals t = documentTotals({a, b}, QStringLiteral("0001"));
    EXPECT_EQ(t.ZJE, D("14.5"));
    EXPECT_EQ(t.ZSL, D("3.5"));
    EXPECT_EQ(t.ZML, D("2.25"));
    EXPECT_EQ(t.JF, D("4"));
    // The walk-in member earns no points, and an empty list totals zero.
    EXPECT_EQ(documentTotals({a, b}, WalkInMember).JF, Decimal());
    EXPECT_EQ(documentTotals({}, QStringLiteral("0001")).ZJE, Decimal());

    // The point total is scaled by 2 or by one half without rounding, so 5 halves to 2.5.
    EXPECT_EQ(doublePoints(D("4")), D("8"));
    EXPECT_EQ(halvePoints(D("5")), D("2.5"));
}

TEST(SalesLineArithmetic, RoundingOffTakesTheAmountOffTheLastLine)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    // A line priced 100.5 with cost 60; TJF is set only afterwards, so the points come from
    // roundOff alone.
    SalesLine last = withPrice(goodsLine("100.5", "60"), D("100.5"), rules);
    last.TJF = true;
    // Taking 0.5 off JE 100.5 leaves JE 100 while DJ stays 100.5; ML is 100 - 60 = 40, and with
    // unit 1 the points are 100.
    const RoundedOff r = roundOff(last, last.JE, QStringLiteral("0.5"), rules);
    EXPECT_EQ(r.line.JE, D("100"));
    EXPECT_EQ(r.line.DJ, D("100.5"));
    EXPECT_EQ(r.line.ML, D("40"));
    EXPECT_EQ(r.line.MXJF, D("100"));
    EXPECT_EQ(r.remark, QStringLiteral("本单抹零0.5"));
    // The remark appends the amount text to a fixed prefix, even when the amount is 0.
    EXPECT_EQ(roundOff(last, last.JE, QStringLiteral("0"), rules).remark, QStringLiteral("本单抹零0"));
    // An amount text that is not a number throws LineError.
    EXPECT_THROW(roundOff(last, last.JE, QStringLiteral("abc"), rules), LineError);
}

TEST(SalesLineEntry, QuickQuantityIsASignAndAPlainNumber)
{
    const struct {
        const char* text;
        const char* expected;  // nullptr: a goods search
    } cases[] = {
        {"+2", "2"}, {"-1.5", "-1.5"}, {"+", nullptr},  {"2", nullptr},
        {"+2a", nullptr}, {"+-2", nullptr}, {"", nullptr}, {"+12345678901", "1234567890"},
    };
    // A single leading + or - followed by digits gives a quantity. No sign, a sign alone, two
    // signs, letters or an empty text give no value, which means a goods search. A sign with
    // eleven digits keeps the first ten, 1234567890.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto q = quickQuantity(QString::fromLatin1(c.text));
        ASSERT_EQ(q.has_value(), c.expected != nullptr);
        if (c.expected) {
            EXPECT_EQ(*q, D(c.expected));
        }
    }
}

TEST(SalesDocumentRules, SaveChecksInTheirOrder)
{
    const struct {
        const char* code;
        const char* name;
        int lines;
        int mode;
        const char* refusal;  // nullptr: may be saved
    } cases[] = {
        {"", "散客", 1, 1, "请输入客户编码和姓名!"},
        {"999", "", 1, 1, "请输入客户编码和姓名!"},
        {"999", "散客", 0, 1, "请先选择商品！"},
        {"999", "散客", 3, 1, nullptr},
        {"0001", "张三", 1, 2, nullptr},
        {"0001", "张三", 2, 2, "寄存商品时一张单据只能有一个商品！"},  // one goods line and one empty line
        {"0001", "张三", 2, 3, "提取商品时一张单据只能有一个商品！"},
        {"0001", "张三", 1, 3, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + "/" + std::to_string(c.lines) + "/" + std::to_string(c.mode));
        // The checks run in order: a missing customer code or name first, then no lines, then
        // modes 2 and 3, which refuse a count of 2 lines; mode 1 accepts 3 lines.
        const auto r = saleSaveRefusal(QString::fromUtf8(c.code), QString::fromUtf8(c.name), c.lines, c.mode);
        ASSERT_EQ(r.has_value(), c.refusal != nullptr);
        if (c.refusal) {
            EXPECT_EQ(*r, QString::fromUtf8(c.refusal));
        }
    }
}

TEST(SalesDocumentRules, EachReturnMemberGetsTheLowerOfStoreAndOwnDiscount)
{
    // The result is the lower of the store discount and the member's own, so 0.85 beats 0.9.
    EXPECT_EQ(returnMemberDiscount(D("0.9"), D("0.85")), D("0.85"));
    // The next member with ZK 1 gets the store discount again, not the earlier member's 0.85.
    EXPECT_EQ(returnMemberDiscount(D("0.9"), D("1")), D("0.9"));
    // A missing discount on one side falls back to the other, and to 1 when both are missing.
    EXPECT_EQ(returnMemberDiscount(D("0.9"), std::nullopt), D("0.9"));
    EXPECT_EQ(returnMemberDiscount(std::nullopt, std::nullopt), D("1"));
    EXPECT_EQ(returnMemberDiscount(std::nullopt, D("0.95")), D("0.95"));
}

TEST(SalesPriceLevels, GradeNamesGiveLevelsAndColumns)
{
    EXPECT_EQ(priceLevelOfGrade(QStringLiteral("原价")), 0);
    EXPECT_EQ(priceLevelOfGrade(QStringLiteral("售价三")), 3);
    EXPECT_EQ(priceLevelOfGrade(QStringLiteral("售价五")), 5);
    // An empty or unrecognised grade name gives no level.
    EXPECT_EQ(priceLevelOfGrade(QString()), std::nullopt);
    EXPECT_EQ(priceLevelOfGrade(QStringLiteral("VIP")), std::nullopt);
}

// A level price the goods have is the price at that level; an empty one sells at LSJ.
TEST(SalesPriceLevels, AnEmptyLevelPriceSellsAtTheRetailPrice)
{
    // Entry 0 is the price that empty levels fall back to; the stored 0 at level 3 is a price, not
    // an empty one.
    const LevelPrices some{D("10"), D("9"), std::nullopt, D("0"), std::nullopt, D("6")};
    const LevelPrices noRetail{std::nullopt, D("9"), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
    const struct {
        const LevelPrices& prices;
        int level;
        const char* price;
    } cases[] = {
        {some, 0, "10"}, {some, 1, "9"}, {some, 2, "10"}, {some, 3, "0"}, {some, 4, "10"},
        {some, 5, "6"},  {some, 9, "10"}, {some, -1, "10"}, {noRetail, 1, "9"}, {noRetail, 2, "0"},
    };
    // Levels 9 and -1 lie outside the six entries and also sell at entry 0; with entry 0 empty, an
    // empty level is priced at 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(priceAtLevel(c.prices, c.level), D(c.price));
    }
}

}  // namespace
}  // namespace lanxu::sales
