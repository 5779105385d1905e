#pragma once
// What the sales window Txsd and the sales return Txtd share on the goods document window: the
// member look-up's search (FindKH) with its reply to an unknown code, the member discount and
// search mode, the keys F1, F2 and F6, the cost and price columns by the operator's rights, and
// the goods name of the current line for the serial weighing.

#include "base/decimal.h"
#include "documents/weighing_dialog.h"
#include "services/sales/sales_lookup.h"
#include "ui/documents/goods_document_window.h"

#include <QList>
#include <QVariantMap>
#include <QString>

namespace lanxu::documents {

class MemberGoodsWindow : public GoodsDocumentWindow, public WeighingTarget {
    Q_OBJECT
public:
    // The discount given to discountable goods, and the search mode of the member look-up
    // ("T" partial, "F" exact).
    Decimal MemberDiscount = Decimal(1);
    QString MemberSearchMode = QStringLiteral("T");

    // WeighingTarget: the goods name of the current line; empty without one.
    QString weighedGoodsName() const override;

protected:
    MemberGoodsWindow(QWidget* owner, GoodsDocumentWindowConfig config);

    // A document is open and not approved: the member may change.
    bool memberEditable() const;
    // The members of 'code' (exact in search mode "F"; in the operator's warehouse when members
    // are kept by warehouse). None: "您所输入的编码不存在！", the member cleared and the focus in
    // the code box.
    QList<sales::MemberRow> searchMembers(const QString& code);
    // F1 new, F2 the member picker, F6 the cash drawer; true when handled.
    bool memberKey(int key);
    // A look-up hit as a row of the goods chooser (the columns either window shows).
    static QVariantMap goodsChooserRow(const sales::GoodsHit& g);
    // The cost columns (JJ, ML) hidden without right "10"; the price columns editable by right "14".
    void applyLineRights();
    // The operator holds the other right 'right'.
    static bool hasOtherRight(const char* right);
};

}  // namespace lanxu::documents
