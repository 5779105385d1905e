#pragma once
// The plain table print: any dataset as a framed table, without a template. Also the built-in
// default report of a window that has no template file.

#include "print/dataset.h"
#include "print/report_template.h"

#include <QString>

class QWidget;

namespace lanxu::print {

struct TableLayout {
    QString title;
    QString header;        // page header; empty: none
    int headerAlign = 0;   // 0 or 1: centred, else right-aligned
    QString footer;        // text before the page number; empty: the page number alone
    int paper = 9;
    bool landscape = true;
};

// The name under which the table template reads its rows.
inline constexpr auto TableDataSetName = "TABLE";

// A dataset's fields as the text a grid shows, named F0, F1, ... so that any heading prints.
class DisplayTextView : public DataSet {
public:
    explicit DisplayTextView(const DataSet& source) : source_(source) {}
    int rowCount() const override { return source_.rowCount(); }
    int fieldCount() const override { return source_.fieldCount(); }
    QString fieldName(int field) const override { return QStringLiteral("F%1").arg(field); }
    QVariant value(int row, int field) const override { return source_.displayText(row, field); }
    QString fieldCaption(int field) const override { return source_.fieldCaption(field); }

private:
    const DataSet& source_;
};

// The table layout: title "黑体" bold centred on the first page, the page header, the column
// headings framed on every page, framed body cells, the page footer "第[PAGE#]页" (after the
// footer text and four blanks); columns sized to their contents and the whole table shrunk to
// the page width when wider. Reads DisplayTextView(data) under TableDataSetName.
ReportTemplate tableTemplate(const DataSet& data, const TableLayout& layout);

// PrintTable: the dataset as a table in the print preview. 'titleAlign' does not move the title
// (always centred); 'landscape' not 0 prints across.
void PrintTable(const QString& title, const QString& header, const QString& footer, const DataSet& dataSet,
                int pageSize, int landscape, int titleAlign, int headerAlign, QWidget* parent = nullptr);

}  // namespace lanxu::print
