#pragma once
// The other income window TSRD and the expense window TZCD (one window configured by
// IncomeExpenseSpec), and the item picker Txz_xm ("项目选择") that writes an item name into the
// window of its caller tag ("srd", "zcd").

#include "cash/income_expense.h"
#include "services/picker.h"
#include "ui/picker_window.h"
#include "ui/shell/child_window.h"

#include <QPointer>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lanxu {
class NumberBox;
}

namespace lanxu::cash {

class IncomeExpenseWindow : public ChildWindow {
    Q_OBJECT
public:
    IncomeExpenseWindow(QWidget* owner, const IncomeExpenseSpec& spec);

    IncomeExpenseDocument& document() { return *doc_; }

    // Puts a number into Edit_ID, which loads it (the query windows open documents so).
    void openNumber(const QString& number);
    // The item picker's hand-back.
    void setItem(const QString& name);

    void SpeedButton1Click();  // 新增
    bool SpeedButton2Click();  // 保存
    void SpeedButton6Click();  // 删除
    void SpeedButton4Click();  // 设计
    void SpeedButton5Click();  // 打印
    void xmxzClick();          // "..."

    void placeInFrame() override;

    QLineEdit* item = nullptr;    // SRD_XM / ZCD_XM
    QPushButton* xmxz = nullptr;
    QLineEdit* amount = nullptr;  // SRD_JE / ZCD_JE
    QLineEdit* DBMemo1 = nullptr;
    QLineEdit* Edit_ID = nullptr;
    QDateEdit* RQ = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void showDocument();
    // The amount box's text into JE; false (reported, the box shows the stored amount again)
    // when it is not a number.
    bool takeAmount();
    void showAmountColour();

    std::unique_ptr<IncomeExpenseDocument> doc_;
    bool showing_ = false;
    NumberBox* numberBox_ = nullptr;
};

class TSRD : public IncomeExpenseWindow {
    Q_OBJECT
public:
    explicit TSRD(QWidget* owner);
    static TSRD* existing();
};

class TZCD : public IncomeExpenseWindow {
    Q_OBJECT
public:
    explicit TZCD(QWidget* owner);
    static TZCD* existing();
};

// The items of BM_XM of one kind: "F" income items (SZ false or empty), "T" expense items.
QString itemListSql(const QString& kind, QVariantList& params);

class Txz_xm : public PickerWindow {
    Q_OBJECT
public:
    explicit Txz_xm(QWidget* parent, db::Database& db);

    QString ItemKind;   // "F" or "T"
    QString CallerTag;  // "srd" or "zcd"
    PickerController& list() { return *list_; }

protected:
    void takeChoice() override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    PickerController* list_;
};

}  // namespace lanxu::cash
