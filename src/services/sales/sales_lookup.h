#pragma once
// The database look-ups of the sales windows: members by code (FindKH), a member's account,
// goods by code, barcode or initials with their stock rows, packages, open deposits, the next
// free document number and the stored-total check of the checkout. Every value is bound.

#include "base/decimal.h"
#include "db/database.h"
#include "services/sales/sales_line.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace lanxu::sales {

struct MemberRow {
    QString code;
    QString name;
    QString grade;  // JG: the price level's name
    std::optional<Decimal> discount;
};

// FindKH: the walk-in customer "999" and an exact search look the code up whole; otherwise the
// code is searched anywhere in the code, card number, name, initials and phone ("%" and "_"
// typed stay wildcards), limited to the operator's warehouse when members are kept per
// warehouse. Rows by code.
QList<MemberRow> findMembers(db::Database& db, const QString& code, bool exact, bool byWarehouse,
                             const QString& warehouse);

// ShowKHZH: the member's discount (when set), stored-value balance and debt.
struct MemberAccount {
    bool found = false;
    std::optional<Decimal> discount;
    Decimal balance;
    Decimal debt;
};
MemberAccount memberAccount(db::Database& db, const QString& code);

// A goods row found by the line entry, with the stock row of the warehouse when there is one.
struct GoodsHit {
    QString BM, MC, XH, TXM, DW, SCCJ;
    QString SCPH;            // the stock row's batch; empty without a stock row
    QVariant YXQZ;           // the stock row's expiry
    std::optional<Decimal> KCSL;
    Decimal CBJJ;
    Decimal JJ;
    LevelPrices prices;      // LSJ, SJ1 .. SJ5; empty where not set
    bool TDZ = false;
    bool TJF = false;
    QString JFGZ;

    // What a line takes from this row at a price level.
    GoodsPricing pricing(int level) const;
    // The retail price LSJ (0 when empty).
    Decimal retailPrice() const { return prices[0].value_or(Decimal()); }
};

// The sales look-up: every goods whose code, barcode or initials match the pattern (LIKE), once
// per stock row of the warehouse or once without one; only goods with stock above zero when
// negative stock is forbidden. Ordered by category and code.
QList<GoodsHit> searchSaleGoods(db::Database& db, const QString& warehouse, const QString& pattern,
                                bool inStockOnly);
// The price of the goods 'code' at a level (priceAtLevel); nothing when there is no such goods.
std::optional<Decimal> goodsPriceAtLevel(db::Database& db, const QString& code, int level);
// The sales-return look-up: the goods alone, no stock.
QList<GoodsHit> searchReturnGoods(db::Database& db, const QString& pattern);

// "新增": the number itself when the document has no lines, else the number with its last five
// digits raised by one until one without lines.
QString firstFreeNumber(db::Database& db, const QString& lineTable, const QString& number);

// The sum of the stored lines when it differs from the stored total ZJE of the header.
std::optional<Decimal> storedTotalMismatch(db::Database& db, const QString& id);

// One goods of a package: its code, quantity and price.
struct PackageLine {
    QString goods;
    Decimal quantity;
    Decimal price;
};
// The goods of a package by its name, in the order they were entered.
QList<PackageLine> packageLines(db::Database& db, const QString& packageName);
// The package names for the package box, in table order.
QStringList packageNames(db::Database& db);

// The member's deposits that still hold goods (SYSL > 0).
struct OpenDeposit {
    QString id;
    QDateTime date;
    QString goods, goodsName;
    Decimal deposited, withdrawn, remaining;
};
QList<OpenDeposit> openDeposits(db::Database& db, const QString& memberCode);

}  // namespace lanxu::sales
