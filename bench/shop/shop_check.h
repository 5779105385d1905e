#pragma once
// The consistency check of a shop database: every stock row's quantities and every member's
// and supplier's totals equal what the approved documents posted to them, and the movement
// ledger stands for the approved documents. Counted independently of the posting service, from
// the stored documents:
//
//   stock KCSL        + purchase receipt lines, - purchase return lines, - sales lines (a sale
//                     and a withdrawal; a deposit keeps the quantity), + sales return lines,
//                     + stocktaking gains and losses (YKSL), a transfer line - out of the source
//                     (CKBM) and + into the destination (DRCKBM); each on the row (warehouse,
//                     goods, batch; no batch " ") of its document;
//   stock JCSL        + deposit lines, - withdrawal lines (held for the member);
//   member LJXF, ZHQK + sales ZJE, QK; - sales return ZJE, QK (QK as settled since: a receipt
//                     takes what it settles off both);
//   member ZHYE       + recharge ZJE; - sales SS_CZ; - receipt CS;
//   member ZJF        + whole points of each sale and recharge (ZSJF); - those of each sales
//                     return; + each points adjustment's X_ZJF - ZJF;
//   member DXJF       + the points of each redemption's lines; + each adjustment's X_DXJF - DXJF;
//   member SYJF       + whole points of sales and recharges, - those of sales returns, - the
//                     points redeemed; + each adjustment's X_SYJF - SYJF;
//   supplier LJJE, ZHQK  + receipt ZJE, QK; - purchase return ZJE, QK (QK as settled since);
//   movement ledger   the rows of every approved document (db::movementLedgerDifferences), keyed
//                     "kind/number/warehouse/goods/date": KCSL, else YDLX or RQBM when only it
//                     differs; and its totals (db::ledgerTotalsDifferences).
//
// Empty numbers count as 0; codes compare without case, as the database does. Other income and
// expense move nothing. The points goods' stock (BM_JFSP.KCSL) is not checked: it is typed in
// the points goods list, no document brings it in.

#include "base/decimal.h"
#include "db/database.h"

#include <QString>
#include <optional>
#include <vector>

namespace lanxu::shop {

// One stored value that differs from what the documents give.
struct Difference {
    QString table;    // "KC_KCDTB", "BM_KH", "BM_GHS"
    QString key;      // "01/010001/ " for a stock row, the code for a member or supplier
    QString column;   // "KCSL", "LJXF", ...
    std::optional<Decimal> stored;  // nothing: no such row
    Decimal expected;
};

// The differences in table, key and column order; empty when the shop is consistent. Documents
// queued for the movement ledger are taken into it first, as before a report (see
// db::catchUpMovementLedger); then the check reads one consistent picture of the database.
// Throws DbError.
std::vector<Difference> checkShop(db::Database& db);

// "KC_KCDTB 01/010001/  KCSL 5 (documents: 7)"; a missing row reads "missing".
QString differenceText(const Difference& d);

}  // namespace lanxu::shop
