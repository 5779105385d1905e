#pragma once
// The receipt from a customer ("收款单", SKD) and the payment to a supplier ("付款单", FKD)
// without widgets: one header and one line per settled document. The windows
// (receipts_payments_window.h) hold the controls and call this class; tests drive it directly.
//
// Rules kept here, whatever the window does:
// - choosing a party replaces the lines by the party's approved documents that still owe
//   something, each once (FillQK); a return's owed amount is listed negated;
// - only the settled amount BCSK and the remark of a line are edited; the header's SS (or, with
//   the stored value used, CS) is the sum of BCSK, made again at every save;
// - once approved (here or on another workstation) only the date, the handled-by and the remark
//   are written; party, lines, amounts and the stored-value box stay as posted;
// - approval and cancellation run through the posting service (services/cash_postings.h);
// - delete checks the stored flag inside its transaction.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"
#include "services/cash_postings.h"
#include "services/stock_posting.h"

#include <QObject>
#include <QString>

namespace lanxu::cash {

class SettlementDocument : public QObject {
    Q_OBJECT
public:
    SettlementDocument(db::Database& db, const SettlementSpec& spec, QObject* parent = nullptr);
    ~SettlementDocument() override;

    const SettlementSpec& spec() const { return spec_; }
    db::RecordSet& header() { return header_; }
    db::RecordSet& lines() { return lines_; }

    bool isOpen() const { return header_.isOpen() && header_.rowCount() == 1; }
    QString number() const { return number_; }
    bool isNew() const { return newDocument_; }
    bool hasUnsavedChanges() const { return unsaved_; }
    // The stored approval flag as last read; an empty flag counts as "F".
    bool isApproved() const { return approved_; }
    bool canEdit() const { return isOpen() && !approved_; }

    // "新增": the next number of the operator, loaded as a new document, with handled-by and
    // prepared-by from the operator's employee row (by name). Returns the number.
    QString newDocument();
    // Loads a number (bound): its header and stored lines; a number without a header row starts
    // a new document (date today, SH "F").
    void load(const QString& number);
    void close();
    bool refreshApproval();

    // The party code box was left with a text: the party of that exact code, else
    // "您所输入的编码不存在！" and the party cleared. True when found.
    bool enterPartyCode(const QString& code);
    // A party chosen (look-up or picker): code and name, then FillQK. False when approved.
    bool setParty(const QString& code, const QString& name);
    // The customer's stored-value balance ZHYE as read with the party (TYE); null when none.
    QVariant partyBalance() const { return balance_; }
    void setPartyBalance(const QVariant& balance) { balance_ = balance; }
    // Replaces the lines by the party's open documents.
    void FillQK();

    // Date, handled-by and remark always; other header columns only while not approved.
    bool setHeader(QStringView column, const QVariant& value);
    // BCSK or BZ of a line while not approved.
    bool setLine(int row, QStringView column, const QVariant& value);
    bool deleteLine(int row);
    // The navigator's insert: an empty line (dropped by the save unless it names a document).
    int appendLine();

    // "使用预存款抵扣欠款" (receipts): the lines' sum goes to CS instead of SS.
    bool usesBalance() const { return useBalance_; }
    bool setUseBalance(bool on);
    // SS / CS := the sum of BCSK.
    void recomputeAmounts();

    // Party code and name, at least one line; else the message and false.
    bool checkPartyAndLines();
    // The checks, then write(). True when saved.
    bool save();
    // Writes header and lines in one transaction; "保存失败！" on failure.
    bool write();
    // "审核通过" / "取消审核": the cancel right, the checks, the save, then the posting, with
    // every message of the outcome. True when posted.
    bool approve(PostingOperation op);
    // "删除": refused while approved; else header and lines in one transaction, "删除成功!".
    bool deleteDocument();
    // The close question; true when the window may close.
    bool confirmClose();

signals:
    void documentChanged();
    void amountsChanged();

private:
    void lineValueChanged(int row, int column);

    db::Database& db_;
    const SettlementSpec& spec_;
    db::RecordSet header_;
    db::RecordSet lines_;
    QString number_;
    QVariant balance_;
    bool newDocument_ = false;
    bool unsaved_ = false;
    bool approved_ = false;
    bool useBalance_ = false;
    bool computing_ = false;
};

}  // namespace lanxu::cash
