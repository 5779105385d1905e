#pragma once
// The goods pickers: the stock goods picker TFormChoiceKcSP and the all-goods picker
// TFormChoiceSP, each created for one use, and the tree picker TXZSP, created at start-up, which
// hands the chosen code back by caller tag.

#include "masterdata/goods_pickers.h"
#include "session/app_context.h"
#include "ui/picker_window.h"

#include <optional>

namespace lanxu::masterdata {

// "库存商品选择": the caller sets CKBM, calls ShowMsg(0), shows the picker modally and on OK
// reads chosen().
class TFormChoiceKcSP : public PickerWindow {
    Q_OBJECT
public:
    explicit TFormChoiceKcSP(QWidget* parent, db::Database& db = app().db());

    StockGoodsList& goods() { return *list_; }
    QString& CKBM;
    // The list of the warehouse; errors are shown.
    // Reads the list; false (reported) when it cannot be read.
    bool ShowMsg(int inStockOnly);
    // The row the operator chose (the row under the cursor).
    std::optional<PickedRow> chosen() const { return list_->choice(); }

private:
    TFormChoiceKcSP(QWidget* parent, StockGoodsList* list);
    StockGoodsList* list_;
};

// "商品选择" of ChooseGoods: on OK, SPBM holds the chosen goods code.
class TFormChoiceSP : public PickerWindow {
    Q_OBJECT
public:
    explicit TFormChoiceSP(QWidget* parent, db::Database& db = app().db());

    CategoryGoodsList& goods() { return *list_; }
    QString SPBM;

    // "简拼[&J]": the pinyin initials of the rows shown, then JP (only) written in one transaction.
    void BitBtn_jpClick();

protected:
    void takeChoice() override;

private:
    TFormChoiceSP(QWidget* parent, CategoryGoodsList* list);
    CategoryGoodsList* list_;
    QPushButton* BitBtn_jp = nullptr;
};

// "商品选择" with the category tree, for the barcode and label lists: a choice runs the hand-back
// registered for CallerTag ("tTXM", "tTXMBQ") in callerTags("TXZSP") and closes with OK; a tag
// without one hands nothing back and closes. Created at start-up; its list lives while it is
// shown, on the connection of that moment.
class TXZSP : public PickerWindow {
    Q_OBJECT
public:
    explicit TXZSP(QWidget* parent);

    // The list while the picker is shown, else nullptr.
    CategoryGoodsList* goods() { return list_; }
    QString CallerTag;

    // "保存[&S]": writes what is pending and shows "保存成功！" (the grid is read-only).
    bool BitBtn_saveClick();
    // "导出[&O]": the save, then the list shown to a workbook (ExportToExcel, right "21").
    void BitBtn_exportClick();

protected:
    void takeChoice() override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    CategoryGoodsList* list_ = nullptr;
};

}  // namespace lanxu::masterdata
