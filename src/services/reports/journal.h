#pragma once
// The journal: every money document of a day range as one row, income and expense apart, and
// the balances before, within and after the range. The nine sources are written once and serve
// the rows and all three balances.

#include "base/decimal.h"
#include "db/database.h"
#include "db/recordset.h"

#include <QDate>
#include <QString>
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

// Reads the rows DJLX, ID, RQ, MX, SRJE, ZCJE (decimals) of the days from..to into 'rows', in the
// order asked, and returns the three balances: the range's are the sums of those rows, the others
// come from one statement over the days outside the range. The rows are read source by source
// and ordered in memory, which costs less than a sort of their union in the statement. Throws
// DbError.
JournalBalances readJournal(db::RecordSet& rows, const QDate& from, const QDate& to, const QDate& today,
                            JournalOrder order);

// Orders the rows that readJournal read anew, without reading them again: by number (ID, then
// kind) or by kind (then number).
void orderJournalRows(db::RecordSet& rows, JournalOrder order);

}  // namespace lanxu::reports
