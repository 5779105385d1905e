#pragma once
// The sales document Txsd ("销售出库单") on the goods document window: the member look-up
// FindKH and the member's account, price levels and re-pricing, the three modes sale, deposit
// and withdrawal with the deposit list, the sales line entry (goods, scale labels, packages,
// quantity entry, rounding-off, double points), the save with its sales checks, approval only
// through the checkout dialog, cancellation, and after a posting the drawer, the print and the
// next sale by the settings. The member picker hands its choice back through Txsd::existing()
// (caller tag "TXSD", wired in app/).
// The class is defined across files by part: the window itself, its modes, save and keys here
// (sales_document_window.cpp), the member (sales_member_lookup.cpp), the lines
// (sales_line_entry.cpp), the checkout (sales_checkout_handoff.cpp) and the print
// (sales_printing.cpp).

#include "documents/checkout_dialog.h"
#include "documents/member_goods_window.h"
#include "services/sales/sales_line.h"
#include "services/sales/sales_lookup.h"

#include <QPointer>
#include <functional>

class QComboBox;
class QRadioButton;
class QTableWidget;

namespace lanxu::documents {

class Txsd : public MemberGoodsWindow, public CheckoutTarget {
    Q_OBJECT
public:
    explicit Txsd(QWidget* owner);
    ~Txsd() override;

    // The open sales window, or nullptr.
    static Txsd* existing();
    // "打印设置" shows the settings window (installed by app/).
    static void setPrintSettingsOpener(std::function<void(QWidget* owner)> opener);

    // Member picker hand-back of the caller tag "TXSD": the chosen code and name.
    void memberHandedBack(const QString& code, const QString& name);

    // The member look-up of the code box (fuzzy unless the search mode is "F" or the code "999").
    void FindKH();
    // The member's discount, balance and debt.
    void ShowKHZH();
    void TTJKHClick();            // 添加新客户
    void BitBtn2Click();          // 结账
    void BitBtn3Click();          // 打印设置
    void Button1Click();          // 双倍积分
    void Button2Click();          // 取消双倍
    void Button4Click();          // 串口称重
    void TJEMLClick();            // 抹零
    void TXXZSelect(const QString& package);
    void DBGridEh2DblClick(int depositRow);
    // The sale mode: 1 sale, 2 deposit, 3 withdrawal.
    void setMode(int mode);
    int mode() const;
    // The save routine of the sales window; true when saved.
    bool bc();
    // Approve (true) or cancel (false) with everything after the commit.
    bool shtg(bool approve);

    void SpeedButton2Click() override;
    bool SpeedButton1Click() override;
    void SpeedButton6Click() override;
    void BitBtn_shClick() override;
    void BitBtn_fshClick() override;
    void ShowSHState() override;
    void FillSP(const QString& text, bool append) override;

    // The discount applied to discountable goods.
    Decimal memberDiscount() const { return MemberDiscount; }
    // The line arithmetic of this window: the login's price decimals, the company's points unit.
    sales::LineRules lineRules() const;
    // 2 after "双倍积分", 1 after a line changed.
    Decimal pointsFactor() const { return pointsFactor_; }

    // CheckoutTarget
    Decimal memberBalance() const override;
    void confirmPayments(const sales::Payments& payments) override;
    // WeighingTarget
    QString takeWeight(const QString& goodsName, const Decimal& weight) override;

protected:
    void ShowSP() override;
    void partyCodeEntered(const QString& code) override;
    void khxzClicked() override;
    bool functionKey(int key) override;
    // The goods entry box, or the member box when the settings ask for the member first.
    QWidget* newDocumentFocus() override;
    bool lineEditAllowed(int row, const QString& column, const QVariant& value) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int priceLevel() const;
    void setPriceLevel(int level);
    // Member steps after a look-up: level, the walk-in customer's name box.
    void memberFound(const std::optional<sales::MemberRow>& member);
    // Every line priced again at the level and the member discount (capOnly: only lowered).
    void repriceLines(bool capOnly);
    // Fills a line from a goods row; the line is built first, so a failure adds nothing.
    void fillLine(int row, const sales::GoodsHit& goods, const std::optional<sales::SalesLine>& computed,
                  bool withRetailPrice);
    void showPayments();
    void showDeposits();
    void applyRights();
    void afterPosting();
    void printAction();
    void modeClicked(int mode);
    // The lines (rows) that mode 'mode' cannot hold: those taken from a deposit outside a
    // withdrawal, the others in one.
    QList<int> linesOutsideMode(int mode) const;
    // Why the lines cannot be saved in the mode chosen; nothing when they can.
    std::optional<QString> modeRefusal() const;
    void showOnDisplay();
    void openDisplayPort(bool reportFailure);

    QLineEdit* E_zhye = nullptr;
    QLineEdit* E_zhqk = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* TTJKH = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QComboBox* TXXZ = nullptr;
    QLineEdit* DBEdit2 = nullptr;
    QLineEdit* JF = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* TJEML = nullptr;
    QLineEdit* SS_CZ = nullptr;
    QLineEdit* SS_SK = nullptr;
    QLineEdit* SS_DJQ = nullptr;
    QLineEdit* ZL = nullptr;
    QLineEdit* SK = nullptr;
    QLineEdit* ML = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QList<QWidget*> entryWidgets_;

    Decimal pointsUnit_;
    Decimal pointsFactor_ = Decimal(1);
    QList<sales::OpenDeposit> deposits_;
    bool refreshing_ = false;
    bool saving_ = false;
    bool layoutApplied_ = false;
};

}  // namespace lanxu::documents
