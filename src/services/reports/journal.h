#pragma once
// The journal: every money document of a day range as one row, income and expense apart, and
// the balances before, within and after the range. The nine sources are written once and serve
// the rows and all three balances.

#include "base/decimal.h"
#include "db/database.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <vector>

namespace lanxu::reports {

struct JournalSource {
    QString kind;     // DJLX shown: "采购入库单"
    QString table;    // "RKD_ZB"
    QString detail;   // MX: an expression of the header's columns
    QString income;   // SRJE: a column, or "0"
    QString expense;  // ZCJE: a column, or "0"
    bool approved;    // only approved documents (SH "T") count
};

// The sources in the order their rows are listed.
const std::vector<JournalSource>& journalSources();

enum class JournalOrder { ByNumber, ByKind };

// Rows DJLX, ID, RQ, MX, SRJE, ZCJE of the days from..to, in the order asked.
struct JournalStatement {
    QString sql;
    QVariantList params;
};
JournalStatement journalRows(const QDate& from, const QDate& to, JournalOrder order);

struct JournalTotals {
    Decimal income;
    Decimal expense;
    Decimal balance() const { return income - expense; }
};

struct JournalBalances {
    JournalTotals before;  // every day before 'from'
    JournalTotals range;   // from..to
    JournalTotals after;   // the day after 'to' up to today; nothing when 'to' is today or later
};

// The three balances in one statement. Throws DbError.
JournalBalances journalBalances(db::Database& db, const QDate& from, const QDate& to, const QDate& today);

}  // namespace lanxu::reports
