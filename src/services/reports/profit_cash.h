#pragma once
// The money sums of the document headers over a day range, for the profit and cash window and
// the cash day report: approved documents of every kind with an approval, all other income and
// expenses, read in one statement of the sums the window shows.

#include "base/decimal.h"
#include "db/database.h"

#include <QDate>

namespace lanxu::reports {

struct MoneySums {
    struct {
        Decimal zje, sf, qk;
    } rkd;  // purchase receipts
    struct {
        Decimal zje, ss, qk;
    } thd;  // purchase returns
    struct {
        Decimal zje, ss, zl, sk, cz, card, voucher, qk, zml;
    } xsd;  // sales; zml leaves out withdrawals, whose deposit took the cost already
    struct {
        Decimal zje, sf, qk, zml;
    } xtd;  // sales returns
    Decimal skd;  // receipts SS
    Decimal fkd;  // payments SS
    Decimal czd;  // member recharges JE
    Decimal srd;  // other income JE
    Decimal zcd;  // expenses JE

    // The totals of the profit and cash window.
    Decimal totalAmount() const;
    Decimal totalCash() const;
    Decimal totalOwed() const;
    Decimal profit() const;
    // "本日现金收入：" of the cash day report.
    Decimal dayCash() const;
};

// What a window shows: the profit and cash window every field but the cash kept xsd.sk; the cash
// day report the cash of each kind (rkd.sf, thd.ss, xsd.sk, xtd.sf and the five single sums).
// The fields a window does not show stay 0.
enum class MoneyFigures { Profit, CashDay };

// Both days included; a document stored with a time of day counts on its day. Throws DbError.
MoneySums moneySums(db::Database& db, const QDate& from, const QDate& to, MoneyFigures figures);

}  // namespace lanxu::reports
