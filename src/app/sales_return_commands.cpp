/*
 * Maps the sales return item to a factory for its window; declared with the sales registrations in
 * sales_commands.h.
 */
#include "app/sales_commands.h"

#include "documents/sales_return_window.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerSalesReturnWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_XTD"), [](QWidget* owner) -> QWidget* { return new documents::Txtd(owner); });
}

}  // namespace lanxu
