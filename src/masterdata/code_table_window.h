#pragma once
// The code-table window (ui/code_table/code_table_window.h), under the master data's names.

#include "masterdata/code_table.h"
#include "ui/code_table/code_table_window.h"

namespace lanxu::masterdata {
using codetable::CodeTableWindow;
using codetable::gridColumnsOf;
}  // namespace lanxu::masterdata
