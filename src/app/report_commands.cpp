/*
 * Registers the report windows: one generic list window per entry of documentLists(), one
 * line-query window per entry of lineQueries(), a set of fixed report windows built with the
 * session database, and the two label lists. Each label list kind also gets a hand-back from the
 * tree goods picker that looks the picked code up in the open window of that kind.
 */
#include "app/report_commands.h"

#include "reports/document_lists.h"
#include "reports/journal_window.h"
#include "reports/label_list_window.h"
#include "reports/line_queries.h"
#include "reports/money_windows.h"
#include "reports/movement_windows.h"
#include "reports/sales_ranking_windows.h"
#include "reports/stock_windows.h"
#include "services/caller_tags.h"
#include "session/app_context.h"
#include "ui/shell/commands.h"

namespace lanxu {

void registerReportWindows(CommandTable& table)
{
    for (const reports::DocumentList& list : reports::documentLists()) {
        // The name is copied out of the entry, so the factory holds its own copy and does not
        // depend on the entry staying alive.
        const QString name = list.name;
        table.registerWindow(list.item, [name](QWidget* owner) -> QWidget* {
            return new reports::DocumentListWindow(owner, name, app().db());
        });
    }
    table.registerWindow(QStringLiteral("N1"),
                         [](QWidget* owner) -> QWidget* { return new reports::Tbblsz(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_LR"),
                         [](QWidget* owner) -> QWidget* { return new reports::Tbblr(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_RB"),
                         [](QWidget* owner) -> QWidget* { return new reports::Tbbrb(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_KCMX"),
                         [](QWidget* owner) -> QWidget* { return new reports::TKC_KCDTB(owner, app().db()); });
    table.registerWindow(QStringLiteral("N2"),
                         [](QWidget* owner) -> QWidget* { return new reports::TBBKCBJ(owner, app().db()); });
    table.registerWindow(QStringLiteral("N3"),
                         [](QWidget* owner) -> QWidget* { return new reports::TBBKCHZ(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_XSPH"),
                         [](QWidget* owner) -> QWidget* { return new reports::Tbbxsdmxtj(owner, app().db()); });
    table.registerWindow(QStringLiteral("CD_XSDYJCX"),
                         [](QWidget* owner) -> QWidget* { return new reports::Tbbxsdhz(owner, app().db()); });
    // TYXQ takes the database first and the owner second, unlike the other report windows.
    table.registerWindow(QStringLiteral("CD_XQBJ"),
                         [](QWidget* owner) -> QWidget* { return new reports::TYXQ(app().db(), owner); });
    for (const reports::DocumentList& list : reports::lineQueries()) {
        const QString name = list.name;
        table.registerWindow(list.item, [name](QWidget* owner) -> QWidget* {
            return new reports::LineQueryWindow(owner, name, app().db());
        });
    }
    // The lambdas capture pointers to the objects the two accessors return by reference, so those
    // objects must outlive the command table and the caller tags.
    for (const reports::LabelListKind* kind : {&reports::barcodeListKind(), &reports::shelfLabelListKind()}) {
        table.registerWindow(kind->item, [kind](QWidget* owner) -> QWidget* {
            // The operator code is read from the login at each opening, so the window gets whoever
            // is logged in at that moment.
            return new reports::LabelListWindow(owner, *kind, app().db(), app().login().OperatorCode);
        });
        callerTags(QStringLiteral("TXZSP")).set(kind->callerTag, [kind](const PickedRow& row) {
            // The open window of this kind is found through kind->window; nothing happens when
            // none is open.
            if (reports::LabelListWindow* w = reports::LabelListWindow::existing(kind->window))
                w->lookupCode(row.text(u"BM"));
        });
    }
}

}  // namespace lanxu
