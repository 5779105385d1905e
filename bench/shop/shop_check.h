#pragma once
// The consistency check of a shop database: every stock row's quantity KCSL equals what the
// approved documents' lines posted to it, and every member's and supplier's totals equal their
// approved documents. Counted independently of the posting service, from the stored documents:
//
//   stock KCSL        + purchase receipt lines, - purchase return lines, - sales lines (sale and
//                     withdrawal; a deposit moves no quantity), + sales return lines, each on the
//                     row (header warehouse, goods, batch; no batch " ") of its document;
//   member LJXF, ZHQK + sales ZJE, QK; - sales return ZJE, QK;
//   member ZJF        + whole points of each sale; - those of each sales return;
//   supplier LJJE, ZHQK  + receipt ZJE, QK; - purchase return ZJE, QK;
//   movement ledger   the rows of every approved document (db::movementLedgerDifferences), keyed
//                     "kind/number/warehouse/goods/date": KCSL, else YDLX or RQBM when only it differs.
//
// Empty numbers count as 0; codes compare without case, as the database does. Documents of
// other kinds (payments, recharges, stocktaking, transfers) are not counted.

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

// The differences in table, key and column order; empty when the shop is consistent.
// Reads in one consistent picture of the database. Throws DbError.
std::vector<Difference> checkShop(db::Database& db);

// "KC_KCDTB 01/010001/  KCSL 5 (documents: 7)"; a missing row reads "missing".
QString differenceText(const Difference& d);

}  // namespace lanxu::shop
