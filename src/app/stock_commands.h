#pragma once
// Commands of the stock documents: the stocktaking (CD_PDD) and the transfer (CD_DBD).

namespace lanxu {

class CommandTable;

void registerStockWindows(CommandTable& table);

}  // namespace lanxu
