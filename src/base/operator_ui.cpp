#include "base/operator_ui.h"

#include "base/replaceable.h"

namespace lanxu {

namespace {

Replaceable<OperatorUi>& current()
{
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
    return QString::fromUtf8(e.what());
}

void reportException(const std::exception& e, QWidget* parent)
{
    ui().showError(exceptionText(e), parent);
}

}  // namespace lanxu
