#pragma once
// The generated shop of the benchmarks: goods in categories with barcodes, warehouses, members
// with levels, suppliers, and three years of approved purchases, sales and returns, written
// through the program's own rules. The master data is inserted in blocks (codes, pinyin
// initials, prices and levels as the windows make them); every document is inserted unapproved
// and then approved through the posting service, one transaction per day, so stock rows, member
// and supplier totals are what the postings made of them (checked by checkShop()).
//
// The same size and seed give the same shop. Each day the sales are drawn first; the goods a
// warehouse lacks for them arrive that morning on purchase receipts (one per supplier), so no
// stock row goes below zero; about one sale in a hundred has a line returned a few days later,
// and on the first of each month every warehouse sends a few goods back to their supplier.

#include "db/database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace lanxu::shop {

struct ShopSize {
    int goods = 20000;
    int categories = 50;
    int warehouses = 3;
    int members = 20000;
    int suppliers = 30;
    qint64 salesLines = 1000000;
    QDate firstDay = QDate(2023, 1, 1);
    int days = 1096;  // three years
    quint64 seed = 1;

    // Goods, members, suppliers and sales lines times 'factor' (at least the categories and
    // warehouses); categories, warehouses and days stay.
    ShopSize scaled(double factor) const;
};

// What was made.
struct GeneratedCounts {
    int goods = 0;
    int members = 0;
    qint64 sales = 0;
    qint64 salesLines = 0;
    qint64 salesReturns = 0;
    qint64 receipts = 0;
    qint64 purchaseReturns = 0;
};

// Called after each day with the sales lines made so far and the total to make.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Fills a migrated database that has no goods yet. Throws DbError, or std::runtime_error when
// the database already holds goods or a posting fails (with its reason).
GeneratedCounts generateShop(db::Database& db, const ShopSize& size, const Progress& progress = {});

// Unapproved sales of the generated shop for the concurrency benchmark: 'count' sales of
// 'lines' lines each on the day after the shop's last day, by walk-in and regular customers,
// drawn from the most sold goods and the first members so that postings meet on the same rows.
// Returns their numbers. Throws DbError.
QStringList addUnapprovedSales(db::Database& db, const ShopSize& size, int count, int lines);

// The operator whose numbers a warehouse's documents carry ("001" for warehouse "01").
QString cashierOf(int warehouse);

}  // namespace lanxu::shop
