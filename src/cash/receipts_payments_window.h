#pragma once
// The receipt window Tskd ("收款单") and the payment window Tfkd ("付款单"): tool bar, header
// with the party, the lines of the settled documents with footer sums, the amounts and the two
// approval buttons. The rules live in SettlementDocument (receipts_payments.h).
//
// Controls carry their component names: SpeedButton1..6, Edit_id, DBDateTimeEditEh2, KHBM, khxz,
// KHMC, TYE, JBR, zdr, DBMemo1, DBNavigator1, CheckBox3, DBGridEh1, SS, CS, BitBtn_sh, BitBtn_fsh
// (the payment has no TYE, CheckBox3 and CS).

#include "cash/receipts_payments.h"
#include "ui/documents/header_document_window.h"

class QCheckBox;
class QLineEdit;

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

class SettlementWindow : public HeaderDocumentWindow {
    Q_OBJECT
public:
    SettlementWindow(QWidget* owner, SettlementWindowConfig config);
    ~SettlementWindow() override;

    SettlementDocument& document() { return *doc_; }

    void SpeedButton6Click() override;  // 打印
    void ShowSHState() override;

protected:
    // The party picker "...".
    void khxzClicked() override = 0;
    // The party code box was left with a text: the party of that code, else back to the box.
    void partyCodeEntered(const QString& code) override;
    // The print guard of the party; false when it refused.
    virtual bool printGuard();
    // Writes party code and name (the pickers' hand-back), which lists the party's documents.
    void partyChosen(const QString& code, const QString& name);
    void showHeader() override;

    QLineEdit* TYE = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QLineEdit* SS = nullptr;
    QLineEdit* CS = nullptr;

private:
    void build();
    void showAmounts();

    SettlementWindowConfig config_;
    SettlementDocument* doc_ = nullptr;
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
