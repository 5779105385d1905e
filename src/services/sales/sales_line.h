#pragma once
// Arithmetic of the goods lines of sales documents and sales returns: amount, discounted price,
// margin and points, the document totals, rounding-off of the last line and the quick quantity
// entry. Pure functions on values: each returns a new line, so a failure (a points divisor of 0)
// leaves the caller's line as it was.

#include "base/decimal.h"

#include <QList>
#include <QString>
#include <array>
#include <optional>
#include <stdexcept>

namespace lanxu::sales {

// A failure the operator can read (shown in the default error box).
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The computed columns of one line.
struct SalesLine {
    Decimal ZQDJ;                 // price before discount
    Decimal ZK = 1;               // discount multiplier, 1 = none
    Decimal DJ;                   // unit price
    Decimal SL = 1;               // quantity
    Decimal JE;                   // amount
    Decimal JJ;                   // unit cost
    Decimal ML;                   // margin
    bool TDZ = true;              // discountable
    bool TJF = false;             // earns points
    std::optional<Decimal> TJFJE; // amount that earns points; empty for goods without points
    QString JFGZ;                 // money per point of the goods (text)
    Decimal MXJF;                 // points of the line
};

// The rules of one window: sales amounts round to the price decimals, returns to 2 places.
struct LineRules {
    int priceDecimals = 2;   // d: discounted prices and margins
    int amountDecimals = 2;  // JE = DJ x SL
    Decimal pointsUnit;      // the company's money per point (BM_GSXX.xjf)

    static LineRules sale(int priceDecimals, const Decimal& pointsUnit)
    {
        return {priceDecimals, priceDecimals, pointsUnit};
    }
    static LineRules salesReturn(int priceDecimals, const Decimal& pointsUnit)
    {
        return {priceDecimals, 2, pointsUnit};
    }
};

// SL or DJ changed: JE = DJ x SL (money rounding), then margin and points.
SalesLine withQuantity(SalesLine line, const Decimal& quantity, const LineRules& rules);
SalesLine withPrice(SalesLine line, const Decimal& price, const LineRules& rules);
// ZK changed: DJ = ZQDJ x ZK rounded half up (add half, cut), then as a changed price.
SalesLine withDiscount(SalesLine line, const Decimal& discount, const LineRules& rules);
// A discount typed by the operator: refused on a line that may not be discounted.
SalesLine withTypedDiscount(const SalesLine& line, const Decimal& discount, const LineRules& rules);
// JE changed (typed, scale label, rounding-off): DJ stays; margin and points.
SalesLine withAmount(SalesLine line, const Decimal& amount, const LineRules& rules);
// Margin ML = JE - JJ x SL (half to even) and points TJFJE, MXJF from the current JE.
SalesLine withMarginAndPoints(SalesLine line, const LineRules& rules);

// A change of member re-prices a line: ZQDJ takes the goods price of the new level. A
// discountable line takes the member discount (the member picker) or, with 'capOnly' (leaving
// the member code box), only when its own discount is above it, so a lower discount typed by the
// operator stays. A new discount recomputes DJ, JE, margin and points; a new ZQDJ alone does not.
SalesLine repriced(SalesLine line, const Decimal& levelPrice, const Decimal& memberDiscount, bool capOnly,
                   const LineRules& rules);

// The text of the refusal of a discount on a line that may not be discounted.
QString notDiscountableText();

// Totals of a document from its lines.
struct DocumentTotals {
    Decimal ZJE;  // sum of JE
    Decimal ZSL;  // sum of SL
    Decimal ZML;  // sum of ML
    Decimal JF;   // whole part of the sum of MXJF; 0 for the walk-in customer
};
DocumentTotals documentTotals(const QList<SalesLine>& lines, const QString& memberCode);

// The walk-in customer's code.
inline const QString WalkInMember = QStringLiteral("999");

// Double points and their cancel.
Decimal doublePoints(const Decimal& jf);
Decimal halvePoints(const Decimal& jf);

// Rounding-off of the last line: JE - amount (DJ unchanged), remark "本单抹零" + typed text. The
// last line may go below zero; the sale's total 'total' may not. The typed text must be a number
// from 0 to the total in whole cents (at most two decimals); anything else is a LineError that
// says why.
struct RoundedOff {
    SalesLine line;
    QString remark;
};
RoundedOff roundOff(const SalesLine& last, const Decimal& total, const QString& typed, const LineRules& rules);
// A withdrawal line carries the deposit's number in its remark and no amount to round off.
inline const QString NoRoundOffOnWithdrawalText = QStringLiteral("提取商品没有金额可抹零，不能抹零！");

// The quick quantity entry "+n" / "-n" of the entry box: the signed number when the text is
// one, else nothing (the text is then a goods search).
std::optional<Decimal> quickQuantity(const QString& entryText);

// A typed number, or LineError with the text the operator sees.
Decimal parseNumber(const QString& text);

// The checks before a sale is saved, checked out or printed: the refusal text, or nothing.
// 'lines' counts every line of the grid, empty ones included; 'mode' is XSD_ZB.MS (2 deposit,
// 3 withdrawal), which hold one goods line.
std::optional<QString> saleSaveRefusal(const QString& memberCode, const QString& memberName, int lines, int mode);
inline const QString DepositOneLineText = QStringLiteral("寄存商品时一张单据只能有一个商品！");
inline const QString WithdrawalOneLineText = QStringLiteral("提取商品时一张单据只能有一个商品！");

// The discount a sales return gives a member: the store-wide discount TZK (1 when empty), lowered
// to the member's own discount when that is set and lower. Each member gets their own; a member
// looked up earlier does not lower it for the next.
Decimal returnMemberDiscount(const std::optional<Decimal>& storeDiscount, const std::optional<Decimal>& memberDiscount);

// Price levels: BM_KH.JG "原价" is level 0, "售价一" to "售价五" 1 to 5; any other grade
// (empty included) leaves the level as it is.
std::optional<int> priceLevelOfGrade(const QString& grade);
// The goods prices by level: LSJ, then SJ1 .. SJ5; empty where the goods have none.
using LevelPrices = std::array<std::optional<Decimal>, 6>;
// The price goods sell at on a level: LSJ at level 0, SJ1 .. SJ5 at 1 .. 5. A level price the
// goods do not have sells at LSJ, as does a level outside 0..5; an empty LSJ is 0.
Decimal priceAtLevel(const LevelPrices& prices, int level);

// The cost method that takes the goods' purchase price instead of the stock row's average cost.
inline const QString CostFromGoodsPrice = QStringLiteral("按商品资料进价");

// What a new line takes from the goods (and stock) row found.
struct GoodsPricing {
    Decimal levelPrice;   // ZQDJ: the goods price of the current level
    Decimal averageCost;  // stock row CBJJ (0 without a stock row)
    Decimal goodsCost;    // goods JJ
    bool discountable = true;
    bool earnsPoints = false;
    QString pointsRule;   // goods JFGZ
};
// A line filled from goods: SL 1, ZK the member discount (1 when not discountable),
// DJ = ZK x ZQDJ unrounded, then JE, margin and points as for a changed price.
SalesLine filledLine(const GoodsPricing& goods, const Decimal& memberDiscount, const QString& costMethod,
                     const LineRules& rules);

}  // namespace lanxu::sales
