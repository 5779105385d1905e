/*
 * Provides the Qt print output and installs all Qt interfaces. preview runs PrintPreview modally
 * and reports whether it delivered; print paints the report straight to the default printer.
 * installQtInterfaces installs the operator interface and hot keys, ties the database busy hook to
 * the wait cursor and registers one static QtPrintOutput as the default.
 */
#include "ui/qt_operator_ui.h"

#include "print/print_output.h"

#include "base/operator_ui.h"
#include "db/database.h"
#include "print/page_painter.h"
#include "ui/hot_keys.h"
#include "ui/print/print_preview.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <stdexcept>

namespace lanxu {

using namespace print;

namespace {

class QtPrintOutput final : public PrintOutput {
public:
    bool preview(const RenderedReport& report, const QString& title, QWidget* parent) override
    {
        PrintPreview dialog(report, title, parent);
        dialog.exec();
        return dialog.delivered();
    }

    void print(const RenderedReport& report, const QString& title, QWidget*) override
    {
        // With no default printer a runtime_error carrying a message is thrown and nothing is
        // printed.
        if (QPrinterInfo::defaultPrinter().isNull())
            throw std::runtime_error(QStringLiteral("没有安装默认打印机，无法打印。").toStdString());
        QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        setUpPrinter(printer, report, title);
        // Applied after setUpPrinter: one collated copy of all pages.
        printer.setCopyCount(1);
        printer.setCollateCopies(true);
        printer.setPrintRange(QPrinter::AllPages);
        paintReport(printer, report);
    }
};

}  // namespace

void installQtInterfaces()
{
    installQtOperatorUi();
    installImmediateHotKeys();
    // A statement waiting for another program's lock on the database file shows a busy cursor.
    // The cursor is the windows' thread's own: a wait on another thread's connection shows none.
    db::Database::setBusyHook([](bool waiting) {
        const QCoreApplication* app = QCoreApplication::instance();
        // Calls from any thread other than the application's, or before an application exists,
        // change nothing.
        if (!app || QThread::currentThread() != app->thread())
            return;
        // Qt stacks override cursors, so each waiting call must be matched by one that is not
        // waiting.
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    });
    static QtPrintOutput output;
    print::setDefaultPrintOutput(&output);
}

}  // namespace lanxu
