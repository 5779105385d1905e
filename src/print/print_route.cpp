/*
 * Routes a print job from a print code to finished pages and then to the printer or the preview.
 * printDocument and printReport both get a template file name, from GG_DJ unless the job already
 * holds one. renderTemplateOrBuiltIn loads that file through loadTemplate or falls back to the
 * window's built-in report or a plain table, then renders it with renderReport. deliver then sends
 * the pages on and skips blank results. A document print first runs the window's save and adds the
 * company record as dataset BM_GSXX; a report print instead falls back to PrintTable when any step
 * throws.
 */
#include "print/print_route.h"

#include "db/database.h"
#include "base/decimal.h"
#include "base/operator_ui.h"
#include "print/print_output.h"
#include "print/report_engine.h"
#include "base/program_folder.h"
#include "services/amount_capitals.h"
#include "base/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlRecord>

namespace lanxu::print {

namespace {

// BM_GSXX, the company record, as a dataset.
TableData companyRecord(db::Database& db)
{
    // Field names come from the result record and are upper-cased. A table with no rows still
    // gives a dataset with its fields and no rows.
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM BM_GSXX"));
    const QSqlRecord rec = q.record();
    QStringList fields;
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i).toUpper();
    TableData data(fields);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rec.count(); ++i)
            row << q.value(i);
        data.addRow(row);
    }
    return data;
}

// The pages of the template file, or of the window's built-in report when there is no file:
// its own, else 'table' as a plain table titled 'title'.
RenderedReport renderTemplateOrBuiltIn(const QString& name, const std::function<ReportTemplate()>& builtIn,
                                       const DataSet* table, const QString& title, bool landscape,
                                       ReportData data)
{
    // Declared outside the lambda so that the view built inside it lives to the end of this
    // function, past renderReport.
    std::optional<DisplayTextView> view;
    // The fallback runs only when loadTemplate finds no file. The window's own builtIn comes
    // first. Without one, the table becomes a plain table template, registered under
    // TableDataSetName through a display-text view. With neither, a TemplateError is thrown.
    const ReportTemplate tmpl = loadTemplate(name, [&] {
        if (builtIn)
            return builtIn();
        if (!table)
            throw TemplateError(QStringLiteral("没有可打印的内容。"));
        view.emplace(*table);
        data.addDataSet(QString::fromLatin1(TableDataSetName), *view);
        TableLayout layout;
        layout.title = title;
        layout.landscape = landscape;
        return tableTemplate(*table, layout);
    });
    return renderReport(tmpl, data);
}

// The pages to the printer or the preview; blank pages go nowhere, and the operator is told.
PrintResult deliver(const RenderedReport& pages, const QString& title, bool direct, const QString& caption,
                    QWidget* parent)
{
    // Blank pages stop here with NothingToPrintText and count as NotPrinted, so printDocument
    // shows no success message for them.
    if (pages.isBlank()) {
        ui().message(NothingToPrintText, caption, MsgIcon::Information, parent);
        return PrintResult::NotPrinted;
    }
    // A direct print counts as Printed without asking the operator; a preview counts as Printed
    // only when it returns true.
    if (direct) {
        printOutput().print(pages, title, parent);
        return PrintResult::Printed;
    }
    return printOutput().preview(pages, title, parent) ? PrintResult::Printed : PrintResult::NotPrinted;
}

}  // namespace

QString templateNameForCode(db::Database& db, const QString& code)
{
    // DM is matched without case. A missing row or a NULL DZ gives an empty name, which
    // loadTemplate treats as "use the built-in report".
    const QVariant dz =
        db.scalar(QStringLiteral("SELECT DZ FROM GG_DJ WHERE UPPER(DM) = UPPER(?)"), {code});
    return dz.isNull() ? QString() : dz.toString().trimmed();
}

QString templatePath(const QString& name)
{
    // Surrounding blanks are dropped first, so " a.frf " becomes PrintFormat/a.frf.
    const QString n = name.trimmed();
    // Any slash, backslash, colon, "." or ".." is rejected before the join, so the result stays
    // directly inside PrintFormat; "..\x.frf" throws.
    if (n.contains(u'/') || n.contains(u'\\') || n.contains(u':') || n == u"." || n == u"..")
        throw TemplateError(QStringLiteral("打印格式文件名“%1”无效：只能是 PrintFormat 文件夹中的文件名。").arg(name));
    return QDir(programPath(QStringLiteral("PrintFormat"))).filePath(n);
}

