#include "app/picker_wiring.h"

#include "masterdata/goods_picker_windows.h"
#include "services/caller_tags.h"
#include "services/goods_chooser.h"

#include <QApplication>
#include <QPointer>

namespace lanxu {

namespace {

QPointer<masterdata::TXZSP>& treeGoodsPicker()
{
    static QPointer<masterdata::TXZSP> picker;
    return picker;
}

}  // namespace

void createTreeGoodsPicker(QWidget* mainWindow)
{
    treeGoodsPicker() = new masterdata::TXZSP(mainWindow);
}

void installPickers()
{
    setGoodsChooser([](QString& code, const QString&) {
        masterdata::TFormChoiceSP picker(QApplication::activeWindow());
        if (picker.exec() != QDialog::Accepted)
            return false;
        code = picker.SPBM;
        return true;
    });
    setStockGoodsChooser([](const QString& warehouse, QWidget* parent) -> std::optional<PickedRow> {
        masterdata::TFormChoiceKcSP picker(parent ? parent : QApplication::activeWindow());
        picker.CKBM = warehouse;
        picker.ShowMsg(0);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.chosen();
    });
    setPickerShow(QStringLiteral("TXZSP"), [](const PickerCall& call) {
        masterdata::TXZSP* picker = treeGoodsPicker();
        if (!picker)
            return false;
        picker->CallerTag = call.tag;
        return picker->exec() == QDialog::Accepted;
    });
}

}  // namespace lanxu
