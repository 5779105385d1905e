/*
 * Keeps the print output in one function-local static Replaceable, created on first use; the three
 * functions forward to its get, install and setDefault.
 */
#include "print/print_output.h"

#include "base/replaceable.h"

namespace lanxu::print {

namespace {

Replaceable<PrintOutput>& current()
{
    static Replaceable<PrintOutput> output("no print output installed");
    return output;
}

}  // namespace

PrintOutput& printOutput()
{
    return current().get();
}

PrintOutput* setPrintOutput(PrintOutput* replacement)
{
    return current().install(replacement);
}

void setDefaultPrintOutput(PrintOutput* output)
{
    current().setDefault(output);
}

}  // namespace lanxu::print