ReportTemplate loadTemplate(const QString& name, const std::function<ReportTemplate()>& builtIn)
{
    // Only TemplateMissing falls back. A damaged file, or a bad name rejected by templatePath,
    // propagates as TemplateError.
    if (!name.trimmed().isEmpty()) {
        try {
            return ReportTemplate::load(templatePath(name));
        } catch (const TemplateMissing&) {
            // no such file: the built-in report
        }
    }
    return builtIn();
}

ReportData::VariableFn documentVariables(const DataSet& header, ReportData::VariableFn more)
{
    // 'header' is captured by reference, so the caller keeps it alive as long as the function is
    // used; 'more' is copied in. DXJE reads ZJE of row 0 at each call; with no row or no ZJE
    // field, an empty QVariant is passed on.
    return [&header, more](const QString& name) -> QVariant {
        if (name.compare(QStringLiteral("DXJE"), Qt::CaseInsensitive) == 0) {
            const int f = header.fieldIndex(u"ZJE");
            const QVariant total = header.rowCount() > 0 && f >= 0 ? header.value(0, f) : QVariant();
            return AmountToCapitals(Decimal::fromVariant(total));
        }
        return more ? more(name) : QVariant();
    };
}

PrintResult printDocument(db::Database& db, DocumentPrint& job)
{
    // A job without save counts as saved. An exception in save, or a false return, ends the print
    // with Failed before anything is rendered.
    bool saved = false;
    if (!guarded(job.parent, [&] { saved = !job.save || job.save(); }) || !saved)
        return PrintResult::Failed;
    // This caption is for the success message only; the nothing-to-print box below gets its own
    // fallback title.
    const QString caption =
        job.successCaption.isEmpty() ? QCoreApplication::applicationName() : job.successCaption;
    PrintResult result = PrintResult::NotPrinted;
    const bool ran = guarded(job.parent, [&] {
        // A fixed templateName skips the GG_DJ lookup entirely.
        const QString name = job.templateName ? *job.templateName : templateNameForCode(db, job.code);
        const TableData company = companyRecord(db);
        ReportData data = job.data;
        data.addDataSet(QStringLiteral("BM_GSXX"), company);
        const RenderedReport pages =
            renderTemplateOrBuiltIn(name, job.builtIn, job.table, job.title, job.landscape, data);
        // The print goes straight to the printer only when the job follows the setting and the
        // [xsd] yl flag is set; otherwise it opens the preview.
        result = deliver(pages, job.title, job.followDirectPrintSetting && settings::flag(settings::xsd::yl),
                         job.successCaption.isEmpty() ? QStringLiteral("提示") : job.successCaption, job.parent);
    });
    // Any exception inside the lambda, whether from the lookup, rendering or printing, makes
    // guarded return false, and the job reports Failed.
    if (!ran)
        return PrintResult::Failed;
    if (result == PrintResult::Printed && !job.successText.isEmpty())
        ui().message(job.successText, caption, MsgIcon::None, job.parent);
    return result;
}

void printReport(db::Database& db, ReportPrint& job)
{
    PrintResult result = PrintResult::NotPrinted;
    try {
        // The looked-up name is stored back into the job, so later prints with the same
        // ReportPrint skip GG_DJ.
        if (!job.templateName)
            job.templateName = templateNameForCode(db, job.code);
        ReportData data = job.data;
        // The grid's rows are also registered under tableName, so templates can refer to them by
        // that name.
        if (job.table)
            data.addDataSet(job.tableName, *job.table);
        const RenderedReport pages =
            renderTemplateOrBuiltIn(*job.templateName, job.builtIn, job.table, job.caption, job.landscape, data);
        result = deliver(pages, job.caption, false, QStringLiteral("提示"), job.parent);
    } catch (const std::exception&) {
        // Any exception from the lookup, rendering or preview lands here, and the plain table
        // print takes over. With no table, "throw;" inside guarded rethrows the exception that was
        // caught.
        guarded(job.parent, [&] {
            if (!job.table)
                throw;  // the error that sent us here
            PrintTable(job.caption, job.header, job.footer, *job.table, 9, job.landscape ? 1 : 0, 0, job.headerAlign,
                       job.parent);
        });
        // No success message follows the fallback, whether or not it printed.
        return;
    }
    if (result == PrintResult::Printed)
        ui().message(QStringLiteral("打印成功"), QCoreApplication::applicationName(), MsgIcon::None, job.parent);
}

}  // namespace lanxu::print
