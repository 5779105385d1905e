#pragma once
// The descriptions of the small code tables.

#include "masterdata/code_table.h"

namespace lanxu::masterdata {

CodeTableSpec employeeTableSpec();        // TBM_YG "员工资料"
CodeTableSpec warehouseTableSpec();       // TBMCK "仓库资料"
CodeTableSpec incomeExpenseItemSpec();    // TBMXM "收支项目资料"
CodeTableSpec packageTableSpec();         // TBM_TXLB "套系名称"
CodeTableSpec categoryTableSpec();        // TBM_SPLB "商品类别"
CodeTableSpec supplierTableSpec();        // TBM_GHS "供货商信息"
// TBM_TX "套系明细": packageContentsSpec() in package_contents.h.

}  // namespace lanxu::masterdata
