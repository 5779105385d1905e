/*
 * Installs itself as the print output for its lifetime and appends each preview or print request,
 * with its title and report, to jobs.
 */
#include "recording_print_output.h"

namespace lanxu::test {

RecordingPrintOutput::RecordingPrintOutput() : previous_(print::setPrintOutput(this)) {}

RecordingPrintOutput::~RecordingPrintOutput()
{
    print::setPrintOutput(previous_);
}

bool RecordingPrintOutput::preview(const print::RenderedReport& report, const QString& title, QWidget*)
{
    jobs.push_back({PrintedJob::Preview, title, report});
    // The scripted answer decides whether a preview counts as printed.
    return printsFromPreview;
}

void RecordingPrintOutput::print(const print::RenderedReport& report, const QString& title, QWidget*)
{
    jobs.push_back({PrintedJob::Print, title, report});
}

}  // namespace lanxu::test
