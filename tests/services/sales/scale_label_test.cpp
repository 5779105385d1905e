/*
 * Tests reading weighing-scale labels. A ScaleLabelLayout, built from a two-character prefix and
 * "start,length" positions for code, quantity, price and amount, decides whether an entry is a
 * label. readScaleLabel cuts the fields out of the label, and applyScaleLabel turns them into SL,
 * ZQDJ and JE on a line that filledLine has already priced from the goods. The order is always:
 * match, read, then apply to a filled line. scaleFieldProblem checks a single position text and
 * names the field when it fails.
 */
#include "services/sales/scale_label.h"

#include <gtest/gtest.h>

namespace lanxu::sales {
namespace {

Decimal D(const char* text)
{
    return Decimal::fromString(QString::fromLatin1(text));
}

TEST(ScaleLabel, EachLayoutGivesQuantityPriceAndAmount)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    // Positions count from 1, so in 2212345002319 "3,5" cuts 12345 and "8,5" cuts 00231, read as
    // 0.231; 10 × 0.231 = 2.31 gives JE 2.3. An amount of 01550 reads as 15.50, and dividing it by
    // the level price 6.20 gives SL 2.5. A label price (01200 as 12) replaces only ZQDJ, so JE
    // stays SL × DJ. With ZK 0.9, the amount 10 over the level price 5 gives SL 2 and JE 2 × 4.5 =
    // 9. In the last case SL is 10 / 25, not 10 / 12.
    const struct {
        const char* what;
        const char* label;
        const char* qty;
        const char* price;
        const char* amount;
        const char* levelPrice;
        const char* zk;
        const char* sl;
        const char* zqdj;
        const char* je;
    } cases[] = {
        {"quantity: amount to one place", "2212345002319", "8,5", "", "", "10", "1", "0.231", "10", "2.3"},
        {"amount only: quantity from the amount", "2212345015501", "", "", "8,5", "6.20", "1", "2.5", "6.20",
         "15.50"},
        {"quantity and amount", "221234500231015501", "8,5", "", "13,5", "10", "1", "0.231", "10", "15.50"},
        {"quantity and price: price only replaces ZQDJ", "221234500231012001", "8,5", "13,5", "", "10", "1",
         "0.231", "12", "2.3"},
        {"amount with a member discount", "2212345010001", "", "", "8,5", "5", "0.9", "2", "5", "9"},
        {"price and amount", "221234501200010001", "", "8,5", "13,5", "25", "1", "0.4", "12", "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case shares prefix "22" and code position "3,5"; only the quantity, price and
        // amount positions differ.
        const ScaleLabelLayout layout =
            ScaleLabelLayout::fromTexts(QStringLiteral("22"), QStringLiteral("3,5"), QString::fromLatin1(c.qty),
                                        QString::fromLatin1(c.price), QString::fromLatin1(c.amount));
        const QString entry = QString::fromLatin1(c.label);
        ASSERT_TRUE(layout.matches(entry));
        const ScaleLabel label = readScaleLabel(entry, layout);
        EXPECT_EQ(label.goodsCode, QStringLiteral("12345"));
        GoodsPricing goods;
        goods.levelPrice = D(c.levelPrice);
        const SalesLine filled = filledLine(goods, D(c.zk), QString(), rules);
        const SalesLine line = applyScaleLabel(filled, label, rules);
        EXPECT_EQ(line.SL, D(c.sl));
        EXPECT_EQ(line.ZQDJ, D(c.zqdj));
        EXPECT_EQ(line.JE, D(c.je));
        EXPECT_EQ(line.DJ, filled.DJ);  // the price stays ZK x level price
    }
}

TEST(ScaleLabel, PrefixIsComparedOnExactlyTwoCharacters)
{
    const auto layout = [](const char* prefix) {
        return ScaleLabelLayout::fromTexts(QString::fromLatin1(prefix), QStringLiteral("3,5"),
                                           QStringLiteral("8,5"), QString(), QString());
    };
    const QString label = QStringLiteral("2212345002319");
    // The prefix must be exactly two characters and must equal the label's first two. Shorter or
    // longer prefixes, a different pair, and a label shorter than the prefix all fail to match.
    EXPECT_TRUE(layout("22").matches(label));
    EXPECT_FALSE(layout("2").matches(label));
    EXPECT_FALSE(layout("221").matches(label));
    EXPECT_FALSE(layout("cz").matches(label));
    EXPECT_FALSE(layout("22").matches(QStringLiteral("2")));
    // Without a code position no text is a label.
    EXPECT_FALSE(ScaleLabelLayout::fromTexts(QStringLiteral("22"), QString(), QStringLiteral("8,5"), QString(),
                                             QString())
                     .matches(label));
}

TEST(ScaleLabel, MalformedPositionsAreRefusedWithTheFieldName)
{
    // A position is "start,length" with both numbers whole and above zero, and spaces around
    // either are allowed; an empty text is accepted as an unused field. A lone number, a zero,
    // letters, a sign, three parts or a missing part are refused.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"3,5", true}, {" 3 , 5 ", true}, {"", true},     {"3", false},  {"0,5", false}, {"3,0", false},
        {"a,5", false}, {"3,5,1", false}, {"-3,5", false}, {",5", false}, {"3,", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString problem = scaleFieldProblem(QString::fromLatin1(c.text), QStringLiteral("商品数量位"));
        EXPECT_EQ(problem.isEmpty(), c.ok);
        // A refused text gives a problem that begins with the field name, and fromTexts throws
        // LineError when the same text is given as the quantity position.
        if (!c.ok) {
            EXPECT_TRUE(problem.startsWith(QStringLiteral("商品数量位")));
            EXPECT_THROW(ScaleLabelLayout::fromTexts(QStringLiteral("22"), QStringLiteral("3,5"),
                                                     QString::fromLatin1(c.text), QString(), QString()),
                         LineError);
        }
    }
}

TEST(ScaleLabel, DigitsThatAreNoNumberAndAZeroPriceLeaveNoLine)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    const ScaleLabelLayout qty = ScaleLabelLayout::fromTexts(QStringLiteral("22"), QStringLiteral("3,5"),
                                                             QStringLiteral("8,5"), QString(), QString());
    // "AB" falls inside the quantity field at 8..12, so reading the label throws before any line
    // exists.
    EXPECT_THROW(readScaleLabel(QStringLiteral("2212345AB2319"), qty), LineError);

