/*
 * Describes six master-data code tables as CodeTableSpec values: the table, the query that fills
 * the list, the columns with their captions and widths, the posting mode, the navigator buttons
 * and the window placement. Each function builds a new spec on every call. The two Batch tables,
 * income-expense items and suppliers, also get the full navigator, an export button and a filter
 * on BM and MC. Warehouses, packages and categories share the InsertDelete navigator and a fixed
 * 540x345 placement.
 */
#include "masterdata/code_table_specs.h"

#include "session/rights.h"

namespace lanxu::masterdata {

namespace {

// Both birthday captions start with this shared text; the column's own caption follows the "|".
const QString Birthday = QStringLiteral("生日（只能输入任意一个）|");

UnsavedRules everyChange()
{
    // Sets all three fields of UnsavedRules to true; the employee, income-expense and supplier
    // specs use it.
    return {true, true, true};
}

}  // namespace

CodeTableSpec employeeTableSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_YG");
    s.caption = QStringLiteral("员工资料");
    s.table = QStringLiteral("BM_YG");
    // The parameter AdministratorCode is bound to the placeholder, so this list never includes the
    // administrator's row.
    s.sql = QStringLiteral("select * from bm_yg where bm<>? order by bm asc");
    s.params = {AdministratorCode};
    s.posting = Posting::Immediate;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 70},
        {QStringLiteral("MC"), QStringLiteral("姓名"), 90},
        {QStringLiteral("DLMC"), QStringLiteral("登录名称"), 90},
        {QStringLiteral("MRCK"), QStringLiteral("默认仓库编码"), 100},
        {QStringLiteral("MM"), QStringLiteral("密码"), 80, false},
        {QStringLiteral("ZW"), QStringLiteral("部门"), 90},
        {QStringLiteral("DH"), QStringLiteral("电话"), 110},
        {QStringLiteral("DZ"), QStringLiteral("地址"), 180},
        {QStringLiteral("SR"), Birthday + QStringLiteral("公历生日"), 100},
        {QStringLiteral("SRBZ"), Birthday + QStringLiteral("农历生日"), 100},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 180},
    };
    s.navigator = NavigatorButtons::InsertDelete;
    s.unsaved = everyChange();
    s.placement = Placement::pictureAreaLess(6, 4);
    return s;
}

CodeTableSpec warehouseTableSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBMCK");
    s.caption = QStringLiteral("仓库资料");
    s.table = QStringLiteral("BM_CK");
    s.sql = QStringLiteral("select * from bm_ck order by bm asc");
    s.posting = Posting::Immediate;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("仓库编码"), 70},
        {QStringLiteral("MC"), QStringLiteral("仓库名称"), 100},
        {QStringLiteral("DM"), QStringLiteral("分店店名"), 100},
        {QStringLiteral("DZ"), QStringLiteral("地址"), 130},
        {QStringLiteral("DH"), QStringLiteral("电话"), 90},
    };
    s.navigator = NavigatorButtons::InsertDelete;
    s.placement = Placement::fixed(540, 345);
    return s;
}

CodeTableSpec incomeExpenseItemSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBMXM");
    s.caption = QStringLiteral("收支项目资料");
    s.table = QStringLiteral("BM_XM");
    s.sql = QStringLiteral("select * from bm_xm order by bm asc");
    s.posting = Posting::Batch;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 90},
        {QStringLiteral("MC"), QStringLiteral("名称"), 220},
        {QStringLiteral("SZ"), QStringLiteral("支出"), 50, true, true},
    };
    s.navigator = NavigatorButtons::Full;
    s.exportButton = true;
    s.filterColumns = {QStringLiteral("BM"), QStringLiteral("MC")};
    s.unsaved = everyChange();
    s.placement = Placement::pictureAreaLess(6, 4);
    // A new item is an expense item.
    s.newRowDefaults = [](db::RecordSet& list, int row) { list.setValue(row, u"SZ", true); };
    return s;
}

CodeTableSpec packageTableSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_TXLB");
    s.caption = QStringLiteral("套系名称");
    s.table = QStringLiteral("BM_TXLB");
    // Unlike the other specs, this query has no ORDER BY, so rows appear in whatever order the
    // database returns them.
    s.sql = QStringLiteral("select * from bm_txlb");
    s.posting = Posting::Immediate;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 100},
        {QStringLiteral("MC"), QStringLiteral("名称"), 260},
    };
    s.navigator = NavigatorButtons::InsertDelete;
    s.placement = Placement::fixed(540, 345);
    return s;
}

CodeTableSpec categoryTableSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_SPLB");
    s.caption = QStringLiteral("商品类别");
    s.table = QStringLiteral("BM_SPLB");
    s.sql = QStringLiteral("select * from bm_splb order by bm asc");
    s.posting = Posting::Immediate;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 90},
        {QStringLiteral("MC"), QStringLiteral("名称"), 180},
        {QStringLiteral("JFGZ"), QStringLiteral("消费多少元积1分"), 120},
    };
    s.navigator = NavigatorButtons::InsertDelete;
    s.placement = Placement::fixed(540, 345);
    return s;
}

CodeTableSpec supplierTableSpec()
{
    CodeTableSpec s;
    s.name = QStringLiteral("TBM_GHS");
    s.caption = QStringLiteral("供货商信息");
    s.table = QStringLiteral("BM_GHS");
    s.sql = QStringLiteral("select * from bm_ghs order by bm asc");
    s.posting = Posting::Batch;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("编码"), 80},
        {QStringLiteral("MC"), QStringLiteral("名称"), 180},
        {QStringLiteral("LXR"), QStringLiteral("联系人"), 80},
        {QStringLiteral("DH"), QStringLiteral("电话"), 110},
        {QStringLiteral("DZ"), QStringLiteral("地址"), 180},
        {QStringLiteral("LJJE"), QStringLiteral("累计金额"), 90, true, false, false, 2},
        {QStringLiteral("ZHQK"), QStringLiteral("合计欠款"), 90, true, false, false, 2},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 150},
    };
    s.navigator = NavigatorButtons::Full;
    s.exportButton = true;
    s.filterColumns = {QStringLiteral("BM"), QStringLiteral("MC")};
    s.unsaved = everyChange();
    s.placement = Placement::pictureAreaLess(6, 4);
    return s;
}

}  // namespace lanxu::masterdata
