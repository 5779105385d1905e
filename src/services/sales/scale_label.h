#pragma once
// Scale labels: barcodes printed by a label scale (prefix, goods code, quantity or amount, check
// digit). The layout is section [CZ] of Default.ini: BZ the two-character prefix; TM, SL, DJ, JE
// the goods code, quantity, unit price and amount, each "start,length" (start counted from 1)
// or empty when the label has no such field.

#include "base/decimal.h"
#include "services/sales/sales_line.h"

#include <QString>
#include <optional>

namespace lanxu::sales {

struct ScaleField {
    int start = 0;   // 1-based
    int length = 0;
};

// "start,length" with two positive whole numbers; nothing for an empty text. Anything else
// throws LineError naming the field ('what', e.g. "商品条码位").
std::optional<ScaleField> parseScaleField(const QString& text, const QString& what);
// The reason a typed field is refused, or an empty text when it is empty or well formed.
QString scaleFieldProblem(const QString& text, const QString& what);

struct ScaleLabelLayout {
    QString prefix;
    std::optional<ScaleField> code;
    std::optional<ScaleField> quantity;
    std::optional<ScaleField> price;
    std::optional<ScaleField> amount;

    // From the five texts; a malformed field throws LineError.
    static ScaleLabelLayout fromTexts(const QString& bz, const QString& tm, const QString& sl, const QString& dj,
                                      const QString& je);
    // Section [CZ] of Default.ini as it is now.
    static ScaleLabelLayout fromSettings();

    // The entry text is a label of this layout: its first two characters equal the prefix
    // (so a prefix of any other length never matches) and the layout says where the code is.
    bool matches(const QString& entry) const;
};

// The entry text carries the label flag of section [CZ] as it is now (its first two characters
// equal the two-character prefix BZ). Only such a text is read as a label, so a malformed layout
// concerns labels alone.
bool carriesScaleLabelFlag(const QString& entry);

// The fields cut out of a label. Quantity "01023" reads 1.023 (two whole digits, three
// decimals); price and amount "01023" read 10.23 (three whole digits, two decimals).
struct ScaleLabel {
    QString goodsCode;
    std::optional<Decimal> quantity;
    std::optional<Decimal> price;
    std::optional<Decimal> amount;
};
// Throws LineError when a quantity, price or amount field is not a number.
ScaleLabel readScaleLabel(const QString& entry, const ScaleLabelLayout& layout);

// Applies a label to a line just filled from its goods (DJ = ZK x level price):
//  quantity: SL = q; price: ZQDJ = p (DJ stays); amount: JE = ZK x a (2 places);
//  no quantity but an amount: SL = JE / DJ (2 places), then JE = ZK x a again;
//  no amount: JE = SL x DJ (1 place).
// A label with neither quantity nor amount keeps the quantity 1. A DJ of 0 with an amount but no
// quantity cannot give a quantity: LineError, and the caller keeps no line.
SalesLine applyScaleLabel(SalesLine line, const ScaleLabel& label, const LineRules& rules);

}  // namespace lanxu::sales
