#pragma once
// The purchase documents on the goods document window: the receipt Trkd ("采购入库单") and the
// return to the supplier Tthd ("采购退货单"). Goods look-up, pickers, supplier look-up and keys.

#include "ui/documents/goods_document_window.h"
#include "ui/documents/goods_match_dialog.h"

#include <optional>

class QLineEdit;
class QPushButton;

namespace lanxu::documents {

// The supplier boxes shared by the purchase windows.
class PurchaseDocumentWindow : public GoodsDocumentWindow {
    Q_OBJECT
public:
    PurchaseDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config, QString pickerTag);

protected:
    void partyCodeEntered(const QString& code) override;
    void khxzClicked() override;
    // The goods columns of a line (SPBM, SPMC, TXM, XH, DW, SCCJ) from a goods row (BM, MC, ...).
    QVariantMap goodsColumns(const QVariantMap& goods) const;
    // Runs a goods search; one row, the operator's choice among several, or nothing (with the
    // message "该商品不存在或已销售完！" when none matched).
    std::optional<QVariantMap> findGoods(const QString& sql, const QVariantList& params,
                                         const std::vector<MatchColumn>& columns);

private:
    QString pickerTag_;
};

class Trkd : public PurchaseDocumentWindow {
    Q_OBJECT
public:
    explicit Trkd(QWidget* owner);

    void SpeedButton7Click();  // 快速添加新商品
    void Button1Click();       // 导入期初库存
    void FillSP(const QString& text, bool append) override;

protected:
    void ShowSP() override;
    bool functionKey(int key) override;

private:
    QPushButton* SpeedButton7 = nullptr;
    QPushButton* Button1 = nullptr;
    QLineEdit* TJ_SL = nullptr;
};

class Tthd : public PurchaseDocumentWindow {
    Q_OBJECT
public:
    explicit Tthd(QWidget* owner);

    void FillSP(const QString& text, bool append) override;

protected:
    void ShowSP() override;

private:
    void fillFromStockRow(int row, const QVariantMap& r);
};

}  // namespace lanxu::documents
