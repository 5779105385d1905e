/*
 * Implements the goods master list over a CodeTableController. goodsTableSpec describes the BM_SP
 * columns and filter fields, and GoodsMaster attaches hooks to the controller: deleting a row or
 * changing its code is refused while goodsUsage finds the stored code in a document line or in a
 * stock row with quantity or value. The check runs once when the operator acts and again inside
 * the write. A barcode typed into TXM fills blank fields from the barcode library when one is set.
 * New rows take their code, category and points rule from the chosen category. requery,
 * clearAllGoods and zeroOpeningStock all reopen the list through chooseCategory.
 */
#include "masterdata/goods_master.h"

#include "base/operator_ui.h"
#include "masterdata/code_uses.h"
#include "masterdata/next_code.h"
#include "services/goods_categories.h"
#include "session/rights.h"
#include "ui/grid/grid_column.h"

#include <algorithm>
#include <array>

namespace lanxu::masterdata {

namespace {

// Pairs a detail table with the document name that the refusal text shows for it.
struct Usage {
    const char* table;
    const char16_t* kind;
};

// Document lines that name goods, in the order the guard asks.
constexpr std::array<Usage, 6> DocumentLines = {{
    {"RKD_MX", u"入库单"},
    {"XSD_MX", u"销售单"},
    {"PDD_MX", u"盘点单"},
    {"THD_MX", u"采购退货单"},
    {"XTD_MX", u"销售退货单"},
    {"DBD_MX", u"调拨单"},
}};

// goodsUsage returns this marker for stock, and usedGoodsText compares against it to pick the
// stock wording.
const QString StockUsage = QStringLiteral("库存");

}  // namespace

CodeTableSpec goodsTableSpec(const QString& moneyFormat)
{
    // Decimals taken from the money format apply to the stock lower limit, LSJ and SJ1 to SJ5. JJ
    // keeps a fixed 3.
    const int money = grid::decimalsOfFormat(moneyFormat);
    // The shared prefix of the two commission titles, TSL and TJE.
    const QString commission = QStringLiteral("销售提成|");
    CodeTableSpec s;
    s.name = QStringLiteral("TFormSP");
    s.caption = QStringLiteral("商品资料");
    s.table = QStringLiteral("BM_SP");
    s.sql = QStringLiteral("select * from bm_sp order by BM");
    s.posting = Posting::Immediate;
    s.columns = {
        {QStringLiteral("BM"), QStringLiteral("商品编码"), 90},
        {QStringLiteral("MC"), QStringLiteral("商品名称"), 150},
        {QStringLiteral("TXM"), QStringLiteral("条形码"), 110},
        {QStringLiteral("XH"), QStringLiteral("型号"), 70},
        {QStringLiteral("DW"), QStringLiteral("单位"), 45},
        {QStringLiteral("SCCJ"), QStringLiteral("其他属性"), 80},
        {QStringLiteral("BZ"), QStringLiteral("备注"), 90},
        {QStringLiteral("TDZ"), QStringLiteral("打折"), 40, true, true},
        {QStringLiteral("TJF"), QStringLiteral("积分"), 40, true, true},
        {QStringLiteral("KCXX"), QStringLiteral("库存下限"), 65, true, false, false, money},
        {QStringLiteral("QCKC"), QStringLiteral("期初库存"), 65},
        {QStringLiteral("JJ"), QStringLiteral("进价"), 65, true, false, false, 3},
        {QStringLiteral("LSJ"), QStringLiteral("零售价"), 65, true, false, false, money},
        {QStringLiteral("SJ1"), QStringLiteral("售价一"), 65, true, false, false, money},
        {QStringLiteral("SJ2"), QStringLiteral("售价二"), 65, true, false, false, money},
        {QStringLiteral("SJ3"), QStringLiteral("售价三"), 65, true, false, false, money},
        {QStringLiteral("SJ4"), QStringLiteral("售价四"), 65, true, false, false, money},
        {QStringLiteral("SJ5"), QStringLiteral("售价五"), 65, true, false, false, money},
        {QStringLiteral("TSL"), commission + QStringLiteral("按数量"), 70},
        // The rate of the amount (0.05), shown and typed in per cent as its title says.
        {QStringLiteral("TJE"), commission + QStringLiteral("按金额%"), 70, true, false, false, -1, {}, true},
        {QStringLiteral("JP"), QStringLiteral("简拼"), 70},
        {QStringLiteral("JFGZ"), QStringLiteral("积分规则"), 60},
        {QStringLiteral("LB"), QStringLiteral("类别"), 50},
    };
    s.navigator = NavigatorButtons::Full;
    s.exportButton = true;
    // The fields that the list's filter searches.
    s.filterColumns = {QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("TXM"), QStringLiteral("SCCJ"),
                       QStringLiteral("JP")};
    s.placement = Placement::pictureAreaLess(6, 4);
    s.checkTypedCode = true;
    return s;
}

QString goodsUsage(db::Database& db, const QString& code)
{
    // Tables are asked in DocumentLines order and the first with any matching line wins. A goods
    // used in both receipts and sales is reported as "入库单".
    for (const Usage& u : DocumentLines) {
        const QString sql = QStringLiteral("select count(*) from %1 where SPBM=?").arg(QLatin1String(u.table));
        if (db.scalar(sql, {code}).toInt() > 0)
            return QString::fromUtf16(u.kind);
    }
    // A stock row counts only when its quantity or value is nonzero. COALESCE turns NULL into 0,
    // so a row with both NULL or 0 does not block.
    const QVariant stock = db.scalar(
        QStringLiteral("select count(*) from KC_KCDTB where SPBM=? and (COALESCE(KCSL,0)<>0 or COALESCE(KCJE,0)<>0)"),
        {code});
    // Empty means the code is free to delete or recode.
    return stock.toInt() > 0 ? StockUsage : QString();
}

QString usedGoodsText(const QString& usage, const QString& action)
{
    // Stock is not a document, so it gets its own sentence.
    if (usage == StockUsage)
        return QStringLiteral("当前商品还有库存数量或金额，无法%1！").arg(action);
    return QStringLiteral("当前商品在%1使用过，无法%2！").arg(usage, action);
}

bool fillFromBarcodeLibrary(db::Database& library, db::RecordSet& list, int row)
{
    // Without a barcode the library is not queried.
    const QString barcode = list.text(row, u"TXM");
    if (barcode.isEmpty())
        return false;
    // Only the first article the library returns for the barcode is used.
    QSqlQuery q = library.exec(QStringLiteral("select MC, XH, DW, SCCJ, LSJ from bm_sp where txm=?"), {barcode});
    if (!q.next())
        return false;
    // These names map by index to the first four selected columns, so their order must match the
    // select list.
    const char16_t* texts[] = {u"MC", u"XH", u"DW", u"SCCJ"};
    for (int i = 0; i < 4; ++i) {
        // Only blank fields are filled, and only with non-empty library text. Anything the
        // operator typed stays.
        if (list.text(row, texts[i]).isEmpty() && !q.value(i).toString().isEmpty())
            list.setValue(row, texts[i], q.value(i).toString());
    }
    const QVariant price = q.value(4);
    // The price is copied only when the library has a non-blank value and the row's LSJ is NULL or
    // 0.
    if (!price.isNull() && price.toString().trimmed() != QString()
        && (list.value(row, u"LSJ").isNull() || list.decimal(row, u"LSJ") == Decimal(0)))
        list.setValue(row, u"LSJ", QVariant::fromValue(Decimal::fromVariant(price, 6)));
    // True once the barcode is found, even if every field was already filled.
    return true;
}

GoodsMaster::GoodsMaster(db::Database& db, const QString& moneyFormat, QObject* parent)
    : QObject(parent), db_(db), table_(goodsTableSpec(moneyFormat), db, this)
{
    // The hook returns true to allow the delete, and refuseUsedGoods returns true to refuse, hence
    // the negation.
    table_.beforeDelete = [this](int row) { return !refuseUsedGoods(row, QStringLiteral("删除")); };
    table_.acceptEdit = [this](int row, int column, const QVariant&) {
        // Only an edit of BM (any letter case) is checked. Other columns are accepted without a
        // query.
        if (table_.list().columnNames().value(column).compare(u"BM", Qt::CaseInsensitive) != 0)
            return true;
        return !refuseUsedGoods(row, QStringLiteral("修改编码"));
    };
    // Again inside the write: another workstation may have used the goods since.
    table_.refuseStoredWrite = [this](const codetable::StoredRowWrite& w) {
        // A write that neither deletes nor changes BM passes. An empty string means no refusal.
        if (!w.deleting() && !w.changes(u"BM"))
            return QString();
        // The stored code is checked, because documents name that code and not the newly typed
        // one.
        const QString code = w.stored(u"BM").toString();
        const QString usage = code.isEmpty() ? QString() : goodsUsage(db_, code);
        // Non-empty text refuses the write and carries the message.
        return usage.isEmpty() ? QString()
                               : usedGoodsText(usage, w.deleting() ? QStringLiteral("删除") : QStringLiteral("修改编码"));
    };
    connect(&table_.list(), &db::RecordSet::valueChanged, this, [this](int row, int column) {
        // Only a TXM change with a library set starts a look-up. The values that
        // fillFromBarcodeLibrary sets are in other columns, so they do not start another one. Its
        // result is discarded.
        if (library_ && table_.list().columnNames().value(column).compare(u"TXM", Qt::CaseInsensitive) == 0)
            guarded(dialogParent_, [&] { fillFromBarcodeLibrary(*library_, table_.list(), row); });
    });
    table_.onRowAdded = [this](int row) {
        db::RecordSet& list = table_.list();
        QString code = list.text(row, u"BM");
        // A code already in the row is kept. Otherwise, with no previous code and category "01",
        // the new code is "010001".
        if (code.isEmpty()) {
            code = table_.previousCode().isEmpty() ? category_ + QStringLiteral("0001")
                                                   : NextCode(table_.previousCode(), category_);
        }
        list.setValue(row, u"BM", code);
        list.setValue(row, u"LB", category_);
        // Both flags start set on every new row.
        list.setValue(row, u"TDZ", true);
        list.setValue(row, u"TJF", true);
        list.setValue(row, u"JFGZ", pointsRule_);
        // The defaults count as a change, so the row is marked unsaved.
        table_.setUnsaved(true);
    };
}

void GoodsMaster::setDialogParent(QWidget* w)
{
    // Keeps the controller's dialogs and this class's messages on the same parent window.
    dialogParent_ = w;
    table_.setDialogParent(w);
}

// True (and told) when the stored goods of the row is still named by documents or stock.
bool GoodsMaster::refuseUsedGoods(int row, const QString& action)
{
    // The code as stored: what documents name, whatever was typed over it.
    const QString code = storedText(table_.list(), row, u"BM");
    // With no stored code there is nothing for documents to name, so the action is allowed.
    if (code.isEmpty())
        return false;
    const QString usage = goodsUsage(db_, code);
    if (usage.isEmpty())
        return false;
    // The refusal is shown here. Callers only negate the result.
    ui().message(usedGoodsText(usage, action), QStringLiteral("提示："), MsgIcon::Warning, dialogParent_);
    return true;
}

void GoodsMaster::chooseCategory(const QString& category)
{
    // An empty category is treated as the root.
    category_ = category.isEmpty() ? AllCategories : category;
    if (category_ == AllCategories) {
        // At the root, the points rule comes from the first row the query returns, ordered by
        // category code.
        pointsRule_ = db_.scalar(QStringLiteral("select JFGZ from BM_SPLB order by BM")).toString();
        table_.open(QStringLiteral("select * from bm_sp order by BM"), {});
    } else {
        pointsRule_ = db_.scalar(QStringLiteral("select JFGZ from BM_SPLB where BM=?"), {category_}).toString();
        QVariantList params;
        // categoryCondition returns the condition text and fills params with its bound values,
        // which open then receives.
        const QString where = categoryCondition(QStringLiteral("LB"), category_, params);
        table_.open(QStringLiteral("select * from bm_sp where %1 order by BM").arg(where), params);
    }
}

bool GoodsMaster::requery()
{
    // The cursor is kept as a position in the model's shown order, because reopening rebuilds the
    // rows.
    const int shownRow = table_.model().modelRow(table_.currentRow());
    // If the pending row cannot be written, the list is not reopened.
    if (!table_.postCurrentRow())
        return false;
    chooseCategory(category_);
    const int shown = table_.model().rowCount();
    // With the cursor on shown row 7 and only 5 rows left, the clamp gives row 4. An empty list
    // leaves the cursor alone.
    if (shown > 0)
        table_.setCurrentRow(table_.model().sourceRow(std::clamp(shownRow, 0, shown - 1)));
    return true;
}

int GoodsMaster::appendRow()
{
    // At the root there is no category to give the new row.
    if (category_ == AllCategories) {
        ui().message(ChooseCategoryText, QStringLiteral("提示"), MsgIcon::Information, dialogParent_);
        return -1;
    }
    return table_.appendRow();
}

bool GoodsMaster::clearAllGoods(const QString& operatorCode)
{
    // The right is read from the database now, for this operator.
    if (!RightsService::employeeHasRight(db_, operatorCode, QStringLiteral("13"))) {
        ui().message(QStringLiteral("您没有清空商品资料的权限！"), QStringLiteral("提示"), MsgIcon::Warning,
                     dialogParent_);
        return false;
    }
    if (ui().ask(QStringLiteral("确定要清空全部商品资料吗？此操作不能恢复！"), QStringLiteral("提示"), MsgIcon::Question,
                 Buttons::YesNo, Answer::No, dialogParent_) != Answer::Yes)
        return false;
    // Deletes every row of bm_sp, whatever category is chosen.
    db_.execute(QStringLiteral("delete from bm_sp"));
    ui().message(ClearedText, QStringLiteral("提示"), MsgIcon::Information, dialogParent_);
    chooseCategory(category_);
    return true;
}

bool GoodsMaster::zeroOpeningStock()
{
    if (ui().ask(QStringLiteral("确定要将全部商品的期初库存归零吗？"), QStringLiteral("提示"), MsgIcon::Question,
                 Buttons::YesNo, Answer::No, dialogParent_) != Answer::Yes)
        return false;
    // The current row's edits are written before the bulk update. If that write fails, nothing is
    // zeroed.
    if (!table_.postCurrentRow())
        return false;
    db_.execute(QStringLiteral("update bm_sp set qckc=0"));
    ui().message(ZeroedText, QStringLiteral("提示"), MsgIcon::Information, dialogParent_);
    // Reopens the list with the cursor on the same row number. The result is ignored.
    requery();
    return true;
}

}  // namespace lanxu::masterdata
