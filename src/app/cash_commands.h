#pragma once
// Commands of the cash documents and the member picker's hand-backs to them.

namespace lanxu {

class CommandTable;

void registerCashWindows(CommandTable& table);

}  // namespace lanxu
