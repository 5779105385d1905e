/*
 * Holds the one program-wide operator interface in a Replaceable slot, through which messages,
 * questions and error reports go; setUi swaps in another interface, and exceptionText turns a
 * caught exception into the text reportException shows.
 */
#include "base/operator_ui.h"

#include "base/replaceable.h"

#include <new>

namespace lanxu {

namespace {

Replaceable<OperatorUi>& current()
{
    // A function-local static is built on the first call, so the slot exists whichever of ui(),
    // setUi() or setDefaultUi() runs first.
    static Replaceable<OperatorUi> ui("no operator interface installed");
    return ui;
}

}  // namespace

OperatorUi& ui()
{
    return current().get();
}

OperatorUi* setUi(OperatorUi* replacement)
{
    return current().install(replacement);
}

void setDefaultUi(OperatorUi* qtUi)
{
    current().setDefault(qtUi);
}

QString exceptionText(const std::exception& e)
{
    // The library's "std::bad_alloc" tells a clerk nothing.
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return QStringLiteral("内存不足，无法完成这项操作。请关闭其他窗口和程序，或缩小查询的范围后再试。");
    return QString::fromUtf8(e.what());
}

void reportException(const std::exception& e, QWidget* parent)
{
    ui().showError(exceptionText(e), parent);
}

}  // namespace lanxu
