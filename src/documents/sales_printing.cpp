// The sales window's print: the document through its print format or the text ticket, and the print
// settings window.

#include "documents/sales_document_window.h"

#include "devices/serial_ports.h"
#include "documents/sales_window_parts.h"
#include "print/recordset_data.h"
#include "print/sales_print.h"
#include "session/app_context.h"
#include "ui/grid/data_grid.h"

namespace lanxu::documents {

using namespace sales_window;

namespace {

// One opener is shared by every sales window. It stays empty until setPrintSettingsOpener installs
// one, and then BitBtn3Click does nothing.
std::function<void(QWidget*)>& printSettingsOpener()
{
    static std::function<void(QWidget*)> opener;
    return opener;
}

}  // namespace

void Txsd::setPrintSettingsOpener(std::function<void(QWidget*)> opener)
{
    printSettingsOpener() = std::move(opener);
}

void Txsd::printAction()
{
    GoodsDocument& doc = document();
    if (!doc.isOpen())
        return;
    // The open grid edit is committed so the print sees it. job.save lets the print path run bc().
    DBGridEh1->commitEdit();
    print::DocumentPrint job;
    job.code = config().printCode;
    job.title = config().caption;
    job.save = [this] { return bc(); };
    print::RecordSetData header(doc.header());
    print::RecordSetData lines(doc.lines());
    job.data.addDataSet(config().document.headerTable, header);
    job.data.addDataSet(config().document.lineTable, lines);
    job.data.setVariables(print::documentVariables(header));
    // job.table points at the local lines data, which lives only until printAction returns;
    // printSale runs before that.
    job.table = &lines;
    job.parent = this;

    const db::RecordSet& h = doc.header();
    sales::TicketDocument ticket;
    ticket.id = doc.number();
    ticket.operatorCode = app().login().OperatorCode;
    ticket.khbm = h.text(0, u"KHBM");
    ticket.khmc = h.text(0, u"KHMC");
    ticket.zje = h.decimal(0, u"ZJE");
    ticket.ss = h.decimal(0, u"SS");
    ticket.qk = h.decimal(0, u"QK");
    ticket.jf = h.decimal(0, u"JF");
    ticket.now = ui().now();
    const db::RecordSet& l = doc.lines();
    for (int r = 0; r < l.rowCount(); ++r) {
        // Lines without a goods code are left off the ticket.
        if (l.text(r, u"SPBM").isEmpty())
            continue;
        ticket.lines.append({l.text(r, u"SPBM"), l.text(r, u"SPMC"), l.decimal(r, u"SL"), l.decimal(r, u"DJ"),
                             l.decimal(r, u"JE"), l.text(r, u"BZ")});
    }
    // The current line is clamped to the ticket: -1 becomes 0, 5 with three lines becomes 2, and
    // no lines gives 0.
    ticket.currentLine = std::max(0, std::min(currentLine(), int(ticket.lines.size()) - 1));
    // Text ticket bytes are written raw to LPT1.
    print::printSale(app().db(), print::SalesPrintSettings::current(), doc.isApproved(), job, ticket,
                     [](const QByteArray& bytes) { devices::writeParallelPort(QStringLiteral("LPT1"), bytes); });
}

void Txsd::SpeedButton6Click()
{
    printAction();
}

void Txsd::BitBtn3Click()
{
    if (printSettingsOpener())
        printSettingsOpener()(this);
}

}  // namespace lanxu::documents
