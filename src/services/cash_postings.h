#pragma once
// Posting kinds without stock rows: the receipt from customers ("SKD"), the payment to suppliers
// ("FKD") and the member recharge ("CZD").
//
// A receipt or payment settles, line by line, approved goods documents of its party: each line
// names one document (DJLX kind text, DJ_ID number) and the amount settled now (BCSK; lines of
// returns carry it negated). Approval moves each document's owed QK down and settled HK up by
// the amount, in one guarded statement: the document is approved, belongs to the header's party
// and still owes at least the amount, or the whole approval rolls back. Then the party's debt
// ZHQK falls by the header's SS + CS and, on receipts, the stored value ZHYE by CS (guarded:
// the balance must hold CS). Cancellation is the mirror, guarded by the settled HK.
//
// A recharge credits the member's stored value ZHYE with the stored ZJE and adds the whole part
// of the bonus points ZSJF (UpdateMemberTotals); cancellation takes both back while the balance
// still holds ZJE.

#include "services/stock_posting.h"

#include <vector>

namespace lanxu {

// One kind of document a receipt or payment settles.
struct SettledDocumentKind {
    QString text;        // DJLX: "销售出库单"
    QString table;       // "XSD_ZB"
    QString paidColumn;  // the document's paid amount, shown as the line's SS
    int sign = 1;        // -1 for returns: QK and BCSK are negated on the lines
};

// A receipt or a payment.
struct SettlementSpec {
    QString numberKind;       // "SKD"; numbering and posting kind
    QString headerTable;      // "SKD_ZB"
    QString lineTable;        // "SKD_MX"
    QString partyTable;       // "BM_KH"
    QString partyCode;        // header column of the party code: "KHBM"
    QString partyName;        // "KHMC"
    QString settledParty;     // the party column of the settled documents: "KHBM"
    bool storedValue = false; // the header's CS is taken from the customer's ZHYE
    std::vector<SettledDocumentKind> settled;

    // The settled kind of a DJLX text; nullptr when none.
    const SettledDocumentKind* settledKind(const QString& text) const;
};

const SettlementSpec& receiptSettlement();
const SettlementSpec& paymentSettlement();

PostingKind settlementPostingKind(const SettlementSpec& spec);
PostingKind rechargePostingKind();

// Failure texts.
inline const QString SettlementBalanceTooLowText = QStringLiteral("当前客户预存款余额不足！");
inline const QString RechargeSpentText = QStringLiteral("当前客户预存款余额已不足本单充值金额！");

}  // namespace lanxu
