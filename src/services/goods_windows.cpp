/*
 * Keeps the installed goods picture viewer and quick new-goods opener in function-local statics.
 * The setters swap in a new function and return the previous one; the callers use a copy, doing
 * nothing or returning nullptr when none is installed.
 */
#include "services/goods_windows.h"

#include <utility>

namespace lanxu {

namespace {
GoodsPictureViewer& viewer()
{
    static GoodsPictureViewer installed;
    return installed;
}
QuickGoodsOpener& opener()
{
    static QuickGoodsOpener installed;
    return installed;
}
}  // namespace

GoodsPictureViewer setGoodsPictureViewer(GoodsPictureViewer v)
{
    return std::exchange(viewer(), std::move(v));
}

void ShowGoodsPicture(const QString& code)
{
    const GoodsPictureViewer v = viewer();
    if (v && !code.isEmpty())
        v(code);
}

QuickGoodsOpener setQuickGoodsOpener(QuickGoodsOpener o)
{
    return std::exchange(opener(), std::move(o));
}

QWidget* OpenQuickNewGoods(QWidget* owner, QuickGoodsHandBack handBack)
{
    const QuickGoodsOpener o = opener();
    return o ? o(owner, std::move(handBack)) : nullptr;
}

}  // namespace lanxu
