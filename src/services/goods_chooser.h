#pragma once
// The all-goods picker as seen by the document windows: a seam that the picker fills in.

#include <QString>
#include <functional>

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

}  // namespace lanxu
