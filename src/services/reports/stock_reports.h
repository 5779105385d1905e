#pragma once
// The stock reports' statements and the two writes of the stock detail: deleting empty stock
// rows and resetting the average costs to the goods' purchase prices.

#include "db/database.h"
#include "services/reports/report_query.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

namespace lanxu::reports {

// Deletes the stock rows of every warehouse whose quantity is 0 and that hold no deposited
// goods (JCSL 0 or empty); returns how many.
int deleteZeroStock(db::Database& db);

// Sets every stock row's average cost to its goods' purchase price and its value to that price
// times the units that carry value (valuedQuantity: not those on deposit), for goods that have a
// purchase price; others stay as they are. Needs right
// "10" of 'operatorCode' (read from the database): without it throws std::runtime_error and
// changes nothing. Returns the rows changed.
int resetAverageCosts(db::Database& db, const QString& operatorCode);

// The grouped totals of the stock detail: columns MC (the group), KCSL and, with 'amounts',
// KCJE, ordered by MC.
enum class StockGrouping { Category, Attribute, Remark };
// "按类别", "按其他属性", "按备注"; nothing for another text.
std::optional<StockGrouping> stockGroupingOf(const QString& text);
// 'warehouse' "全部": every warehouse; any other key, even an empty one, that warehouse alone, as
// the stock detail lists it. The category groups read "code:name" ("code:" when the category
// row is gone).
Statement groupedStockTotals(StockGrouping grouping, const QString& warehouse, bool amounts);

// The expiry alarm: stock rows not zero with goods fields, by goods code. 'expired' lists what
// expires up to today, else what expires from today to today + days (both included).
Statement expiringStock(bool expired, const QDate& today, int days);

}  // namespace lanxu::reports
