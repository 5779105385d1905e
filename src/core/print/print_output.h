#pragma once
// Where rendered pages go: the print preview or the default printer. The program uses the Qt
// output; tests install a recording one.

#include "core/print/pages.h"

#include <QString>

class QWidget;

namespace lanxu::print {

class PrintOutput {
public:
    virtual ~PrintOutput() = default;
    // Shows the pages in the print preview (modal), from which the operator prints.
    virtual void preview(const RenderedReport& report, const QString& title, QWidget* parent = nullptr) = 0;
    // Prints all pages at once on the default printer, one copy, collated.
    // Throws std::runtime_error when there is no printer or printing fails.
    virtual void print(const RenderedReport& report, const QString& title, QWidget* parent = nullptr) = 0;
};

// The installed output (the Qt one unless a test replaced it).
PrintOutput& printOutput();
// Installs another output; returns the previous one. nullptr restores the Qt output.
PrintOutput* setPrintOutput(PrintOutput* replacement);

}  // namespace lanxu::print
