/*
 * Implements the member and supplier pickers on a shared base that creates a fresh
 * PickerController each time the window is shown and deletes it on hide. Because of this, each
 * showing reads the list again on the current connection. Subclasses supply only their grid
 * columns, their filter columns and the query in openList(). takeChoice() hands the current row
 * back through the registry for this picker's name and the caller's tag, then accepts or rejects
 * the dialog. "保存[&S]" writes pending rows through the controller.
 */
#include "masterdata/party_pickers.h"

#include "base/operator_ui.h"
#include "masterdata/code_table.h"
#include "session/app_context.h"
#include "ui/grid/data_grid.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace lanxu::masterdata {

namespace {

const QString WalkInCustomer = QStringLiteral("999");

}  // namespace

// The base window starts without a controller (nullptr); one is attached only while the window is
// shown.
PartyPicker::PartyPicker(QWidget* parent, const QString& name, const QString& caption, QStringList filterColumns)
    : PickerWindow(parent, name, caption, static_cast<PickerController*>(nullptr), PickerLayout{false, true, true}),
      filterColumns_(std::move(filterColumns))
{
    QPushButton* save = addButton("BitBtn_save", QStringLiteral("保存[&S]"));
    connect(save, &QPushButton::clicked, this, &PartyPicker::BitBtn_saveClick);
    resize(708, 465);
}

void PartyPicker::showEvent(QShowEvent* e)
{
    // Any controller left from an earlier showing is deleted first, so a second show without a
    // hide does not keep two.
    delete list_;
    list_ = new PickerController(app().db(), filterColumns_, this);
    attach(list_);
    // The subclass query, which throws DbError, runs inside readListOrClose rather than being
    // called directly.
    readListOrClose([this] { openList(*list_); });
    // Centres the window on the primary screen's available area; without a primary screen it stays
    // where it is.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PickerWindow::showEvent(e);
    // Focus is set after the base showEvent, so typing goes straight into the filter box.
    filterBox()->setFocus();
}

void PartyPicker::hideEvent(QHideEvent* e)
{
    // The filter is cleared and the controller detached before it is deleted, so the window never
    // holds a deleted list; list() is nullptr until the next show.
    filterBox()->clear();
    attach(nullptr);
    delete list_;
    list_ = nullptr;
    PickerWindow::hideEvent(e);
}

void PartyPicker::takeChoice()
{
    // The registry is looked up by object name, "Txzkh" or "Txzghs". A false result, as for a tag
    // with no hand-back, closes with reject.
    if (list_->handBack(callerTags(objectName()), CallerTag))
        accept();
    else
        reject();
}

void PartyPicker::BitBtn_saveClick()
{
    try {
        // Without a shown list there is nothing to save, and the success message still follows.
        if (list_)
            list_->save();
    } catch (const db::ChangedElsewhereError& e) {
        ui().message(e.message(), QStringLiteral("提示"), MsgIcon::Warning, this);
        return;  // rolled back, the rows stay pending
    } catch (const std::exception&) {
        // Any other failure returns without a message.
        return;  // rolled back
    }
    ui().message(SavedText, QStringLiteral("提示"), MsgIcon::Information, this);
}

Txzkh::Txzkh(QWidget* parent)
    : PartyPicker(parent, QStringLiteral("Txzkh"), QStringLiteral("客户选择"),
                  {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("KH"), QStringLiteral("QTDH"),
                   QStringLiteral("JP"), QStringLiteral("DH")})
{
    grid()->setColumns({
        pickerColumn("BM", QStringLiteral("编码"), 70),        pickerColumn("CKBM", QStringLiteral("仓库编码"), 60),
        pickerColumn("MC", QStringLiteral("姓名"), 80),        pickerColumn("KH", QStringLiteral("卡号"), 90),
        pickerColumn("XB", QStringLiteral("性别"), 40),        pickerColumn("DH", QStringLiteral("手机"), 100),
        pickerColumn("QTDH", QStringLiteral("其他电话"), 90),  pickerColumn("DW", QStringLiteral("单位"), 90),
        pickerColumn("DZ", QStringLiteral("地址"), 120),       pickerColumn("SYJF", QStringLiteral("剩余积分"), 70),
        pickerColumn("BZ", QStringLiteral("备注"), 90),
    });
}

void Txzkh::openList(PickerController& list)
{
    // Only the exact value "T" restricts the list by warehouse; any other value lists every
    // member.
    if (app().login().MembersByWarehouse == QLatin1String("T"))
        list.open(QStringLiteral("BM_KH"), QStringLiteral("select * from bm_kh where CKBM=? or bm=? order by bm"),
                  {Warehouse, WalkInCustomer});
    else
        list.open(QStringLiteral("BM_KH"), QStringLiteral("select * from bm_kh order by bm asc"));
}

Txzghs::Txzghs(QWidget* parent)
    : PartyPicker(parent, QStringLiteral("Txzghs"), QStringLiteral("供货商选择"), {QStringLiteral("BM"), QStringLiteral("MC")})
{
    grid()->setColumns({
        pickerColumn("BM", QStringLiteral("编码"), 70),
        pickerColumn("MC", QStringLiteral("名称"), 160),
        pickerColumn("LXR", QStringLiteral("联系人"), 70),
        pickerColumn("DH", QStringLiteral("电话"), 100),
        pickerColumn("DZ", QStringLiteral("地址"), 160),
        pickerColumn("BZ", QStringLiteral("备注"), 100),
    });
}

void Txzghs::openList(PickerController& list)
{
    list.open(QStringLiteral("BM_GHS"), QStringLiteral("select * from bm_ghs order by bm asc"));
}

}  // namespace lanxu::masterdata
