#pragma once
// Where rendered pages go: the print preview or the default printer. The program uses the Qt
// output; tests install a recording one.

#include "print/pages.h"

#include <QString>

class QWidget;

namespace lanxu::print {

class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // Shows the pages in the print preview (modal), from which the operator prints or saves a
    // PDF. True when the pages were printed or saved from it, false when it was closed without.
    virtual bool preview(const RenderedReport& report, const QString& title, QWidget* parent = nullptr) = 0;
    // Prints all pages at once on the default printer, one copy, collated.
    // Throws std::runtime_error when there is no printer or printing fails.
    virtual void print(const RenderedReport& report, const QString& title, QWidget* parent = nullptr) = 0;
};

// The installed output (the default one unless a test replaced it). Throws std::logic_error
// when neither exists.
PrintOutput& printOutput();
// Installs another output; returns the previous one. nullptr restores the default output.
PrintOutput* setPrintOutput(PrintOutput* replacement);
// Sets the default output (the Qt preview and printer, installed by the program at start).
void setDefaultPrintOutput(PrintOutput* output);

}  // namespace lanxu::print
