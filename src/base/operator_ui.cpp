#include "base/operator_ui.h"

#include <stdexcept>

namespace lanxu {

namespace {

OperatorUi*& installed()
{
    static OperatorUi* current = nullptr;
    return current;
}

OperatorUi*& fallback()
{
    static OperatorUi* current = nullptr;
    return current;
}

}  // namespace

OperatorUi& ui()
{
    if (installed())
        return *installed();
    if (!fallback())
        throw std::logic_error("no operator interface installed");
    return *fallback();
}

OperatorUi* setUi(OperatorUi* replacement)
{
    OperatorUi* old = installed();
    installed() = replacement;
    return old;
}

void setDefaultUi(OperatorUi* qtUi)
{
    fallback() = qtUi;
}
QString exceptionText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}

void reportException(const std::exception& e, QWidget* parent)
{
    ui().showError(exceptionText(e), parent);
}

}  // namespace lanxu
