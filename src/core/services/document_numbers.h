#pragma once
// Document numbers: date + operator code + a five-digit sequence per operator, kind and day,
// kept in GG_XZ. Nothing is reserved: the counter moves only when a document is saved.

#include "core/app_context.h"
#include "core/db/database.h"

#include <QString>

namespace lanxu {

// The next number of the logged-in operator for a document kind ("XSD", "RKD", ...), for today
// (ui().today()). The first number of a day removes the operator's counters of that kind from
// earlier days and starts the day at 00001. With short numbers ([xsd] DDH "T", not network
// mode) the number is the date followed by the last four digits of the sequence.
QString NextDocumentNumber(const QString& kind, db::Database& db = app().db());

// Stores the sequence of a newly saved document's number (its last five digits, four with
// short numbers) in today's counter of the operator and kind. A number whose tail is not a
// sequence of digits stores nothing.
void SaveDocumentNumber(const QString& kind, const QString& number, db::Database& db = app().db());

}  // namespace lanxu
