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
#include <functional>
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
    // The look-up of a member code left in the box (partyCodeEntered): a key or click that sent
    // the focus to a box of the clerk's choice (F3, a click) keeps it there.
    void lookUpLeftMember(const std::function<void()>& lookUp);
    // The walk-in customer's name box takes the focus for the name to be typed over: after "新增",
    // the picker, or leaving the code box with Tab or Enter; not when the clerk left it for a box
    // of their own choice.
    void focusToWalkInName();
    // After Enter in the member code box: the walk-in customer's name, else the goods entry box.
    QWidget* partyEnteredFocus() override;
    // A look-up hit as a row of the goods chooser (the columns either window shows).
    static QVariantMap goodsChooserRow(const sales::GoodsHit& g);
    // The cost columns (JJ, ML) hidden without right "10"; the price columns editable by right "14".
    void applyLineRights();
    // The operator holds the other right 'right'.
    static bool hasOtherRight(const char* right);

private:
    bool memberBoxLeft_ = false;
};

}  // namespace lanxu::documents
