/*
 * Builds the menu command table from a static list of rows: each row becomes a Command carrying
 * its menu number, its position within the menu (separators counted) and its texts. A hash from
 * item name to vector index serves the lookups. Subsystems later attach either a window factory or
 * an action to an item through the shared table returned by commands(). The shortcut buttons,
 * hidden panel buttons and navigator link codes do not hold commands themselves; each refers to an
 * item name of this table.
 */
#include "ui/shell/commands.h"

#include <QMap>
#include <stdexcept>

namespace lanxu {

namespace {

// Raw pointers to UTF-16 literals; the constructor turns them into QStrings once.
struct Row {
    const char16_t* item;
    const char16_t* caption;
    const char16_t* windowClass;
};

// The entries of each menu in their order; the position is the index in the list.
const std::vector<std::pair<int, std::vector<Row>>>& menuRows()
{
    // Built once on first use; an empty windowClass marks entries that open no window class of
    // their own.
    static const std::vector<std::pair<int, std::vector<Row>>> rows = {
        {1,
         {
             {u"CD_CSH", u"初始化", u"TCSH"},
             {u"CD_RJSJ", u"软件升级", u""},
             {u"CD_ZTSJ", u"账套升级", u"Tup"},
             {u"N24", u"-", u""},
             {u"CD_ZTBF", u"账套备份", u""},
             {u"CD_ZTHF", u"账套恢复", u""},
             {u"CD_YSXF", u"压缩修复", u""},
             {u"CD_DRDC", u"导入导出", u"TGGDC"},
             {u"CD_QXSZ", u"权限设置", u"TGGQX"},
             {u"CD_XTSZ", u"系统设置", u"TBMSZ"},
             {u"N4", u"电子称设置", u"TBMDZC"},
             {u"N27", u"-", u""},
             {u"CD_MM", u"修改密码", u"Tggmm"},
             {u"CD_PB", u"屏幕保护", u""},
             {u"CD_AZML", u"打开安装目录", u""},
             {u"CD_DHZK", u"导航窗口", u"TFORM_Navigator"},
             {u"CD_DWCL", u"断网重连", u""},
         }},
        {2,
         {
             {u"CD_GSXX", u"公司信息", u"TBM_GSXX"},
             {u"CD_YG", u"员工资料", u"TBM_YG"},
             {u"N5", u"仓库资料", u"TBMCK"},
             {u"N16", u"-", u""},
             {u"CD_GHS", u"供货商", u"TBM_GHS"},
             {u"CD_KHJB", u"会员级别", u"TBM_KHJB"},
             {u"CD_KH", u"会员资料", u"TBM_KH"},
             {u"CD_SRTX", u"生日提醒", u"TSRTX"},
             {u"N7", u"-", u""},
             {u"CD_SPLB", u"商品类别", u"TBM_SPLB"},
             {u"CD_SP", u"商品资料", u"TFormSP"},
             {u"CD_JFSP", u"积分商品", u"TJFSP"},
             {u"CD_TX", u"套餐名称", u"TBM_TXLB"},
             {u"CD_TXMX", u"套餐明细", u"TBM_TX"},
             {u"N46", u"-", u""},
             {u"CD_SZXM", u"收支项目资料", u"TBMXM"},
             {u"CD_CZD", u"充值单", u"TCZD"},
             {u"CD_DXJF", u"兑现积分", u"TDXJFD"},
         }},
        {3,
         {
             {u"CD_RKD", u"采购入库单", u"Trkd"},
             {u"CD_THD", u"采购退货单", u"Tthd"},
             {u"N15", u"-", u""},
             {u"CD_XSD", u"销售出库单", u"Txsd"},
             {u"CD_XTD", u"销售退货单", u"Txtd"},
             {u"N60", u"-", u""},
             {u"CD_PDD", u"盘点单", u"Tpdd"},
             {u"CD_DBD", u"调拨单", u"TDBD"},
             {u"N37", u"-", u""},
             {u"CD_SKD", u"收款单", u"Tskd"},
             {u"CD_FKD", u"付款单", u"Tfkd"},
             {u"N43", u"-", u""},
             {u"CD_SRD", u"其它收入单", u"TSRD"},
             {u"CD_ZCD", u"费用支出单", u"TZCD"},
             {u"N11", u"-", u""},
             {u"CD_POS", u"前台销售POS", u""},
             {u"CD_DXQF", u"短信群发", u"TDX_QF"},
             {u"CD_TMDY", u"条码打印", u"TBB_TXM"},
             {u"N6", u"标签打印", u"TBB_TXMBQ"},
         }},
        {4,
         {
             {u"CD_KCMX", u"库存明细", u"TKC_KCDTB"},
             {u"CD_LR", u"利润查询", u"Tbblr"},
             {u"CD_RB", u"现金日报", u"Tbbrb"},
             {u"N1", u"流水账报表", u"Tbblsz"},
             {u"N30", u"-", u""},
             {u"CD_RKDCX", u"采购入库单查询", u"Tbbrkd"},
             {u"CD_THDCX", u"采购退货单查询", u"Tbbthd"},
             {u"CD_XSDCX", u"销售出库单查询", u"Tbbxsd"},
             {u"CD_XTDCX", u"销售退货单查询", u"Tbbxtd"},
             {u"CD_DBDCX", u"调拨单查询", u"Tbbdbd"},
             {u"CD_PDDCX", u"盘点单查询", u"Tbbpdd"},
             {u"CD_FKDCX", u"付款单查询", u"Tbbfkd"},
             {u"CD_SKDCX", u"收款单查询", u"Tbbskd"},
             {u"CD_SRDCX", u"其它收入单查询", u"Tbbsrd"},
             {u"CD_ZCDCX", u"费用支出单查询", u"Tbbzcd"},
             {u"N32", u"-", u""},
             {u"CD_RKDMXCX", u"采购入库明细", u"Tbbrkdmx"},
             {u"CD_THDMXCX", u"采购退货明细", u"Tbbthdmx"},
             {u"CD_XSDMXCX", u"销售出库明细", u"Tbbxsdmx"},
             {u"CD_XTDMXCX", u"销售退货明细", u"Tbbxtdmx"},
             {u"CD_DBDMXCX", u"调拨单明细", u"Tbbdbdmx"},
             {u"CD_FKDMXCX", u"付款明细", u"Tbbfkdmx"},
             {u"CD_SKDMXCX", u"收款明细", u"Tbbskdmx"},
             {u"CD_CZDCX", u"充值单查询", u"Tbbczd"},
             {u"CD_DXJFCX", u"兑现积分单查询", u"Tbbdxjfd"},
             {u"N9", u"-", u""},
             {u"N3", u"进销存汇总", u"TBBKCHZ"},
             {u"CD_XSDYJCX", u"销售出库单业绩汇总", u"Tbbxsdhz"},
             {u"CD_XSPH", u"销售排行", u"Tbbxsdmxtj"},
             {u"N2", u"库存下限报警", u"TBBKCBJ"},
             {u"CD_XQBJ", u"有效期报警", u"TYXQ"},
             {u"CD_KHLS", u"客户流失提醒", u"TXFTX"},
         }},
        {5,
         {
             {u"CD_SC", u"操作手册", u""},
             {u"CD_GY", u"关于", u"TGY"},
             {u"CD_TC", u"退出", u""},
         }},
    };
    return rows;
}

QString text(const char16_t* s)
{
    // Reads up to the terminating null, so u"" gives an empty QString.
    return QString::fromUtf16(s);
}

}  // namespace

QString Command::rightsToken() const
{
    // CD_XSD is the fourth row of menu 3 (position 3), giving "3" + "13" + ",", which is "313,".
    // CD_KHLS at position 31 of menu 4 gives "441,". The positions in this table run from 0 to 31,
    // so the middle part always has two digits.
    return QString::number(menu) + QString::number(position + 10) + QLatin1Char(',');
}

CommandTable::CommandTable()
{
    for (const auto& [menu, rows] : menuRows()) {
        // Positions restart at 0 for every menu and include separators, so they match the entry's
        // place in its menu.
        int position = 0;
        for (const Row& r : rows) {
            Command c;
            c.menu = menu;
            c.position = position++;
            c.item = text(r.item);
            c.caption = text(r.caption);
            c.windowClass = text(r.windowClass);
            // The index is taken before push_back, so it equals the slot of the new entry. A
            // repeated item name would point at the later entry.
            index_.insert(c.item, int(entries_.size()));
            entries_.push_back(std::move(c));
        }
    }
}

const std::vector<MenuHeading>& CommandTable::menus()
{
    // The heading numbers 1 to 5 are the same keys as in menuRows, so menuEntries(heading.menu)
    // lists the entries under a heading.
    static const std::vector<MenuHeading> headings = {
        {1, QStringLiteral("xt"), QStringLiteral("系统维护")},
        {2, QStringLiteral("JC"), QStringLiteral("基础资料")},
        {3, QStringLiteral("YW"), QStringLiteral("业务管理")},
        {4, QStringLiteral("BB"), QStringLiteral("业务报表")},
        {5, QStringLiteral("BZ"), QStringLiteral("帮助")},
    };
    return headings;
}

// Linear scan in table order, giving an empty vector for an unknown menu. The pointers stay valid
// because only the constructor grows entries_.
std::vector<const Command*> CommandTable::menuEntries(int menu) const
{
    std::vector<const Command*> out;
    for (const Command& c : entries_)
        if (c.menu == menu)
            out.push_back(&c);
    return out;
}

// Unlike findMutable, separators are returned too, and an unknown item gives nullptr instead of an
// exception.
const Command* CommandTable::find(const QString& item) const
{
    const auto it = index_.constFind(item);
    return it == index_.cend() ? nullptr : &entries_[*it];
}

// Registration goes through here, so an unknown name or a separator row fails with an exception
// naming the item.
Command* CommandTable::findMutable(const QString& item)
{
    const auto it = index_.constFind(item);
    if (it == index_.cend())
        throw std::invalid_argument("unknown menu item: " + item.toStdString());
    Command& c = entries_[*it];
    if (c.isSeparator())
        throw std::invalid_argument("menu item is a separator: " + item.toStdString());
    return &c;
}

void CommandTable::registerWindow(const QString& item, WindowFactory factory)
{
    Command* c = findMutable(item);
    // Clearing the other callable keeps at most one of factory and action set on an entry.
    c->factory = std::move(factory);
    c->action = nullptr;
}

void CommandTable::registerAction(const QString& item, CommandAction action)
{
    Command* c = findMutable(item);
    c->action = std::move(action);
    c->factory = nullptr;
}

void CommandTable::clearRegistrations()
{
    for (Command& c : entries_) {
        c.factory = nullptr;
        c.action = nullptr;
    }
    // The close query is forgotten too, so after this call the main window closes without asking.
    closeQuery_ = nullptr;
}

CommandTable& commands()
{
    // A function-local static, constructed on the first call and shared by every caller after
    // that.
    static CommandTable table;
    return table;
}

// Each item listed here is an item of menuRows.
const std::vector<ShortcutButton>& shortcutButtons()
{
    static const std::vector<ShortcutButton> buttons = {
        {QStringLiteral("SpeedButton2"), QStringLiteral("入库"), QStringLiteral("CD_RKD")},
        {QStringLiteral("SpeedButton3"), QStringLiteral("销售"), QStringLiteral("CD_XSD")},
        {QStringLiteral("SpeedButton4"), QStringLiteral("库存"), QStringLiteral("CD_KCMX")},
        {QStringLiteral("SpeedButton5"), QStringLiteral("商品"), QStringLiteral("CD_SP")},
        {QStringLiteral("SpeedButton6"), QStringLiteral("群发"), QStringLiteral("CD_DXQF")},
    };
    return buttons;
}

const std::vector<ShortcutButton>& hiddenPanelButtons()
{
    // Each item here is also a menuRows item.
    static const std::vector<ShortcutButton> buttons = {
        {QStringLiteral("BitBtn1"), QStringLiteral("采购入库"), QStringLiteral("CD_RKD")},
        {QStringLiteral("BitBtn2"), QStringLiteral("销售出库"), QStringLiteral("CD_XSD")},
        {QStringLiteral("BitBtn3"), QStringLiteral("销售退货"), QStringLiteral("CD_XTD")},
        {QStringLiteral("BitBtn4"), QStringLiteral("库存明细"), QStringLiteral("CD_KCMX")},
        {QStringLiteral("BitBtn5"), QStringLiteral("账套备份"), QStringLiteral("CD_ZTBF")},
        {QStringLiteral("BitBtn6"), QStringLiteral("短信群发"), QStringLiteral("CD_DXQF")},
    };
    return buttons;
}

namespace {
const QMap<int, QString>& linkTable()
{
    // Every item in this map exists in menuRows. Some items have several codes: 5001 and 5004 both
    // give CD_TMDY, and 5005 and 7006 both give CD_SP. Being a QMap, it is kept sorted by code.
    static const QMap<int, QString> links = {
        {1000, QStringLiteral("CD_KCMX")},    {1001, QStringLiteral("CD_RKD")},
        {1002, QStringLiteral("CD_THD")},     {1101, QStringLiteral("CD_RKDCX")},
        {1102, QStringLiteral("CD_RKDMXCX")}, {1103, QStringLiteral("CD_THDCX")},
        {1104, QStringLiteral("CD_THDMXCX")}, {2001, QStringLiteral("CD_XSD")},
        {2002, QStringLiteral("CD_XTD")},     {2003, QStringLiteral("CD_DXJF")},
        {2004, QStringLiteral("CD_CZD")},     {2005, QStringLiteral("CD_SRTX")},
        {2101, QStringLiteral("CD_XSDCX")},   {2102, QStringLiteral("CD_XSDMXCX")},
        {2103, QStringLiteral("CD_XTDCX")},   {2104, QStringLiteral("CD_XTDMXCX")},
        {2106, QStringLiteral("CD_XSDYJCX")}, {2107, QStringLiteral("CD_XSPH")},
        {2108, QStringLiteral("CD_KHLS")},    {2109, QStringLiteral("CD_DXJFCX")},
        {2110, QStringLiteral("CD_CZDCX")},   {3001, QStringLiteral("CD_PDD")},
        {3101, QStringLiteral("CD_XQBJ")},    {3102, QStringLiteral("CD_PDDCX")},
        {4001, QStringLiteral("CD_LR")},      {4002, QStringLiteral("CD_SKD")},
        {4003, QStringLiteral("CD_FKD")},     {4004, QStringLiteral("CD_SRD")},
        {4005, QStringLiteral("CD_ZCD")},     {4101, QStringLiteral("CD_SKDCX")},
        {4102, QStringLiteral("CD_FKDCX")},   {4103, QStringLiteral("CD_SRDCX")},
        {4104, QStringLiteral("CD_ZCDCX")},   {5001, QStringLiteral("CD_TMDY")},
        {5002, QStringLiteral("CD_DXQF")},    {5003, QStringLiteral("CD_POS")},
        {5004, QStringLiteral("CD_TMDY")},    {5005, QStringLiteral("CD_SP")},
        {5006, QStringLiteral("CD_SC")},      {6001, QStringLiteral("CD_CSH")},
        {6002, QStringLiteral("CD_ZTBF")},    {6003, QStringLiteral("CD_ZTHF")},
        {6004, QStringLiteral("CD_MM")},      {6005, QStringLiteral("CD_QXSZ")},
        {6006, QStringLiteral("CD_XTSZ")},    {6007, QStringLiteral("CD_RJSJ")},
        {6008, QStringLiteral("CD_ZTSJ")},    {7001, QStringLiteral("CD_GSXX")},
        {7002, QStringLiteral("CD_YG")},      {7003, QStringLiteral("CD_GHS")},
        {7004, QStringLiteral("CD_KH")},      {7005, QStringLiteral("CD_SPLB")},
        {7006, QStringLiteral("CD_SP")},      {7007, QStringLiteral("CD_JFSP")},
        {7008, QStringLiteral("CD_SZXM")},    {7009, QStringLiteral("CD_KHJB")},
        {9999, QStringLiteral("CD_AZML")},
    };
    return links;
}
}  // namespace

QString navigatorLinkItem(int code)
{
    // value() returns an empty QString for a missing code, so 9998 and any unknown code give an
    // empty text.
    return linkTable().value(code);
}

QList<int> navigatorLinkCodes()
{
    // Ascending by code, with one entry per code even when codes share an item.
    return linkTable().keys();
}

}  // namespace lanxu
