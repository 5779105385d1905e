#pragma once
// Records what would have gone to the print preview or the printer.

#include "print/print_output.h"

#include <vector>

namespace lanxu::test {

struct PrintedJob {
    enum Kind { Preview, Print } kind;
    QString title;
    print::RenderedReport report;
};

class RecordingPrintOutput : public print::PrintOutput {
public:
    RecordingPrintOutput();   // installs itself
    ~RecordingPrintOutput() override;  // restores the previous output

    std::vector<PrintedJob> jobs;
    // What the operator does in the preview: print (true) or close it (Esc).
    bool printsFromPreview = true;
    const PrintedJob* last() const { return jobs.empty() ? nullptr : &jobs.back(); }

    bool preview(const print::RenderedReport& report, const QString& title, QWidget* parent) override;
    void print(const print::RenderedReport& report, const QString& title, QWidget* parent) override;

private:
    print::PrintOutput* previous_ = nullptr;
};

}  // namespace lanxu::test
