#include "app/points_commands.h"

#include "cash/income_expense_window.h"
#include "cash/points_adjustment_window.h"
#include "cash/points_goods.h"
#include "cash/points_redemption.h"
#include "masterdata/members_window.h"
#include "services/caller_tags.h"
#include "ui/shell/commands.h"

#include <QPointer>

namespace lanxu {

namespace {

// One adjustment window at a time; it keeps its member until it is closed.
void openPointsAdjustment(QWidget* owner)
{
    static QPointer<cash::TJFXG> window;
    if (!window) {
        QPointer<masterdata::TBM_KH> members = qobject_cast<masterdata::TBM_KH*>(owner);
        window = new cash::TJFXG(owner, masterdata::TBM_KH::SelectedMember, [members] {
            if (members)
                members->chooseWarehouse(members->warehouse());
        });
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace

void registerPointsWindows(CommandTable& table)
{
    table.registerWindow(QStringLiteral("CD_JFSP"), [](QWidget* owner) -> QWidget* { return new cash::TJFSP(owner); });
    table.registerWindow(QStringLiteral("CD_DXJF"), [](QWidget* owner) -> QWidget* { return new cash::TDXJFD(owner); });
    table.registerWindow(QStringLiteral("CD_SRD"), [](QWidget* owner) -> QWidget* { return new cash::TSRD(owner); });
    table.registerWindow(QStringLiteral("CD_ZCD"), [](QWidget* owner) -> QWidget* { return new cash::TZCD(owner); });
    masterdata::TBM_KH::setPointsAdjustmentOpener(openPointsAdjustment);

    // The member picker's choice for the redemption: code, name and remaining points.
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TDXD"), [](const PickedRow& row) {
        if (cash::TDXJFD* w = cash::TDXJFD::existing())
            w->setMember(row.text(u"BM"), row.text(u"MC"), row.decimal(u"SYJF"));
    });
    // The item picker's choice: the item name into the income or the expense window.
    callerTags(QStringLiteral("Txz_xm")).set(QStringLiteral("srd"), [](const PickedRow& row) {
        if (cash::TSRD* w = cash::TSRD::existing())
            w->setItem(row.text(u"MC"));
    });
    callerTags(QStringLiteral("Txz_xm")).set(QStringLiteral("zcd"), [](const PickedRow& row) {
        if (cash::TZCD* w = cash::TZCD::existing())
            w->setItem(row.text(u"MC"));
    });
}

}  // namespace lanxu
