#pragma once
// Document numbers: date + operator code + a five-digit sequence per operator, kind and day,
// kept in GG_XZ. Nothing is reserved: the counter moves only when a document is saved.

#include "db/database.h"

#include <QDate>
#include <QString>

namespace lanxu {

// Whose numbers, and for which day.
struct Numbering {
    QString operatorCode;
    bool shortNumbers = false;  // [xsd] DDH "T", never in network mode
    QDate today;

    // The logged-in operator, today (ui().today()).
    static Numbering current();
};

// The next number of the operator for a document kind ("XSD", "RKD", ...) and day. The first
// number of a day removes the operator's counters of that kind from earlier days and starts the
// day at 00001. With short numbers the number is the date followed by the last four digits of
// the sequence.
QString NextDocumentNumber(db::Database& db, const Numbering& who, const QString& kind);

// Stores the sequence of a newly saved document's number (its last five digits, four with
// short numbers) in the day's counter of the operator and kind. A number whose tail is not a
// sequence of digits stores nothing.
void SaveDocumentNumber(db::Database& db, const Numbering& who, const QString& kind, const QString& number);

// Inside the write transaction of a new document of 'kind': 'number' itself while no stored header
// of 'headerTable' and no line of 'lineTable' (empty: none) carries it; otherwise the first number
// from NextDocumentNumber on that none carries (another workstation of the same operator saved
// the number meanwhile). On PostgreSQL the claims of a kind wait for each other until their
// transactions end, so two workstations never claim one number. Throws DbError when the day's
// sequence is used up.
QString ClaimDocumentNumber(db::Database& db, const Numbering& who, const QString& kind, const QString& number,
                            const QString& headerTable, const QString& lineTable);

}  // namespace lanxu
