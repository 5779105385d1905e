#pragma once
// The workbook reader of the program, under the names the tests use.
#include "export/xlsx_reader.h"

namespace lanxu::test {
using xlsx::readFirstSheet;
using xlsx::XlsxCell;
using xlsx::XlsxSheet;
}  // namespace lanxu::test
