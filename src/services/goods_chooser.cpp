/*
 * Holds the installed goods pickers in function-local statics. Each setter swaps in a new function
 * and returns the old one, and each call works on a copy of the installed function.
 */
#include "services/goods_chooser.h"

#include <QCoreApplication>
#include <utility>

namespace lanxu {

namespace {
GoodsChooser& installed()
{
    static GoodsChooser chooser;
    return chooser;
}

StockGoodsChooser& installedStock()
{
    static StockGoodsChooser chooser;
    return chooser;
}
}  // namespace

GoodsChooser setGoodsChooser(GoodsChooser chooser)
{
    return std::exchange(installed(), std::move(chooser));
}

bool ChooseGoods(QString& code, const QString& param)
{
    // A copy: the picker may replace the installed chooser while it runs.
    const GoodsChooser chooser = installed();
    if (!chooser)
        return false;
    // The picker writes into a copy, so 'code' keeps its value when the picker reports no choice.
    QString chosen = code;
    const bool ok = chooser(chosen, param);
    // Events are processed only when an application object exists, so calls made without one still
    // return.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!ok)
        return false;
    code = chosen;
    return true;
}

StockGoodsChooser setStockGoodsChooser(StockGoodsChooser chooser)
{
    return std::exchange(installedStock(), std::move(chooser));
}

std::optional<PickedRow> ChooseStockGoods(const QString& warehouse, QWidget* parent)
{
    const StockGoodsChooser chooser = installedStock();
    if (!chooser || warehouse.isEmpty())
        return std::nullopt;
    return chooser(warehouse, parent);
}

}  // namespace lanxu
