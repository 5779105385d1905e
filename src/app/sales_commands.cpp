#include "app/sales_commands.h"

#include "documents/scale_label_settings_window.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerSalesWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("N4"),
                         [](QWidget* owner) -> QWidget* { return new documents::TBMDZC(owner); });
}

}  // namespace lanxu
