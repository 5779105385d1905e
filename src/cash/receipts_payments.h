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
#include "services/header_document.h"
#include "services/stock_posting.h"

#include <QObject>
#include <QString>

namespace lanxu::cash {

class SettlementDocument : public HeaderDocument {
    Q_OBJECT
public:
    SettlementDocument(db::Database& db, const SettlementSpec& spec, QObject* parent = nullptr);
    ~SettlementDocument() override;

    const SettlementSpec& spec() const { return spec_; }
    bool canEdit() const { return isOpen() && !approved_; }

    // Loads a number (bound): its header and stored lines; a number without a header row starts
    // a new document (date today, SH "F").
    void load(const QString& number) override;
    void close() override;

    // The party code box was left with a text, edited or not: the party of that exact code
    // (setParty, with its balance read again), else "您所输入的编码不存在！" and the party the
    // lines belong to given back (none without lines). True when the document took the party.
    bool enterPartyCode(const QString& code);
    // A party chosen (look-up or picker): code and name. Only a change of party lists its open
    // documents again (FillQK); over lines that are not just the list of the party (amounts
    // typed, lines stored) it asks first. False when approved or the clerk kept the lines.
    bool setParty(const QString& code, const QString& name);
    // The customer's stored-value balance ZHYE as read with the party (TYE); null when none.
    QVariant partyBalance() const { return balance_; }
    void setPartyBalance(const QVariant& balance) { balance_ = balance; }
    // Replaces the lines by the party's open documents.
    void FillQK();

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
    // checkPartyAndLines(), whatever the purpose.
    bool check(DocumentCheck purpose) override;
    // "删除": refused while approved; else header and lines in one transaction, "删除成功!".
    bool deleteDocument() override;

signals:
    void amountsChanged();

protected:
    void prepareWrite() override;
    void recompute() override;
    void rereadApproved() override;
    void postingFailed(const PostingResult& result) override;
    void posted(const PostingResult& result) override;

private:
    void lineValueChanged(int row, int column);

    const SettlementSpec& spec_;
    QVariant balance_;
    bool useBalance_ = false;
    // The lines are the party's open documents as FillQK listed them (or none): a change of
    // party may replace them without asking.
    bool linesAsListed_ = true;
    // The party the lines were listed for (or stored with): a code of no party gives it back.
    QString linesParty_;
    QString linesPartyName_;
};

}  // namespace lanxu::cash
