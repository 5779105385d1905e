/*
 * Defines the twelve document-header list windows as ListSpec chains and opens a window from the
 * spec chosen by class name. entries() is the one table that both documentLists and
 * documentListSpec read. Each entry pairs a class name and its menu item with the function that
 * builds its spec, so a list added there is both offered and openable. Only the sales list gets
 * two time-of-day boxes, whose texts become extra SJ conditions through the extraConditions
 * override; the other lists return no extra conditions.
 */
#include "reports/document_lists.h"

#include "reports/list_spec.h"

#include "session/app_context.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTime>

namespace lanxu::reports {

namespace {

ReportWindowSpec purchaseReceipts()
{
    // Purchase receipts, sales and sales returns pass exportLast the same CKBM and CKMC fields;
    // purchase returns, which show no warehouse columns, do not.
    return ListSpec("Tbbrkd", "采购入库单查询", "RKD_ZB", "bb_rkd")
        .text("ID", "单号", 130).text("RQ", "日期").text("CKBM", "仓库编码").text("CKMC", "仓库名称")
        .text("GHSBM", "供货商编码").text("GHSMC", "供货商名称", 120).text("JBR", "经办人").text("ZDR", "制单人")
        .number("ZSL", "总数量", true, -1).number("ZJE", "总金额", true).number("SF", "实付", true)
        .number("QK", "欠款", true).number("HK", "还款", false).text("BZ", "备注", 120).approval()
        .exportLast({"CKBM", "CKMC"})
        .filter({"ID", "GHSMC", "BZ"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::False, true)
        .opens("CD_RKD").s;
}

ReportWindowSpec purchaseReturns()
{
    return ListSpec("Tbbthd", "采购退货单查询", "THD_ZB", "bb_thd")
        .text("ID", "单号", 130).text("RQ", "日期").text("GHSBM", "供货商编码").text("GHSMC", "供货商名称", 120)
        .text("JBR", "经办人").text("ZDR", "制单人").number("ZSL", "总数量", true, -1).number("ZJE", "总金额", true)
        .number("SS", "实收", true).number("QK", "欠款", true).number("HK", "还款", false).text("BZ", "备注", 120)
        .approval()
        .filter({"ID", "GHSMC", "BZ"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::False, true)
        .opens("CD_THD").s;
}

ReportWindowSpec sales()
{
    // Unlike every other list with a states call, this one passes ApprovalRule::NotTrue; it also
    // carries four payment amounts between 找零 and 欠款.
    ReportWindowSpec s =
        ListSpec("Tbbxsd", "销售出库单查询", "XSD_ZB", "bb_xsd")
            .text("ID", "单号", 130).text("RQ", "日期").text("CKBM", "仓库编码").text("CKMC", "仓库名称")
            .text("KHBM", "客户编码").text("KHMC", "客户名称", 100).text("JBR", "经办人").text("ZDR", "制单人")
            .number("ZSL", "总数量", true, -1).number("ZJE", "总金额", true).number("SK", "收款", true)
            .number("ZL", "找零", true).number("SS", "现金金额", true).number("SS_CZ", "充值金额", true)
            .number("SS_SK", "微信支付宝", true).number("SS_DJQ", "扫码支付", true).number("QK", "欠款", true)
            .number("HK", "还款", true).number("ZML", "总毛利", true).number("JF", "本单积分", false, -1)
            .text("BZ", "备注", 120).approval()
            .exportLast({"CKBM", "CKMC"})
            .filter({"ID", "KHMC", "JBR", "BZ"}).warehouse(WarehouseBox::WithAll)
            .states(ApprovalRule::NotTrue, true).opens("CD_XSD").s;
    return s;
}

ReportWindowSpec salesReturns()
{
    return ListSpec("Tbbxtd", "销售退货单查询", "XTD_ZB", "bb_xtd")
        .text("ID", "单号", 130).text("RQ", "日期").text("CKBM", "仓库编码").text("CKMC", "仓库名称")
        .text("KHBM", "客户编码").text("KHMC", "客户", 100).text("JBR", "经办人").text("ZDR", "制单人")
        .number("ZSL", "总数量", true, -1).number("ZJE", "总金额", false).number("SF", "实付", true)
        .number("QK", "欠款", true).number("HK", "还款", false).number("JF", "积分", false, -1)
        .text("BZ", "备注", 120).approval()
        .exportLast({"CKBM", "CKMC"})
        .filter({"ID", "KHMC", "BZ"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::False, true)
        .opens("CD_XTD").s;
}

ReportWindowSpec transfers()
{
    ReportWindowSpec s =
        ListSpec("Tbbdbd", "调拨单查询", "DBD_ZB", "bb_dbd")
            .text("ID", "单号", 130).text("RQ", "开单日期").text("CKBM", "调出仓库|编码").text("CKMC", "调出仓库|名称")
            .text("DRCKBM", "调入仓库|编码").text("DRCKMC", "调入仓库|名称").text("JBR", "经办人")
            .text("ZDR", "制单人").number("ZSL", "总数量", true, -1).number("ZJE", "总金额", true)
            .text("BZ", "备注", 120).approval()
            .filter({"ID", "DRCKMC", "BZ"}).warehouse(WarehouseBox::WithAll).opens("CD_DBD").s;
    // The only list that changes its warehouse label, after the chain; it also makes no states
    // call, unlike the other lists with a warehouse box.
    s.warehouseLabel = QStringLiteral("调出仓库：");
    return s;
}

ReportWindowSpec stocktakings()
{
    // Here, as in payments and receipts, states gets false as its second argument; the purchase
    // and sales lists pass true.
    return ListSpec("Tbbpdd", "盘点单查询", "PDD_ZB", "bb_pdd")
        .text("ID", "单号", 130).text("RQ", "日期").text("JBR", "经办人").text("ZDR", "制单人")
        .number("ZSL", "盈亏数量", true, -1).number("ZJE", "盈亏金额", true).text("BZ", "备注", 120).approval()
        .filter({"ID", "BZ"}).warehouse(WarehouseBox::WithAll).states(ApprovalRule::False, false)
        .opens("CD_PDD").s;
}

ReportWindowSpec payments()
{
    // Payments and receipts make no warehouse call; their only amount column is SS.
    return ListSpec("Tbbfkd", "付款单查询", "FKD_ZB", "bb_fkd")
        .text("ID", "单号", 130).text("RQ", "日期").text("GHSBM", "供货商编码").text("GHSMC", "供货商名称", 120)
        .text("JBR", "经办人").text("ZDR", "制单人").number("SS", "收款", true).text("BZ", "备注", 120).approval()
        .filter({"ID", "GHSMC", "BZ"}).states(ApprovalRule::False, false).opens("CD_FKD").s;
}

ReportWindowSpec receipts()
{
    return ListSpec("Tbbskd", "收款单查询", "SKD_ZB", "bb_skd")
        .text("ID", "单号", 130).text("RQ", "日期").text("KHBM", "客户编码").text("KHMC", "客户姓名", 100)
        .text("JBR", "经办人").text("ZDR", "制单人").number("SS", "实收", true).text("BZ", "备注", 120).approval()
        .filter({"ID", "KHMC", "BZ"}).states(ApprovalRule::False, false).opens("CD_SKD").s;
}

ReportWindowSpec incomeOrExpense(bool income)
{
    // One chain builds both lists: income chooses each name, and opens gets a second argument,
    // "Edit_ID", as in recharges.
    return ListSpec(income ? "Tbbsrd" : "Tbbzcd", income ? "其它收入单查询" : "费用支出单查询",
                    income ? "SRD_ZB" : "ZCD_ZB", income ? "bb_srd" : "bb_zcd")
        .text("ID", "单号", 130).text("XM", "项目", 100).text("RQ", "日期").number("JE", "金额", true).redBold()
        .text("BZ", "备注", 160)
        .filter({"ID", "XM", "BZ"}).opens(income ? "CD_SRD" : "CD_ZCD", "Edit_ID").s;
}

ReportWindowSpec recharges()
{
    return ListSpec("Tbbczd", "充值单查询", "CZD_ZB", "bb_czd")
        .text("ID", "单号", 130).text("KHBM", "客户编码").text("KH", "客户", 100).text("RQ", "日期")
        .number("JE", "金额", true).redBold().text("BZ", "备注", 120).approval("审核状态")
        .exportOrder({"ID", "RQ", "KH", "JE", "BZ", "SH", "KHBM"})
        .filter({"ID", "KH", "BZ"}).byMemberWarehouse("c").opens("CD_CZD", "Edit_ID").s;
}

ReportWindowSpec redemptions()
{
    return ListSpec("Tbbdxjfd", "积分兑现单查询", "DJF_ZB", "bb_czd")
        .text("ID", "单号", 130).text("KH", "客户", 100).text("RQ", "日期").number("BCJF", "兑现积分", true, -1)
        .redBold().text("BZ", "备注", 120).approval("审核状态")
        .exportOrder({"ID", "RQ", "KH", "BCJF", "BZ", "SH"})
        .filter({"ID", "KH", "BZ"}).byMemberWarehouse("d").opens("CD_DXJF").s;
}

ReportWindowSpec income()
{
    return incomeOrExpense(true);
}

ReportWindowSpec expenses()
{
    return incomeOrExpense(false);
}

const std::vector<ReportEntry>& entries()
{
    // Built once on first use. It stores the builder functions rather than built specs, and each
    // class name repeats the first argument of that builder's ListSpec.
    static const std::vector<ReportEntry> all = {
        {{QStringLiteral("Tbbrkd"), QStringLiteral("CD_RKDCX")}, purchaseReceipts},
        {{QStringLiteral("Tbbthd"), QStringLiteral("CD_THDCX")}, purchaseReturns},
        {{QStringLiteral("Tbbxsd"), QStringLiteral("CD_XSDCX")}, sales},
        {{QStringLiteral("Tbbxtd"), QStringLiteral("CD_XTDCX")}, salesReturns},
        {{QStringLiteral("Tbbdbd"), QStringLiteral("CD_DBDCX")}, transfers},
        {{QStringLiteral("Tbbpdd"), QStringLiteral("CD_PDDCX")}, stocktakings},
        {{QStringLiteral("Tbbfkd"), QStringLiteral("CD_FKDCX")}, payments},
        {{QStringLiteral("Tbbskd"), QStringLiteral("CD_SKDCX")}, receipts},
        {{QStringLiteral("Tbbsrd"), QStringLiteral("CD_SRDCX")}, income},
        {{QStringLiteral("Tbbzcd"), QStringLiteral("CD_ZCDCX")}, expenses},
        {{QStringLiteral("Tbbczd"), QStringLiteral("CD_CZDCX")}, recharges},
        {{QStringLiteral("Tbbdxjfd"), QStringLiteral("CD_DXJFCX")}, redemptions},
    };
    return all;
}

}  // namespace

const std::vector<DocumentList>& documentLists()
{
    // Computed once from entries(), so it follows the same order.
    static const std::vector<DocumentList> lists = listsOf(entries());
    return lists;
}

ReportWindowSpec documentListSpec(const QString& name)
{
    return specOf(entries(), name);
}

QString timeOfDay(const QString& text)
{
    const QString t = text.trimmed();
    // The first format that parses wins, and the result always has two-digit hours. Example: "
    // 8:05 " is trimmed, parsed and returned as "08:05"; "25:00" or "abc" gives an empty text.
    for (const QString& format : {QStringLiteral("H:mm"), QStringLiteral("HH:mm")}) {
        const QTime time = QTime::fromString(t, format);
        if (time.isValid())
            return time.toString(QStringLiteral("HH:mm"));
    }
    return {};
}

DocumentListWindow::DocumentListWindow(QWidget* owner, const QString& name, db::Database& db)
    : ReportWindow(owner, documentListSpec(name), db)
{
    // Only the sales list, "Tbbxsd", gets the boxes; elsewhere TSJ1 stays nullptr, which
    // extraConditions checks.
    if (name != QLatin1String("Tbbxsd"))
        return;
    // The sales list's time of day, between the dates and the status boxes.
    TSJ1 = new QLineEdit(QStringLiteral("00:00"), this);
    TSJ1->setObjectName(QStringLiteral("TSJ1"));
    TSJ2 = new QLineEdit(QStringLiteral("23:59"), this);
    TSJ2->setObjectName(QStringLiteral("TSJ2"));
    for (QLineEdit* e : {TSJ1, TSJ2})
        e->setMaximumWidth(60);
    // Inserted right after DateTimePicker2, followed by the dash label and then TSJ2.
    const int at = conditionBar()->indexOf(DateTimePicker2) + 1;
    conditionBar()->insertWidget(at, TSJ1);
    conditionBar()->insertWidget(at + 1, new QLabel(QStringLiteral("-"), this));
    conditionBar()->insertWidget(at + 2, TSJ2);
}

std::vector<Condition> DocumentListWindow::extraConditions() const
{
    std::vector<Condition> out;
    if (!TSJ1)
        return out;
    // "hh:mm" texts compare as times; the whole day, or a text that is no time, adds nothing.
    const QString from = timeOfDay(TSJ1->text());
    const QString to = timeOfDay(TSJ2->text());
    // The defaults 00:00 and 23:59 add no condition, so an untouched sales list adds no time
    // condition. Example: TSJ1 "8:00" adds "SJ >= ?" with "08:00". The two bounds are added
    // independently.
    if (!from.isEmpty() && from != QLatin1String("00:00"))
        out.push_back({QStringLiteral("SJ >= ?"), {from}});
    if (!to.isEmpty() && to != QLatin1String("23:59"))
        out.push_back({QStringLiteral("SJ <= ?"), {to}});
    return out;
}

}  // namespace lanxu::reports