    const ScaleLabelLayout amount = ScaleLabelLayout::fromTexts(QStringLiteral("22"), QStringLiteral("3,5"),
                                                                QString(), QString(), QStringLiteral("8,5"));
    // With a zero level price, the quantity cannot be derived from the label's amount, so
    // applyScaleLabel throws instead of returning a line.
    GoodsPricing free;
    free.levelPrice = Decimal();
    const SalesLine filled = filledLine(free, 1, QString(), rules);
    EXPECT_THROW(applyScaleLabel(filled, readScaleLabel(QStringLiteral("2212345015501"), amount), rules), LineError);
}

TEST(ScaleLabel, NeitherQuantityNorAmountKeepsOneUnitAtThePrice)
{
    const LineRules rules = LineRules::sale(2, D("1"));
    const ScaleLabelLayout layout = ScaleLabelLayout::fromTexts(QStringLiteral("22"), QStringLiteral("3,5"),
                                                                QString(), QString(), QString());
    GoodsPricing goods;
    goods.levelPrice = D("12.34");
    const SalesLine line = applyScaleLabel(filledLine(goods, 1, QString(), rules),
                                           readScaleLabel(QStringLiteral("2212345000000"), layout), rules);
    EXPECT_EQ(line.SL, D("1"));
    EXPECT_EQ(line.JE, D("12.3"));
}

}  // namespace
}  // namespace lanxu::sales
