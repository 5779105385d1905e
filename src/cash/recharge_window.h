#pragma once
// The member recharge window TCZD ("客户充值单"), 550 x 325: number, date, member with its
// balance and remaining points, amount, bonus, bonus points, total, remark and the two approval
// buttons. The rules live in RechargeDocument (recharge.h).

#include "cash/recharge.h"
#include "ui/shell/child_window.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace lanxu {
class NumberBox;
class PartyCodeBox;
}

namespace lanxu::cash {

class TCZD : public ChildWindow {
    Q_OBJECT
public:
    explicit TCZD(QWidget* owner);
    ~TCZD() override;
    // The open recharge window, for the member picker's hand-back.
    static TCZD* existing();

    RechargeDocument& document() { return doc_; }
    void openNumber(const QString& number);
    // The member picker's choice.
    void memberChosen(const QString& code, const QString& name, const QVariant& balance, const QVariant& points);

    void SpeedButton1Click();  // 新增
    bool SpeedButton2Click();  // 保存
    void SpeedButton6Click();  // 删除
    void SpeedButton4Click();  // 设计
    void SpeedButton5Click();  // 打印
    void BitBtn1Click();       // 审核通过
    void BitBtn2Click();       // 取消审核
    void xmxzClick();          // 会员选择

    void placeInFrame() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void build();
    void showDocument();
    void amountEdited(QLineEdit* box, const char* column);
    // The member code box left, edited or not (or a code typed before a save or an
    // approval): the member looked up again, balance and points read anew.
    void KHBMExit(const QString& code);
    // The code box shows the member the document holds.
    bool memberTaken();

    RechargeDocument doc_;
    bool showing_ = false;
    PartyCodeBox* memberBox_ = nullptr;
    NumberBox* numberBox_ = nullptr;

    QLineEdit* Edit_ID = nullptr;
    QDateEdit* RQ = nullptr;
    QLineEdit* KHBM = nullptr;
    QPushButton* xmxz = nullptr;
    QLineEdit* KHMC = nullptr;
    QLineEdit* SRD_JE = nullptr;
    QLineEdit* TYE = nullptr;
    QLineEdit* TSYJF = nullptr;
    QLineEdit* ZS_JE = nullptr;
    QLineEdit* ZS_JF = nullptr;
    QLineEdit* ZJE = nullptr;
    QLineEdit* DBMemo1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

}  // namespace lanxu::cash
