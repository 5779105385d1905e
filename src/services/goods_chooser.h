#pragma once
// The goods pickers as seen by the document windows: seams that the pickers fill in.

#include "services/caller_tags.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace lanxu {

// Shows the picker created with 'param' modally; true with 'code' set to the chosen goods code
// when the operator confirmed a choice.
using GoodsChooser = std::function<bool(QString& code, const QString& param)>;

// Installs the picker (an empty function removes it); returns the previous one.
GoodsChooser setGoodsChooser(GoodsChooser chooser);

// Lets the operator choose a goods code. True with 'code' set to the choice; false with 'code'
// unchanged when the picker was cancelled or none is installed. Pending window events are
// processed before returning.
bool ChooseGoods(QString& code, const QString& param = {});

// The stock goods picker: shows the goods with their stock rows in the warehouse modally and
// gives the chosen row (goods and stock columns), nothing when cancelled.
using StockGoodsChooser = std::function<std::optional<PickedRow>(const QString& warehouse, QWidget* parent)>;
StockGoodsChooser setStockGoodsChooser(StockGoodsChooser chooser);
// Nothing when the warehouse is empty, the picker was cancelled or none is installed.
std::optional<PickedRow> ChooseStockGoods(const QString& warehouse, QWidget* parent = nullptr);

}  // namespace lanxu
