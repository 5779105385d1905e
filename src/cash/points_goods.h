#pragma once
// The points goods BM_JFSP: the list "积分兑换商品" (TJFSP) on the code-table pattern, and the
// read-only picker "积分兑换商品选择" (TXZJFSP) of the redemption's lines.

#include "session/app_context.h"
#include "ui/code_table/code_table_window.h"
#include "ui/picker_window.h"

#include <functional>

namespace lanxu::cash {

// The list: immediate posting, insert appends, any change sets the unsaved mark, closing asks
// "当前还没有保存，是否现在保存？".
codetable::CodeTableSpec pointsGoodsTableSpec();

class TJFSP : public codetable::CodeTableWindow {
    Q_OBJECT
public:
    explicit TJFSP(QWidget* owner, db::Database& db = app().db());
};

// Shown without blocking its owner; the list is read when shown. A double click (or "+") hands
// the row's code BM to 'chosen' and closes the picker.
class TXZJFSP : public PickerWindow {
    Q_OBJECT
public:
    TXZJFSP(QWidget* owner, std::function<void(const QString& code)> chosen, db::Database& db = app().db());

protected:
    void takeChoice() override;
    void showEvent(QShowEvent* e) override;

private:
    PickerController* list_;
    std::function<void(const QString&)> chosen_;
};

}  // namespace lanxu::cash
