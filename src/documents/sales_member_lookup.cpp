// The sales window's member: look-up FindKH, the picker's hand-back, the account boxes and
// the re-pricing of the lines when the member changes.

#include "documents/sales_document_window.h"

#include "documents/sales_window_parts.h"
#include "services/caller_tags.h"
#include "services/sales/sales_line_rows.h"
#include "session/app_context.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QLineEdit>

namespace lanxu::documents {

using namespace sales_window;
using sales::SalesLine;

namespace {

// The account boxes show two decimals.
QString twoPlaces(const Decimal& d)
{
    return d.toString(2);
}

}  // namespace

// The member is searched with the code in the header. No match leaves the document as it is.
void Txsd::FindKH()
{
    if (!document().isOpen())
        return;
    const QString code = document().header().text(0, u"KHBM");
    const QList<sales::MemberRow> rows = searchMembers(code);
    std::optional<sales::MemberRow> member;
    if (rows.isEmpty())
        return;
    // With several matches, the member is cleared but the name is kept, and the picker opens with
    // the tag "TXSD", the warehouse and the typed code. Afterwards the code now in the header is
    // looked up again. An empty code leaves member empty, but memberFound still runs.
    if (rows.size() > 1) {
        setParty(QString(), document().header().text(0, u"KHMC"));
        showPicker(QStringLiteral("Txzkh"),
                   {QStringLiteral("TXSD"), document().header().text(0, u"CKBM"), code, this});
        const QString chosen = document().header().text(0, u"KHBM");
        if (!chosen.isEmpty()) {
            const auto again = sales::findMembers(app().db(), chosen, true, false, QString());
            if (!again.isEmpty())
                member = again.front();
        }
    } else {
        member = rows.front();
        setParty(member->code, member->name);
    }
    memberFound(member);
}

void Txsd::memberFound(const std::optional<sales::MemberRow>& member)
{
    // Refreshing the account also sets MemberDiscount before any re-pricing by the callers.
    ShowKHZH();  // the account as stored now, also for the member the sale already had
    if (member) {
        if (const auto level = sales::priceLevelOfGrade(member->grade))
            setPriceLevel(*level);
    }
    const bool walkIn = document().header().text(0, u"KHBM") == sales::WalkInMember;
    KHMC->setReadOnly(!walkIn);
    KHMC->setEnabled(walkIn && !document().isApproved());
    // For the walk-in member, the name box is editable and the price level drops to 0, overriding
    // any level taken from a grade.
    if (walkIn) {
        QPalette p = KHMC->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::HighlightedText));
        KHMC->setPalette(p);
        focusToWalkInName();
        setPriceLevel(0);
    } else {
        KHMC->setPalette(QPalette());
    }
    if (mode() == 3)
        showDeposits();  // the deposits of the member now in the document
    document().recomputeTotals();
}

void Txsd::memberHandedBack(const QString& code, const QString& name)
{
    if (!memberEditable())
        return;
    setParty(code, name);
}

void Txsd::ShowKHZH()
{
    const QString code = document().isOpen() ? document().header().text(0, u"KHBM") : QString();
    const sales::MemberAccount a = code.isEmpty() ? sales::MemberAccount{} : sales::memberAccount(app().db(), code);
    // MemberDiscount changes only when an account with a discount is found; otherwise the previous
    // discount stays. With no code, the boxes show the default account values.
    if (a.found && a.discount)
        MemberDiscount = *a.discount;
    E_zhqk->setText(twoPlaces(a.debt));
    E_zhye->setText(twoPlaces(a.balance));
}

void Txsd::repriceLines(bool capOnly)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines())
        return;
    // Lines with no goods code, or with goods that have no price at the current level, keep their
    // values.
    for (int r = 0; r < doc.lines().rowCount(); ++r) {
        const QString goods = doc.lines().text(r, u"SPBM");
        if (goods.isEmpty())
            continue;
        const std::optional<Decimal> price = sales::goodsPriceAtLevel(app().db(), goods, priceLevel());
        if (!price)
            continue;
        const SalesLine line = sales::repriced(sales::salesLineOf(doc.lines(), r), *price,
                                               MemberDiscount, capOnly, lineRules());
        doc.writeLine(r, sales::salesLineValues(line));
    }
}

void Txsd::partyCodeEntered(const QString& code)
{
    if (!memberEditable())
        return;
    // A typed code sets search mode "T", and re-pricing only lowers prices (capOnly).
    lookUpLeftMember([&] {
        document().setHeader(u"KHBM", code);
        MemberSearchMode = QStringLiteral("T");
        FindKH();
        repriceLines(true);
    });
}

void Txsd::khxzClicked()
{
    if (!memberEditable())
        return;
    // After the picker, search mode "F" is set and every line is re-priced in full.
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TXSD"), document().header().text(0, u"CKBM"), QString(), this});
    MemberSearchMode = QStringLiteral("F");
    FindKH();
    repriceLines(false);
}

void Txsd::TTJKHClick()
{
    if (!memberEditable())
        return;
    // The member look-up runs only when the add-customer picker returns true.
    if (showPicker(QStringLiteral("TTJKH"), {QStringLiteral("TXSD"), QString(), QString(), this}))
        FindKH();
}

}  // namespace lanxu::documents
