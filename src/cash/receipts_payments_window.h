#pragma once
// The receipt window Tskd ("收款单") and the payment window Tfkd ("付款单"): tool bar, header
// with the party, the lines of the settled documents with footer sums, the amounts and the two
// approval buttons. The rules live in SettlementDocument (receipts_payments.h).
//
// Controls carry their component names: SpeedButton1..6, Edit_id, DBDateTimeEditEh2, KHBM, khxz,
// KHMC, TYE, JBR, zdr, DBMemo1, DBNavigator1, CheckBox3, DBGridEh1, SS, CS, BitBtn_sh, BitBtn_fsh
// (the payment has no TYE, CheckBox3 and CS).

#include "cash/receipts_payments.h"
#include "ui/shell/child_window.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lanxu {
namespace db {
class RecordSetModel;
}
namespace grid {
class DataGrid;
}
}  // namespace lanxu

namespace lanxu::cash {

struct SettlementWindowConfig {
    QString name;          // "Tskd"
    QString caption;       // "收款单"
    QString printCode;     // "skd"
    QString partyLabel;    // "客    户："
    QString moneyLabel;    // "实收："
    QString settledTitle;  // "本次收款"
    const SettlementSpec* spec = nullptr;
};

class SettlementWindow : public ChildWindow {
    Q_OBJECT
public:
    SettlementWindow(QWidget* owner, SettlementWindowConfig config);
    ~SettlementWindow() override;

    SettlementDocument& document() { return *doc_; }

    // Puts a number into Edit_id, which loads it (the query windows open documents so).
    void openNumber(const QString& number);

    void SpeedButton2Click();  // 新增
    bool SpeedButton1Click();  // 保存
    void SpeedButton3Click();  // 删除
    void SpeedButton4Click();  // 设计
    void SpeedButton6Click();  // 打印
    void BitBtn_shClick();     // 审核通过
    void BitBtn_fshClick();    // 取消审核
    void ShowSHState();

protected:
    // The party picker "...".
    virtual void khxzClicked() = 0;
    // The print guard of the party; false when it refused.
    virtual bool printGuard();
    // Writes party code and name (the pickers' hand-back), which lists the party's documents.
    void partyChosen(const QString& code, const QString& name);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

    QLineEdit* Edit_id = nullptr;
    QDateEdit* DBDateTimeEditEh2 = nullptr;
    QLineEdit* KHBM = nullptr;
    QPushButton* khxz = nullptr;
    QLineEdit* KHMC = nullptr;
    QLineEdit* TYE = nullptr;
    QComboBox* JBR = nullptr;
    QLineEdit* zdr = nullptr;
    QLineEdit* DBMemo1 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    grid::DataGrid* DBGridEh1 = nullptr;
    QLineEdit* SS = nullptr;
    QLineEdit* CS = nullptr;
    QPushButton* BitBtn_sh = nullptr;
    QPushButton* BitBtn_fsh = nullptr;

private:
    void build();
    void showHeader();
    void showAmounts();
    void fillHandlers();
    void headerEdited(const char* column, const QVariant& value);

    SettlementWindowConfig config_;
    std::unique_ptr<SettlementDocument> doc_;
    db::RecordSetModel* model_ = nullptr;
    bool showing_ = false;
};

class Tskd : public SettlementWindow {
    Q_OBJECT
public:
    explicit Tskd(QWidget* owner);
    ~Tskd() override;
    // The open receipt window, for the member picker's hand-back.
    static Tskd* existing();
    // The member picker's choice: code, name and stored-value balance.
    void customerChosen(const QString& code, const QString& name, const QVariant& balance);

protected:
    void khxzClicked() override;
    bool printGuard() override;
};

class Tfkd : public SettlementWindow {
    Q_OBJECT
public:
    explicit Tfkd(QWidget* owner);

protected:
    void khxzClicked() override;
};

}  // namespace lanxu::cash
