/*
 * Ties the three cash document windows to their command codes, and gives the member picker (caller
 * tag Txzkh) two hand-backs that pass a picked row to the open recharge or receipt window.
 */
#include "app/cash_commands.h"

#include "cash/receipts_payments_window.h"
#include "cash/recharge_window.h"
#include "services/caller_tags.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerCashWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_SKD"), [](QWidget* owner) -> QWidget* { return new cash::Tskd(owner); });
    table.registerWindow(QStringLiteral("CD_FKD"), [](QWidget* owner) -> QWidget* { return new cash::Tfkd(owner); });
    table.registerWindow(QStringLiteral("CD_CZD"), [](QWidget* owner) -> QWidget* { return new cash::TCZD(owner); });
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TCZD"), [](const PickedRow& row) {
        // existing() finds the open window; with none, the picked row is dropped, otherwise its
        // BM, MC, ZHYE and SYJF fields go across.
        if (cash::TCZD* recharge = cash::TCZD::existing())
            recharge->memberChosen(row.text(u"BM"), row.text(u"MC"), row.value(u"ZHYE"), row.value(u"SYJF"));
    });
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TSKD"), [](const PickedRow& row) {
        if (cash::Tskd* receipt = cash::Tskd::existing())
            receipt->customerChosen(row.text(u"BM"), row.text(u"MC"), row.value(u"ZHYE"));
    });
}

}  // namespace lanxu
