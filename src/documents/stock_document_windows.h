#pragma once
// The stock documents on the goods document window: the stocktaking Tpdd ("盘点单") and the
// transfer between warehouses TDBD ("调拨单"). Goods look-up over the warehouse's stock, the
// stock picker, the stocktaking's line generation and the transfer's destination box.

#include "ui/documents/goods_document_window.h"

#include <QVariantMap>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::documents {

// The goods look-up of the stock documents: goods of the document's warehouse (CKBM) with their
// stock rows, typed or chosen in the stock picker, filled into a line by the document's rule.
class StockDocumentWindow : public GoodsDocumentWindow {
    Q_OBJECT
public:
    using LineFill = void (*)(GoodsDocument& doc, int row, const QVariantMap& stock);
    // 'removeUnmatched': a code typed into a line that matches nothing takes the line away.
    StockDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config, LineFill fill, bool removeUnmatched);

    void FillSP(const QString& text, bool append) override;

protected:
    void ShowSP() override;

private:
    void fill(int line, const QVariantMap& stock);

    LineFill fill_;
    bool removeUnmatched_;
};

class Tpdd : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit Tpdd(QWidget* owner);

    void BitBtn2Click();  // 生 成

private:
    void showGenerateState();

    QPushButton* BitBtn2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
};

class TDBD : public StockDocumentWindow {
    Q_OBJECT
public:
    explicit TDBD(QWidget* owner);

private:
    void showDestination();

    QComboBox* DRCKedit = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    bool showingDestination_ = false;
};

}  // namespace lanxu::documents
