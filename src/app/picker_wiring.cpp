/*
 * Holds the four long-lived pickers in function-local QPointers, which the create functions fill
 * with windows owned by the main window and which become null once those windows are deleted.
 * installPickers registers the goods choosers, which build a fresh picker per call, and the show
 * functions of the named pickers, then sets the hand-backs that carry a picked row's BM and MC
 * columns into the window named by each caller tag. Each show function reads its pointer at call
 * time and returns false while it is null, so the create functions and installPickers need no
 * fixed order between them.
 */
#include "app/picker_wiring.h"

#include "documents/sales_document_window.h"
#include "documents/sales_return_window.h"
#include "masterdata/company_window.h"
#include "masterdata/goods_picker_windows.h"
#include "masterdata/party_pickers.h"
#include "masterdata/quick_member_dialog.h"
#include "services/caller_tags.h"
#include "services/goods_chooser.h"
#include "services/supplier_chooser.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>

namespace lanxu {

namespace {

// A function-local static has no initialisation order to keep with other files, and QPointer
// clears itself when the main window deletes the picker.
QPointer<masterdata::TXZSP>& treeGoodsPicker()
{
    static QPointer<masterdata::TXZSP> picker;
    return picker;
}

QPointer<masterdata::Txzkh>& memberPicker()
{
    static QPointer<masterdata::Txzkh> picker;
    return picker;
}

QPointer<masterdata::Txzghs>& supplierPicker()
{
    static QPointer<masterdata::Txzghs> picker;
    return picker;
}

QPointer<masterdata::TTJKH>& quickMemberDialog()
{
    static QPointer<masterdata::TTJKH> dialog;
    return dialog;
}

// The tag and the filter text are set before exec, so the picker opens already filtered and hands
// its choice to that tag's window; a missing picker returns false just as a cancelled one does.
bool showPartyPicker(masterdata::PartyPicker* picker, const PickerCall& call)
{
    if (!picker)
        return false;
    picker->CallerTag = call.tag;
    picker->filterBox()->setText(call.filterText);
    return picker->exec() == QDialog::Accepted;
}

}  // namespace

void createMemberPicker(QWidget* mainWindow)
{
    // Calling this again replaces the pointer but leaves the earlier picker alive as a child of
    // its parent.
    memberPicker() = new masterdata::Txzkh(mainWindow);
}

void createTreeGoodsPicker(QWidget* mainWindow)
{
    treeGoodsPicker() = new masterdata::TXZSP(mainWindow);
}

void createSupplierPicker(QWidget* mainWindow)
{
    supplierPicker() = new masterdata::Txzghs(mainWindow);
}

void createQuickMemberDialog(QWidget* mainWindow)
{
    quickMemberDialog() = new masterdata::TTJKH(mainWindow);
}

void installPickers()
{
    // A fresh modal picker for each call, parented to the active window; the second argument is
    // ignored, and code is written only when the user accepts.
    setGoodsChooser([](QString& code, const QString&) {
        masterdata::TFormChoiceSP picker(QApplication::activeWindow());
        if (picker.exec() != QDialog::Accepted)
            return false;
        code = picker.SPBM;
        return true;
    });
    setStockGoodsChooser([](const QString& warehouse, QWidget* parent) -> std::optional<PickedRow> {
        // Without a parent the picker falls back to the active window.
        masterdata::TFormChoiceKcSP picker(parent ? parent : QApplication::activeWindow());
        picker.CKBM = warehouse;
        // A list that cannot be read is reported, never shown empty.
        if (!picker.ShowMsg(0) || picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.chosen();
    });
    setPickerShow(QStringLiteral("Txzkh"), [](const PickerCall& call) {
        // Only the member picker takes the call's warehouse, and only when it exists.
        if (memberPicker())
            memberPicker()->Warehouse = call.warehouse;
        return showPartyPicker(memberPicker(), call);
    });
    setPickerShow(QStringLiteral("Txzghs"), [](const PickerCall& call) { return showPartyPicker(supplierPicker(), call); });
    // The documents' supplier box ("TXSD" is the purchase receipt, "Tthd" the return, "TFKD" the
    // payment): the chosen code and name for the duration of one showing.
    setSupplierChooser([](const QString& tag, QString& code, QString& name) {
        // The hand-back captures these locals by reference, so it is installed for this one
        // showing only and cleared right after with an empty hand-back; left in place, a later
        // showing would write through references that no longer exist.
        bool chosen = false;
        callerTags(QStringLiteral("Txzghs")).set(tag, [&](const PickedRow& row) {
            code = row.text(u"BM");
            name = row.text(u"MC");
            chosen = true;
        });
        showPicker(QStringLiteral("Txzghs"), {tag, QString(), QString(), QApplication::activeWindow()});
        callerTags(QStringLiteral("Txzghs")).set(tag, {});
        // chosen is true only if the hand-back ran while the picker was showing.
        return chosen;
    });
    setPickerShow(QStringLiteral("TTJKH"), [](const PickerCall& call) {
        // Unlike the party pickers, this dialog is given only the caller tag, no filter text.
        masterdata::TTJKH* dialog = quickMemberDialog();
        if (!dialog)
            return false;
        dialog->CallerTag = call.tag;
        return dialog->exec() == QDialog::Accepted;
    });
    // The quick add-member dialog's introducer.
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TTJKH"), [](const PickedRow& row) {
        // The introducer's code and name are written only while the dialog still exists.
        if (masterdata::TTJKH* dialog = quickMemberDialog()) {
            dialog->KHBM->setText(row.text(u"BM"));
            dialog->KHMC->setText(row.text(u"MC"));
        }
    });
    // The sales document's member box, from the picker and from the quick add-member dialog
    // (the window looks the new member up itself).
    const HandBack toSale = [](const PickedRow& row) {
        if (documents::Txsd* sale = documents::Txsd::existing())
            sale->memberHandedBack(row.text(u"BM"), row.text(u"MC"));
    };
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TXSD"), toSale);
    callerTags(QStringLiteral("TTJKH")).set(QStringLiteral("TXSD"), toSale);
    // The sales return's member boxes (the window looks the member up again itself).
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TXTD"), [](const PickedRow& row) {
        // Does nothing when no sales return window exists.
        if (documents::Txtd* w = documents::Txtd::existing())
            w->takeMember(row.text(u"BM"), row.text(u"MC"));
    });
    // The company record's default customer and supplier.
    callerTags(QStringLiteral("Txzkh")).set(QStringLiteral("TGSXX"), [](const PickedRow& row) {
        // The member picker fills the default customer; the supplier picker below fills the
        // default supplier, both only while the company window exists.
        if (masterdata::TBM_GSXX* company = masterdata::TBM_GSXX::existing()) {
            company->MR_KH->setText(row.text(u"BM"));
            company->KHMC->setText(row.text(u"MC"));
        }
    });
    callerTags(QStringLiteral("Txzghs")).set(QStringLiteral("TGSXX"), [](const PickedRow& row) {
        if (masterdata::TBM_GSXX* company = masterdata::TBM_GSXX::existing()) {
            company->MR_GHS->setText(row.text(u"BM"));
            company->GHSMC->setText(row.text(u"MC"));
        }
    });
    // The tree goods picker is given only the caller tag; its choice goes to the hand-backs set
    // under TXZSP.
    setPickerShow(QStringLiteral("TXZSP"), [](const PickerCall& call) {
        masterdata::TXZSP* picker = treeGoodsPicker();
        if (!picker)
            return false;
        picker->CallerTag = call.tag;
        return picker->exec() == QDialog::Accepted;
    });
}

}  // namespace lanxu
