// The sales window's checkout: the saved sale handed to the checkout dialog, and the payments it
// confirms written into the sale before the approval.

#include "documents/sales_document_window.h"

#include "base/operator_ui.h"
#include "documents/sales_window_parts.h"
#include "services/sales/checkout.h"
#include "session/app_context.h"
#include "session/edition.h"

namespace lanxu::documents {

using namespace sales_window;

void Txsd::BitBtn2Click()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen() || doc.isApproved())
        return;
    if (!bc())
        return;
    if (sales::storedTotalMismatch(app().db(), doc.number())) {
        // Lines changed elsewhere: the sale is read again and its total taken from its lines.
        doc.load(doc.number());
        doc.recomputeTotals();
        ui().message(QStringLiteral("本单总价出错，请重开此单！"), login::applicationTitle(), MsgIcon::None, this);
        return;
    }
    {
        TXSDJZ dialog(this, doc.header().decimal(0, u"ZJE"), this);
        dialog.CallerTag = QStringLiteral("THT");
        dialog.exec();
    }
    // The dialog closed the display port it used: the window's own opening again.
    openDisplayPort(false);
}

Decimal Txsd::memberBalance() const
{
    const QString code = const_cast<Txsd*>(this)->document().header().text(0, u"KHBM");
    return sales::memberAccount(app().db(), code).balance;
}

void Txsd::confirmPayments(const sales::Payments& p)
{
    GoodsDocument& doc = document();
    if (!doc.isOpen() || doc.isApproved())
        return;
    // The payments must still cover the sale.
    if (p.paid() < doc.header().decimal(0, u"ZJE")) {
        ui().message(sales::Checkout::shortPaymentText(), Hint, MsgIcon::Information, this);
        return;
    }
    const std::pair<const char16_t*, Decimal> values[] = {{u"SS", p.SS},   {u"SS_CZ", p.SS_CZ}, {u"SS_SK", p.SS_SK},
                                                          {u"SS_DJQ", p.SS_DJQ}, {u"ZL", p.ZL}, {u"QK", p.QK},
                                                          {u"SK", p.SK}};
    for (const auto& [column, amount] : values)
        doc.setHeader(QStringView(column), dec(amount));
    showPayments();
    BitBtn_shClick();
}

}  // namespace lanxu::documents
