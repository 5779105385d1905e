#pragma once
// Registers the master-data windows in the main window's command table.

namespace lanxu {

class CommandTable;

// The code tables: CD_YG, N5, CD_GHS, CD_SPLB, CD_TX, CD_TXMX, CD_SZXM, and the goods CD_SP.
void registerMasterDataWindows(CommandTable& table);

// The goods windows that the document windows reach through services/goods_windows.h: the
// shared picture window and the quick new-goods dialog.
void installGoodsWindows();

}  // namespace lanxu
