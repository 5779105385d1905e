/*
 * Supplies the Qt print output and a replaceable pointer to another one. printOutput returns the
 * installed output or, when none is set, a function-local Qt one. setPrintOutput swaps the pointer
 * and returns the old one without taking ownership, so a replacement must outlive its
 * installation.
 */
#include "core/print/print_output.h"

#include "core/operator_ui.h"
#include "core/print/page_painter.h"

#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <stdexcept>

namespace lanxu::print {

namespace {

class QtPrintOutput final : public PrintOutput {
public:
    void preview(const RenderedReport& report, const QString& title, QWidget* parent) override
    {
        QPrinter printer(QPrinter::HighResolution);
        setupPrinter(printer, report.format);
        printer.setDocName(title);
        QPrintPreviewDialog dialog(&printer, parent);
        dialog.setWindowTitle(title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&report, &dialog](QPrinter* p) {
                             guarded(&dialog, [&] { paintReport(*p, report); });
                         });
        dialog.exec();
    }

    void print(const RenderedReport& report, const QString& title, QWidget*) override
    {
        // Checked before the printer is built; without a default printer nothing is painted.
        if (QPrinterInfo::defaultPrinter().isNull())
            throw std::runtime_error(QStringLiteral("没有安装默认打印机，无法打印。").toStdString());
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        setupPrinter(printer, report.format);
        printer.setDocName(title);
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        printer.setPrintRange(QPrinter::AllPages);
        paintReport(printer, report);
    }
};

PrintOutput*& installed()
{
    static PrintOutput* current = nullptr;
    return current;
}

}  // namespace

PrintOutput& printOutput()
{
    static QtPrintOutput qt;
    return installed() ? *installed() : qt;
}

PrintOutput* setPrintOutput(PrintOutput* replacement)
{
    PrintOutput* old = installed();
    installed() = replacement;
    return old;
}

}  // namespace lanxu::print
