/*
 * Chooses how a sale is printed from the sales settings: either a text ticket rendered from the
 * fixed template PrintFormat/xpjlt.piv and handed to the port, or a document print through
 * printDocument. Up to two extra document copies with their own template names follow. printSale
 * keeps the success message back and shows it once, only if some print went out.
 */
#include "print/sales_print.h"

#include "base/operator_ui.h"
#include "base/program_folder.h"
#include "base/settings.h"

namespace lanxu::print {

// Every flag defaults to off, and both extra template names default to "F" when unset.
SalesPrintSettings SalesPrintSettings::current()
{
    namespace xsd = settings::xsd;
    SalesPrintSettings s;
    s.unapprovedRefused = settings::flag(xsd::dyqx, false);
    s.textTicket = settings::flag(xsd::gdxp, false);
    s.extra1 = settings::flag(xsd::dyld1, false);
    s.extra2 = settings::flag(xsd::dyld2, false);
    s.extra1Template = settings::read(xsd::dyld1_DZ, QStringLiteral("F"));
    s.extra2Template = settings::read(xsd::dyld2_DZ, QStringLiteral("F"));
    return s;
}

// The ticket template is loaded on each call; a template error thrown here is caught and reported
// by printSale.
void PrintXP(const sales::TicketDocument& doc, const TicketPort& port)
{
    const sales::TicketTemplate tmpl =
        sales::TicketTemplate::load(programPath(QStringLiteral("PrintFormat/xpjlt.piv")));
    port(sales::renderTicket(tmpl, doc));
}

bool printSale(db::Database& db, const SalesPrintSettings& settings, bool approved, DocumentPrint job,
               const sales::TicketDocument& ticket, const TicketPort& port)
{
    if (settings.unapprovedRefused && !approved) {
        ui().message(UnapprovedNotPrintedText, QStringLiteral("提示"), MsgIcon::Information, job.parent);
        return false;
    }
    // The success text is taken out of the job and shown once at the end, after all copies.
    const QString successText = job.successText;
    job.successText.clear();
    bool printed = false;
    if (settings.textTicket) {
        // A failed save stops before anything is printed.
        if (job.save && !job.save())
            return false;
        try {
            PrintXP(ticket, port);
        } catch (const std::exception& e) {
            reportException(e, job.parent);
            return false;
        }
        printed = true;
    } else {
        const PrintResult result = printDocument(db, job);
        if (result == PrintResult::Failed)
            return false;
        printed = result == PrintResult::Printed;
    }
    // The extra copies: the document is saved already.
    job.save = nullptr;
    // The extras run whenever the first print did not fail, even if it printed nothing; any Failed
    // result returns false at once.
    const std::pair<bool, QString> extras[] = {{settings.extra1, settings.extra1Template},
                                               {settings.extra2, settings.extra2Template}};
    for (const auto& [on, name] : extras) {
        if (!on)
            continue;
        job.templateName = name;
        const PrintResult result = printDocument(db, job);
        if (result == PrintResult::Failed)
            return false;
        // Once any print has gone out, printed stays true.
        printed = printed || result == PrintResult::Printed;
    }
    if (printed && !successText.isEmpty())
        ui().message(successText, job.successCaption, MsgIcon::None, job.parent);
    return printed;
}

}  // namespace lanxu::print
