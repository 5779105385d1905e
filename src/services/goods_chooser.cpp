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
    QString chosen = code;
    const bool ok = chooser(chosen, param);
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    if (!ok)
        return false;
    code = chosen;
    return true;
}

}  // namespace lanxu
