#pragma once
// "兑换积分单" (TDXJFD): members exchange remaining points for points goods. A document of kind
// "DJFD" (DJF_ZB / DJF_MX) on the goods document window; its approval moves the points goods'
// stock and the member's remaining and redeemed points through the posting service
// (services/points_posting.h).

#include "services/goods_document.h"
#include "ui/documents/goods_document_window.h"

#include <QPointer>

class QLineEdit;

namespace lanxu::cash {

class TXZJFSP;

inline const QString UnknownPointsGoodsText = QStringLiteral("您输入的编码不存！");

// The document: member KHBM / KH (default: the company's MR_KH), total BCJF of the lines' JF,
// CKBM the operator's warehouse at each save; a line's JF := SL x the points goods' JF; an
// approval is first checked against the member's stored remaining points.
GoodsDocumentSpec pointsRedemptionSpec();

// The points one unit of a points goods costs (0 when it has none or does not exist).
Decimal unitPoints(db::Database& db, const QString& code);

class TDXJFD : public GoodsDocumentWindow {
    Q_OBJECT
public:
    explicit TDXJFD(QWidget* owner);
    ~TDXJFD() override;

    // The open redemption window, or nullptr.
    static TDXJFD* existing();

    // The member picker's hand-back (tag "TDXD") and the look-up: code, name and the remaining
    // points shown in TYE.
    void setMember(const QString& code, const QString& name, const Decimal& remaining);
    // Fills the current line (a new one when 'append' or when there is none) with the points
    // goods of the code; a code without points goods deletes the line.
    void FillSP(const QString& text, bool append) override;

    TXZJFSP* picker() const;
    QLineEdit* TYE = nullptr;

protected:
    void ShowSP() override;
    void partyCodeEntered(const QString& code) override;
    void khxzClicked() override;

private:
    QPointer<TXZJFSP> picker_;
    QString shownNumber_;
};

}  // namespace lanxu::cash
