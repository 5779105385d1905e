/*
 * Keeps one installed picker in a function-local static; setSupplierChooser swaps it in and
 * ChooseSupplier calls it.
 */
#include "services/supplier_chooser.h"

#include <utility>

namespace lanxu {

namespace {
SupplierChooser& installed()
{
    static SupplierChooser chooser;
    return chooser;
}
}  // namespace

SupplierChooser setSupplierChooser(SupplierChooser chooser)
{
    return std::exchange(installed(), std::move(chooser));
}

bool ChooseSupplier(const QString& callerTag, QString& code, QString& name)
{
    if (!installed())
        return false;
    // Locals take the picker's answer so code and name stay untouched when it declines.
    QString c, n;
    if (!installed()(callerTag, c, n))
        return false;
    code = c;
    name = n;
    return true;
}

}  // namespace lanxu
