#pragma once
// Builds the ReportWindowSpec of a report window column by column, as the tables of the windows
// read.

#include "ui/report/report_window.h"

#include "reports/document_lists.h"

#include <QColor>
#include <initializer_list>
#include <stdexcept>

namespace lanxu::reports {

// Builds a list spec column by column.
class ListSpec {
public:
    ListSpec(const char* name, const char* caption, const char* table, const char* printCode)
    {
        s.name = QString::fromUtf8(name);
        s.caption = QString::fromUtf8(caption);
        s.source.table = QString::fromUtf8(table);
        s.printCode = QString::fromUtf8(printCode);
    }
    ListSpec& text(const char* field, const char* title, int width = 80)
    {
        grid::GridColumn c;
        c.field = QString::fromUtf8(field);
        c.title = QString::fromUtf8(title);
        c.width = width;
        s.columns.push_back(std::move(c));
        return *this;
    }
    // A number column; 'sum' adds it to the footer sums.
    ListSpec& number(const char* field, const char* title, bool sum, int decimals = 2)
    {
        text(field, title, 90);
        s.columns.back().decimals = decimals;
        if (sum)
            s.source.sumColumns << QString::fromUtf8(field);
        return *this;
    }
    // A column only the export writes.
    ListSpec& hidden(const char* field, const char* title)
    {
        text(field, title);
        s.columns.back().visible = false;
        return *this;
    }
    // The lines of approved documents of 'header', joined by number: SH, RQ and QK are the
    // header's, the warehouse its CKBM, the order header date, number, goods, line.
    ListSpec& approvedLinesOf(const char* header)
    {
        s.source.alias = QStringLiteral("x");
        s.source.join = QStringLiteral("JOIN %1 z ON z.ID = x.ID").arg(QString::fromUtf8(header));
        s.source.dateColumn = QStringLiteral("z.RQ");
        s.source.fixedConditions = {QStringLiteral("z.SH = 'T'")};
        s.source.orderBy = {QStringLiteral("z.RQ"), QStringLiteral("ID"), QStringLiteral("SPBM"), QStringLiteral("DJXH")};
        s.headerPrefix = QStringLiteral("z.");
        s.warehouseColumn = QStringLiteral("z.CKBM");
        s.debtRule = DebtRule::NonZero;
        return *this;
    }
    ListSpec& select(std::initializer_list<const char*> extra)
    {
        for (const char* e : extra)
            s.source.extraColumns << QString::fromUtf8(e);
        return *this;
    }
    ListSpec& redBold()
    {
        s.columns.back().textColor = Qt::red;
        s.columns.back().bold = true;
        return *this;
    }
    ListSpec& approval(const char* title = "审核")
    {
        text("SH", title, 60);
        s.columns.back().displayText = [](const QVariant& v) { return approvalText(v); };
        return *this;
    }
    ListSpec& filter(std::initializer_list<const char*> columns)
    {
        for (const char* c : columns)
            s.source.filterColumns << QString::fromUtf8(c);
        return *this;
    }
    ListSpec& exportOrder(std::initializer_list<const char*> fields)
    {
        for (const char* f : fields)
            s.exportOrder << QString::fromUtf8(f);
        return *this;
    }
    // Export: the grid's order with these fields moved to the end.
    ListSpec& exportLast(std::initializer_list<const char*> fields)
    {
        QStringList last;
        for (const char* f : fields)
            last << QString::fromUtf8(f);
        for (const grid::GridColumn& c : s.columns)
            if (!last.contains(c.field))
                s.exportOrder << c.field;
        s.exportOrder += last;
        return *this;
    }
    ListSpec& opens(const char* item, const char* box = "Edit_id")
    {
        s.openItem = QString::fromUtf8(item);
        s.numberBox = QString::fromUtf8(box);
        return *this;
    }
    ListSpec& warehouse(WarehouseBox box)
    {
        s.warehouseBox = box;
        return *this;
    }
    ListSpec& states(ApprovalRule rule, bool debt)
    {
        s.approval = rule;
        s.debtBox = debt;
        return *this;
    }
    // Joined with the member's row: the warehouse is the member's.
    ListSpec& byMemberWarehouse(const char* alias)
    {
        s.source.alias = QString::fromUtf8(alias);
        s.source.join = QStringLiteral("JOIN BM_KH k ON k.BM = %1.KHBM").arg(s.source.alias);
        s.warehouseColumn = QStringLiteral("k.CKBM");
        s.warehouseBox = WarehouseBox::MemberOnly;
        return *this;
    }
    ReportWindowSpec s;
};

// A window of a table of report windows: its name and menu item, and its spec.
struct ReportEntry {
    DocumentList list;
    ReportWindowSpec (*spec)();
};

// The names and items of a table of report windows.
inline std::vector<DocumentList> listsOf(const std::vector<ReportEntry>& entries)
{
    std::vector<DocumentList> out;
    for (const ReportEntry& e : entries)
        out.push_back(e.list);
    return out;
}

// The ReportWindowSpec of the window 'name' of a table; throws std::invalid_argument when it has none.
inline ReportWindowSpec specOf(const std::vector<ReportEntry>& entries, const QString& name)
{
    for (const ReportEntry& e : entries)
        if (e.list.name == name)
            return e.spec();
    throw std::invalid_argument("unknown report window");
}

}  // namespace lanxu::reports
