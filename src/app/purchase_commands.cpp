/*
 * Maps the purchase receipt and purchase return items to factories that build their windows under
 * the given owner.
 */
#include "app/purchase_commands.h"

#include "documents/purchase_documents.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerPurchaseWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_RKD"), [](QWidget* owner) -> QWidget* { return new documents::Trkd(owner); });
    table.registerWindow(QStringLiteral("CD_THD"), [](QWidget* owner) -> QWidget* { return new documents::Tthd(owner); });
}

}  // namespace lanxu
