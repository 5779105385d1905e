#pragma once
// Columns of the document line grids.

#include "ui/grid/grid_column.h"

#include <vector>

namespace lanxu {

// A column of the line grid: 'decimals' -1 shows the value as stored, 'sum' puts its sum into
// the footer.
grid::GridColumn documentColumn(const char* field, const char* title, int width, bool readOnly = false,
                                int decimals = -1, bool sum = false);
// A hidden column, summed all the same when 'sum' is set.
grid::GridColumn hiddenColumn(const char* field, bool sum = false);
// The columns every line grid starts with: SPBM "商品编码", then SPMC, TXM, XH, DW, SCCJ read-only.
std::vector<grid::GridColumn> goodsColumns();

}  // namespace lanxu
