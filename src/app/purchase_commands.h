#pragma once
// Commands of the purchase documents.

namespace lanxu {

class CommandTable;

void registerPurchaseWindows(CommandTable& table);

}  // namespace lanxu
