/*
 * Describes the seven line-query reports as specs built from ListSpec's chained columns and
 * options. Each spec builder is registered under its window name and menu item in one table, which
 * feeds both lineQueries and lineQuerySpec. The sales-line window also gets a category box and a
 * filter-field selector. extraConditions turns the chosen category into a condition on the goods'
 * LB, which salesLines joins in, and beforeFilter narrows the text filter to the columns that
 * salesLineFilterColumns picks for the chosen field.
 */
#include "reports/line_queries.h"

#include "reports/document_lists.h"
#include "reports/list_spec.h"
#include "base/operator_ui.h"
#include "session/app_context.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSqlQuery>

namespace lanxu::reports {

namespace {

// Decimals of the money format for prices and margins.
int moneyDecimals()
{
    // The login's money format is read each time a builder runs; when no decimals are found (a
    // negative result), 2 is used.
    const int d = grid::decimalsOfFormat(app().login().MoneyFormat);
    return d >= 0 ? d : 2;
}

// Receipt and return lines: the same columns, header and print code differ.
ReportWindowSpec purchaseLines(bool receipt)
{
    // One builder serves both reports; name, caption, line table and print code are each chosen by
    // 'receipt'.
    ListSpec spec(receipt ? "Tbbrkdmx" : "Tbbthdmx", receipt ? "采购入库明细" : "采购退货明细",
                  receipt ? "RKD_MX" : "THD_MX", receipt ? "bb_rkdmx" : "bb_thdmx");
    // The header columns z.RQ and z.GHSBM are selected besides the line's own columns.
    spec.approvedLinesOf(receipt ? "RKD_ZB" : "THD_ZB").select({"z.RQ", "z.GHSBM"})
        .text("ID", "单号", 130).text("SPBM", "商品编码").text("SPMC", "商品名称", 120).text("TXM", "条形码", 110)
        .text("XH", "型号").text("DW", "单位", 50).text("SCCJ", "其他属性").text("YXQZ", "有效期至")
        .number("SL", "数量", true, -1).number("DJ", "单价", false, -1).number("JE", "金额", true)
        .text("BZ", "备注", 120)
        .filter({"ID", "TXM", "SPMC", "SPBM"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::None, true)
        .opens(receipt ? "CD_RKD" : "CD_THD");
    // Only the receipt report has the hidden JX and SCPH columns and a fixed export order.
    if (receipt) {
        spec.hidden("JX", "剂型").hidden("SCPH", "生产批号");
        spec.exportOrder({"ID", "SPBM", "SPMC", "TXM", "XH", "DW", "JX", "SCCJ", "SCPH", "YXQZ", "SL", "DJ", "JE", "BZ"});
    }
    return spec.s;
}

ReportWindowSpec salesLines()
{
    const int money = moneyDecimals();
    ListSpec spec("Tbbxsdmx", "销售出库明细", "XSD_MX", "bb_xsdmx");
    spec.approvedLinesOf("XSD_ZB").select({"s.LB", "z.RQ", "z.KHMC"})
        .text("ID", "单号", 130).text("RQ", "开单日期").text("KHMC", "客户姓名").text("SPBM", "商品编码")
        .text("SPMC", "商品名称", 120).text("TXM", "条形码", 110).text("XH", "型号").text("DW", "单位", 50)
        .text("SCCJ", "其他属性").text("YXQZ", "有效期至").number("ZQDJ", "原价", false, money)
        .number("SL", "数量", true, -1).number("ZK", "折扣", false, -1).number("DJ", "单价", false, money)
        .number("JE", "金额", true).number("JJ", "进价", true, money).number("JJZE", "进价总额", true, money)
        .number("ML", "毛利", true, money).text("BZ", "备注", 120).hidden("JX", "剂型").hidden("SCPH", "生产批号")
        .exportOrder({"ID", "RQ", "KHMC", "SPBM", "SPMC", "TXM", "XH", "DW", "JX", "SCCJ", "SCPH", "YXQZ", "ZQDJ",
                      "SL", "ZK", "DJ", "JE", "JJ", "ML", "BZ", "JJZE"})
        .warehouse(WarehouseBox::WithAll).states(ApprovalRule::None, true).opens("CD_XSD");
    ReportWindowSpec s = spec.s;
    // Lines of goods deleted since stay listed; they have no category.
    s.source.join += QStringLiteral(" LEFT JOIN BM_SP s ON s.BM = x.SPBM");
    // "全部" is not in the selector table, so the initial filter covers all seven columns.
    s.source.filterColumns = salesLineFilterColumns(QStringLiteral("全部"));
    // The purchase total of a line, exact: JJ x SL, an empty value counting as 0.
    for (grid::GridColumn& c : s.columns) {
        if (c.field == QLatin1String("JJZE"))
            c.compute = [](const db::RecordSet& rs, int row) {
                return QVariant::fromValue(rs.decimal(row, u"JJ") * rs.decimal(row, u"SL"));
            };
    }
    // JJZE gets its sum expression here, the same product as the computed column, so the two
    // agree.
    s.source.sumExpressions.insert(QStringLiteral("JJZE"), QStringLiteral("COALESCE(x.JJ,0) * COALESCE(x.SL,0)"));
    // Column rights come from the menu rights, as for the sales-return report.
    s.columnRights = RightsSource::MenuRights;
    return s;
}

ReportWindowSpec salesReturnLines()
{
    const int money = moneyDecimals();
    ListSpec spec("Tbbxtdmx", "销售退货明细", "XTD_MX", "bb_xtdmx");
    spec.approvedLinesOf("XTD_ZB").select({"z.RQ", "z.KHMC"})
        .text("ID", "单号", 130).text("SPBM", "商品编码").text("SPMC", "商品名称", 120).text("TXM", "条形码", 110)
        .text("XH", "型号").text("DW", "单位", 50).text("SCCJ", "其他属性").text("YXQZ", "有效期至")
        .number("ZQDJ", "原价", false, money).number("SL", "数量", true, -1).number("ZK", "折扣", false, -1)
        .number("DJ", "单价", false, money).number("JE", "金额", true).number("JJ", "进价", true, money)
        .number("ML", "毛利", true, money).text("BZ", "备注", 120).hidden("JX", "剂型").hidden("SCPH", "生产批号")
        .exportOrder({"ID", "SPBM", "SPMC", "TXM", "XH", "DW", "JX", "SCCJ", "SCPH", "YXQZ", "ZQDJ", "SL", "ZK",
                      "DJ", "JE", "JJ", "ML", "BZ"})
        .filter({"ID", "TXM", "SPMC", "SPBM"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::None, true)
        .opens("CD_XTD");
    ReportWindowSpec s = spec.s;
    s.columnRights = RightsSource::MenuRights;
    return s;
}

// Payment and receipt lines: the settled documents, in the order of their own dates.
ReportWindowSpec settlementLines(bool payment)
{
    ListSpec spec(payment ? "Tbbfkdmx" : "Tbbskdmx", payment ? "付款单明细" : "收款单明细",
                  payment ? "FKD_MX" : "SKD_MX", payment ? "bb_fkdmx" : "bb_skdmx");
    // There is no header join and no warehouse box; documents are filtered by date through the
    // dateCondition below.
    spec.text("ID", "单号", 130).text("DJLX", "单据类型").text("DJ_ID", "单据单号", 130).text("RQ", "日期")
        .text("JBR", "经办人").text("ZDR", "制单人").number("ZSL", "总数量", true, -1).number("ZJE", "总金额", true)
        .number("SS", "实收", true).number("QK", "欠款", true).number("BCSK", "本次收款", true).redBold()
        .text("BZ", "备注", 120)
        .filter({"ID", "DJ_ID", "DJLX", "BZ"}).opens(payment ? "CD_FKD" : "CD_SKD");
    ReportWindowSpec s = spec.s;
    // A line is shown when its document's header is approved (SH = 'T') and dated in the half-open
    // range from <= RQ < to.
    s.source.dateCondition = QStringLiteral("ID IN (SELECT ID FROM %1 WHERE SH = 'T' AND RQ >= ? AND RQ < ?)")
                                 .arg(payment ? QStringLiteral("FKD_ZB") : QStringLiteral("SKD_ZB"));
    // Rows run by date, then document number, then the settled document's number.
    s.source.orderBy = {QStringLiteral("RQ"), QStringLiteral("ID"), QStringLiteral("DJ_ID")};
    return s;
}

ReportWindowSpec transferLines()
{
    ListSpec spec("Tbbdbdmx", "调拔单明细", "DBD_MX", "bb_dbdmx");
    spec.approvedLinesOf("DBD_ZB").select({"z.RQ", "z.CKMC", "z.DRCKMC"})
        .text("ID", "单号", 130).text("RQ", "开单日期").text("CKMC", "调出仓库").text("DRCKMC", "调入仓库")
        .text("SPBM", "商品编码").text("SPMC", "商品名称", 120).text("TXM", "条形码", 110).text("XH", "型号")
        .text("DW", "单位", 50).text("SCCJ", "其他属性").text("SCPH", "批号").number("SL", "数量", true, -1)
        .number("DJ", "单价", false, -1).number("JE", "金额", true).text("BZ", "备注", 120)
        .hidden("DJXH", "DJXH").hidden("SCPH1", "SCPH1").hidden("YXQZ", "有效期至")
        .exportOrder({"ID", "RQ", "CKMC", "DRCKMC", "DJXH", "SPBM", "SPMC", "TXM", "XH", "DW", "SCCJ", "SCPH",
                      "SCPH1", "YXQZ", "SL", "DJ", "JE", "BZ"})
        .filter({"ID", "SPMC", "SPBM"}).warehouse(WarehouseBox::WithAll).opens("CD_DBD");
    ReportWindowSpec s = spec.s;
    // The warehouse box is labelled as the transfer's source warehouse.
    s.warehouseLabel = QStringLiteral("调出仓库：");
    return s;
}

ReportWindowSpec purchaseReceiptLines()
{
    return purchaseLines(true);
}
ReportWindowSpec purchaseReturnLines()
{
    return purchaseLines(false);
}
ReportWindowSpec paymentLines()
{
    return settlementLines(true);
}
ReportWindowSpec receiptLines()
{
    return settlementLines(false);
}

const std::vector<ReportEntry>& entries()
{
    // Each entry pairs a window name and its menu item with its builder; this one table feeds both
    // lineQueries and lineQuerySpec.
    static const std::vector<ReportEntry> all = {
        {{QStringLiteral("Tbbrkdmx"), QStringLiteral("CD_RKDMXCX")}, purchaseReceiptLines},
        {{QStringLiteral("Tbbthdmx"), QStringLiteral("CD_THDMXCX")}, purchaseReturnLines},
        {{QStringLiteral("Tbbxsdmx"), QStringLiteral("CD_XSDMXCX")}, salesLines},
        {{QStringLiteral("Tbbxtdmx"), QStringLiteral("CD_XTDMXCX")}, salesReturnLines},
        {{QStringLiteral("Tbbfkdmx"), QStringLiteral("CD_FKDMXCX")}, paymentLines},
        {{QStringLiteral("Tbbskdmx"), QStringLiteral("CD_SKDMXCX")}, receiptLines},
        {{QStringLiteral("Tbbdbdmx"), QStringLiteral("CD_DBDMXCX")}, transferLines},
    };
    return all;
}

}  // namespace

const std::vector<DocumentList>& lineQueries()
{
    // The list is built once, on the first call.
    static const std::vector<DocumentList> lists = listsOf(entries());
    return lists;
}

ReportWindowSpec lineQuerySpec(const QString& name)
{
    return specOf(entries(), name);
}

QStringList salesLineFilterColumns(const QString& selector)
{
    // Each selector text maps to the columns it searches; the customer name is qualified with the
    // header alias z.
    static const QList<std::pair<QString, QStringList>> table = {
        {QStringLiteral("单号"), {QStringLiteral("ID")}},
        {QStringLiteral("客户名称"), {QStringLiteral("z.KHMC")}},
        {QStringLiteral("商品编码"), {QStringLiteral("SPBM")}},
        {QStringLiteral("条形码"), {QStringLiteral("TXM")}},
        {QStringLiteral("商品名称"), {QStringLiteral("SPMC")}},
        {QStringLiteral("其他属性"), {QStringLiteral("SCCJ")}},
        {QStringLiteral("备注"), {QStringLiteral("BZ")}},
    };
    for (const auto& [item, columns] : table)
        if (item == selector)
            return columns;
    // Any other text, "全部" included, searches all seven columns.
    return {QStringLiteral("ID"), QStringLiteral("z.KHMC"), QStringLiteral("TXM"), QStringLiteral("SCCJ"),
            QStringLiteral("SPMC"), QStringLiteral("BZ"), QStringLiteral("SPBM")};
}

LineQueryWindow::LineQueryWindow(QWidget* owner, const QString& name, db::Database& db)
    : ReportWindow(owner, lineQuerySpec(name), db)
{
    // Only the sales-line window gets the category box and field selector; for the others both
    // pointers stay null, which extraConditions and beforeFilter test.
    if (name != QLatin1String("Tbbxsdmx"))
        return;
    // Inserted before the bar's last widget, which stays at the end.
    conditionBar()->insertWidget(conditionBar()->count() - 1, new QLabel(QStringLiteral("类别："), this));
    DBLookupComboBox_ck = categoryBox(this, "DBLookupComboBox_ck", db);
    conditionBar()->insertWidget(conditionBar()->count() - 1, DBLookupComboBox_ck);

    // The label and the selector go at positions 1 and 2 of the filter bar.
    filterBar()->insertWidget(1, new QLabel(QStringLiteral("字段："), this));
    ComboBox3 = new QComboBox(this);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("全部"), QStringLiteral("单号"), QStringLiteral("客户名称"),
                         QStringLiteral("商品编码"), QStringLiteral("条形码"), QStringLiteral("商品名称"),
                         QStringLiteral("其他属性"), QStringLiteral("备注")});
    filterBar()->insertWidget(2, ComboBox3);
}

std::vector<Condition> LineQueryWindow::extraConditions() const
{
    if (!DBLookupComboBox_ck)
        return {};
    const QString category = DBLookupComboBox_ck->currentData().toString();
    // "%" adds no condition; any other category matches only lines whose goods still exist and
    // belong to it, because deleted goods give a null s.LB.
    if (category == QLatin1String("%"))
        return {};
    return {{QStringLiteral("s.LB = ?"), {category}}};
}

// Windows without the selector keep the filter columns of their spec.
void LineQueryWindow::beforeFilter()
{
    // The selector is read when the text changes; choosing another item alone filters nothing.
    if (ComboBox3)
        query().setFilterColumns(salesLineFilterColumns(ComboBox3->currentText()));
}

}  // namespace lanxu::reports
