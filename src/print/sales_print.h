#pragma once
// The print button of the sales document: the refusal of an unapproved sale, the text ticket or
// the report template, up to two extra copies on their own templates, then "打印成功".

#include "print/print_route.h"
#include "print/text_ticket.h"

#include <QString>

namespace lanxu::print {

// Section [xsd] of Default.ini as the sales print reads it.
struct SalesPrintSettings {
    bool unapprovedRefused = false;  // dyqx
    bool textTicket = false;         // gdxp
    bool extra1 = false;             // dyld1
    bool extra2 = false;             // dyld2
    QString extra1Template;          // dyld1_DZ
    QString extra2Template;          // dyld2_DZ

    static SalesPrintSettings current();
};

inline const QString UnapprovedNotPrintedText = QStringLiteral("本单据未审核，不能打印！");

// Writes the ticket's bytes to the receipt printer's port ("LPT1"); throws std::runtime_error
// when the port cannot be written (the window passes devices::writeParallelPort).
using TicketPort = std::function<void(const QByteArray&)>;

// PrintXP: the ticket of "PrintFormat/xpjlt.piv" for the document, written to the port.
void PrintXP(const sales::TicketDocument& doc, const TicketPort& port);

// Prints a sale. 'job' is the document route of print code "xsd" (its save runs first; a failed
// save prints nothing). A ticket port that cannot be written reaches the default error box and
// ends the print there. Returns true when no step failed and something was printed (a preview
// closed without printing prints nothing); then "打印成功" is shown.
bool printSale(db::Database& db, const SalesPrintSettings& settings, bool approved, DocumentPrint job,
               const sales::TicketDocument& ticket, const TicketPort& port);

}  // namespace lanxu::print
