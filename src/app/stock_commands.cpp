/*
 * Maps the stocktaking and transfer items to factories that build their windows under the given
 * owner.
 */
#include "app/stock_commands.h"

#include "documents/stock_document_windows.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerStockWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_PDD"), [](QWidget* owner) -> QWidget* { return new documents::Tpdd(owner); });
    table.registerWindow(QStringLiteral("CD_DBD"), [](QWidget* owner) -> QWidget* { return new documents::TDBD(owner); });
}

}  // namespace lanxu
