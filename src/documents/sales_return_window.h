#pragma once
// The sales return Txtd ("销售退货单") on the goods document window: member look-up and picker,
// goods search over every goods priced at the retail price with the discount in force, the
// return's line arithmetic with margin and points, keys F1, F2, F3/Home, F5, F6, End, and the
// serial weighing of the current line.

#include "base/decimal.h"
#include "documents/member_goods_window.h"
#include "services/sales/sales_line.h"

#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace lanxu::documents {

class Txtd : public MemberGoodsWindow {
    Q_OBJECT
public:
    explicit Txtd(QWidget* owner);
    ~Txtd() override;

    // "新增": the pattern's new document, then the company's default member looked up.
    void SpeedButton2Click() override;

    // The window while it exists (the member picker hands back into it).
    static Txtd* existing();

    void FillSP(const QString& text, bool append) override;
    // The member look-up of the code (exact for "999" and while MemberSearchMode is "F").
    void FindKH(const QString& code);
    // The member picker's hand-back for the caller tag "TXTD".
    void takeMember(const QString& code, const QString& name);
    // "串口称重".
    void Button4Click();
    // F6.
    void openDrawer();

    QString takeWeight(const QString& goodsName, const Decimal& weight) override;

    // The company's money per point, read when the window is shown.
    Decimal pointsUnit() const { return *pointsUnit_; }

protected:
    void ShowSP() override;
    void partyCodeEntered(const QString& code) override;
    void khxzClicked() override;
    bool functionKey(int key) override;
    bool lineEditAllowed(int row, const QString& column, const QVariant& value) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Txtd(QWidget* owner, std::shared_ptr<Decimal> pointsUnit);
    sales::LineRules rules() const;
    void applyRights();
    void memberShown();
    void showMemberBoxes();
    void showPoints();

    std::shared_ptr<Decimal> pointsUnit_;
    std::optional<Decimal> storeDiscount_;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button4 = nullptr;
    QLineEdit* JF = nullptr;
    QLineEdit* zml = nullptr;
};

}  // namespace lanxu::documents
