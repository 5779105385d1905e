#pragma once
// The print routes of the document and report windows: the template of a print code from
// GG_DJ, the window's built-in report when there is no template file, preview or direct print,
// the message afterwards; and the design route that opens the print-format window.

#include "print/dataset.h"
#include "print/report_template.h"
#include "print/table_print.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace lanxu::db {
class Database;
}

namespace lanxu::print {

// The template file name (GG_DJ.DZ) of a print code, the code compared without case; empty
// when the code has no row or no file name.
QString templateNameForCode(db::Database& db, const QString& code);

// The path of a template file name inside PrintFormat/ of the program folder. Throws
// TemplateError for a name with a folder part or "..": GG_DJ and the settings hold plain
// file names only.
QString templatePath(const QString& name);

// The template file, or the built-in one when the name is empty or the file does not exist.
// A damaged file or an unsafe name throws TemplateError.
ReportTemplate loadTemplate(const QString& name, const std::function<ReportTemplate()>& builtIn);

// Variables of a document print: "DXJE", the header's total ZJE in Chinese capitals, then
// whatever 'more' answers. 'header' is read at each request, so it may change.
ReportData::VariableFn documentVariables(const DataSet& header, ReportData::VariableFn more = {});

// What became of a print: the pages went to the printer (or a PDF from the preview), the
// operator closed the preview or there was nothing to print, or an error stopped it (said in
// the default error box).
enum class PrintResult { Printed, NotPrinted, Failed };

// The text shown instead of a preview when the pages would be blank.
inline const QString NothingToPrintText = QStringLiteral("没有可打印的内容。");

struct DocumentPrint {
    QString code;              // print code in GG_DJ ("xsd")
    std::optional<QString> templateName;  // a fixed file (extra copies, cash day report): GG_DJ is not read
    QString title;             // window caption: preview title and the built-in report's title
    // Saves the document first; false (the save failed and said so) prints nothing.
    std::function<bool()> save;
    // The window's datasets and variables; the company record is added as "BM_GSXX".
    ReportData data;
    // The window's built-in report for a missing template; when empty, 'table' as a table.
    std::function<ReportTemplate()> builtIn;
    const DataSet* table = nullptr;
    bool landscape = false;    // of the built-in table
    // Settings [xsd] yl "T" prints at once; the member recharge, other income and expense and
    // the label lists always preview.
    bool followDirectPrintSetting = true;
    QString successText = QStringLiteral("打印成功");  // empty: no message; only after a print
    QString successCaption;  // empty: the program's name, as a plain message has
    QWidget* parent = nullptr;
};

// The document route: save, template of the code (missing: the built-in report), company record,
// preview or direct print, then the message once the pages were printed. Blank pages are not
// shown: NothingToPrintText says so. Errors (a damaged template, an engine error, no printer)
// reach the default error box; the document stays saved.
PrintResult printDocument(db::Database& db, DocumentPrint& job);

struct ReportPrint {
    QString code;              // print code in GG_DJ ("bb_xsd")
    // The file name read at the first print; the route fills it in, so a window that keeps its
    // ReportPrint reads GG_DJ once while it stays open.
    std::optional<QString> templateName;
    QString caption;           // window caption: preview title and fallback title
    const DataSet* table = nullptr;  // the grid's rows as shown
    QString tableName = QStringLiteral("DATA");  // the name templates use for them
    ReportData data;           // more datasets and the window's variables
    std::function<ReportTemplate()> builtIn;  // empty: the table with the caption as title
    // The fallback table print.
    QString header;
    int headerAlign = 0;
    QString footer;
    bool landscape = true;
    QWidget* parent = nullptr;
};

// The report route: template (missing: the built-in report) in the preview, then "打印成功"
// when the operator printed from it; any error on the way prints the table through PrintTable
// instead, without a message. An error of the table print itself reaches the default error box.
void printReport(db::Database& db, ReportPrint& job);

// The design route: the print-format window on the rows of one print code (modal).
void designPrintFormat(const QString& code, QWidget* parent = nullptr);

}  // namespace lanxu::print
