#pragma once
// The pickers as the other features reach them: ChooseGoods, ChooseStockGoods and showPicker()
// of the long-lived pickers, and the hand-backs between the pickers and the windows that own
// the caller tags.

class QWidget;

namespace lanxu {

// Installs the goods choosers and the shows of the long-lived pickers.
void installPickers();

// The long-lived pickers, created at start-up (owned by the main window).
void createMemberPicker(QWidget* mainWindow);     // Txzkh
void createTreeGoodsPicker(QWidget* mainWindow);  // TXZSP
void createSupplierPicker(QWidget* mainWindow);   // Txzghs
void createQuickMemberDialog(QWidget* mainWindow);  // TTJKH

}  // namespace lanxu
