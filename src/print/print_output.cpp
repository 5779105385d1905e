#include "print/print_output.h"

#include <stdexcept>

namespace lanxu::print {

namespace {

PrintOutput*& installed()
{
    static PrintOutput* current = nullptr;
    return current;
}

PrintOutput*& fallback()
{
    static PrintOutput* current = nullptr;
    return current;
}

}  // namespace

PrintOutput& printOutput()
{
    if (installed())
        return *installed();
    if (!fallback())
        throw std::logic_error("no print output installed");
    return *fallback();
}

PrintOutput* setPrintOutput(PrintOutput* replacement)
{
    PrintOutput* old = installed();
    installed() = replacement;
    return old;
}

void setDefaultPrintOutput(PrintOutput* output)
{
    fallback() = output;
}

}  // namespace lanxu::print
