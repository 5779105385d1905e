// The sales window's lines: goods look-up with the chooser among several matches and scale labels,
// the stock picker, packages, the withdrawal list of deposits, typed values, double points,
// rounding-off and the weight of the scale.

#include "documents/sales_document_window.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "documents/sales_window_parts.h"
#include "documents/weighing_dialog.h"
#include "services/goods_chooser.h"
#include "services/sales/sales_line_rows.h"
#include "services/sales/sales_posting.h"
#include "services/sales/scale_label.h"
#include "session/app_context.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QTableWidget>

namespace lanxu::documents {

using namespace sales_window;
using sales::GoodsHit;
using sales::SalesLine;

namespace {

// A goods row of the stock picker (goods and stock columns) as a look-up row.
GoodsHit goodsOfPickedRow(const PickedRow& row)
{
    // Each text column is copied by its column name, and the two cost columns are read as
    // decimals.
    GoodsHit g;
    g.BM = row.text(u"BM");
    g.MC = row.text(u"MC");
    g.XH = row.text(u"XH");
    g.TXM = row.text(u"TXM");
    g.DW = row.text(u"DW");
    g.SCCJ = row.text(u"SCCJ");
    g.SCPH = row.text(u"SCPH");
    g.YXQZ = row.value(u"YXQZ");
    g.CBJJ = row.decimal(u"CBJJ");
    g.JJ = row.decimal(u"JJ");
    // The six price columns fill prices[0..5] in this order, with LSJ first. A column whose text
    // is blank after trimming is skipped, so that slot keeps the GoodsHit default instead of being
    // read as a number.
    const char* prices[] = {"LSJ", "SJ1", "SJ2", "SJ3", "SJ4", "SJ5"};
    for (int i = 0; i < 6; ++i)
        if (!row.text(QString::fromLatin1(prices[i])).trimmed().isEmpty())
            g.prices[i] = row.decimal(QString::fromLatin1(prices[i]));
    g.TDZ = row.value(u"TDZ").toBool();
    g.TJF = row.value(u"TJF").toBool();
    g.JFGZ = row.text(u"JFGZ");
    return g;
}

// These are the columns of the chooser shown when several goods match. The leading eight (codes,
// names, stock quantity KCSL and cost) come before the prices, the points columns and the batch
// columns.
std::vector<MatchColumn> chooserColumns()
{
    std::vector<MatchColumn> c = {{"BM", "商品编码"}, {"MC", "商品名称"}, {"XH", "型号"}, {"DW", "单位"},
                                  {"TXM", "条形码"},  {"SCCJ", "其它属性"}, {"KCSL", "数量"}, {"CBJJ", "成本均价"}};
    const std::vector<MatchColumn> rest = {{"LSJ", "零售价"},   {"SJ1", "售价一"},   {"SJ2", "售价二"},
                                           {"SJ3", "售价三"},   {"SJ4", "售价四"},   {"SJ5", "SJ5"},
                                           {"TDZ", "打折"},     {"TJF", "积分"},     {"JFGZ", "积分规则"},
                                           {"SCPH", "生产批号"}, {"YXQZ", "有效期至"}, {"JJ", "基础资料进价"}};
    // The remaining columns are appended after the first eight, so their order in the chooser is
    // the order written here.
    c.insert(c.end(), rest.begin(), rest.end());
    return c;
}

}  // namespace

// The grid is filled from the open deposits of the member code in the header. With no open
// document or no member code, the list is empty and the grid drops to zero rows.
void Txsd::showDeposits()
{
    const QString member = document().isOpen() ? document().header().text(0, u"KHBM") : QString();
    deposits_ = member.isEmpty() ? QList<sales::OpenDeposit>{} : sales::openDeposits(app().db(), member);
    DBGridEh2->setRowCount(int(deposits_.size()));
    // Grid row r shows deposits_[r], and DBGridEh2DblClick relies on that when it maps a clicked
    // row back to its deposit. Quantities are normalized before display, and every row repeats the
    // member code and name from the header.
    for (int r = 0; r < deposits_.size(); ++r) {
        const sales::OpenDeposit& d = deposits_[r];
        const QString cells[] = {d.goods,
                                 d.goodsName,
                                 d.deposited.normalized().toString(),
                                 d.withdrawn.normalized().toString(),
                                 d.remaining.normalized().toString(),
                                 d.id,
                                 d.date.date().toString(QStringLiteral("yyyy-MM-dd")),
                                 member,
                                 document().header().text(0, u"KHMC")};
        for (int c = 0; c < 9; ++c)
            DBGridEh2->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
}

// The deposit's goods become a sales line. An empty current line is reused; otherwise a new line
// is appended and made current before FillSP fills it.
void Txsd::DBGridEh2DblClick(int depositRow)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || depositRow < 0 || depositRow >= deposits_.size())
        return;
    const sales::OpenDeposit deposit = deposits_[depositRow];
    int row = currentLine();
    if (row < 0 || !doc.lines().text(row, u"SPBM").isEmpty())
        row = doc.appendLine();
    DBGridEh1->setCurrentRow(row);
    // append is false, so the deposit's goods code is searched as it stands rather than as a %…%
    // pattern.
    FillSP(deposit.goods, false);
    // If the goods were not found, the line stays empty, and no deposit number or price is
    // written.
    if (doc.lines().text(row, u"SPBM").isEmpty())
        return;
    // The deposit number goes into BZ and the price is set to 0, since the goods are taken out of
    // a deposit. TJEMLClick checks BZ for a deposit number.
    doc.setLine(row, u"BZ", deposit.id);
    doc.setLine(row, u"DJ", dec(Decimal(0)));
}

// A precomputed line is used as is. Otherwise the line is priced here at the current level, with
// the member discount and the login's cost method, before any row is chosen.
void Txsd::fillLine(int row, const GoodsHit& goods, const std::optional<SalesLine>& computed, bool withRetailPrice)
{
    GoodsDocument& doc = document();
    const SalesLine line = computed ? *computed
                                    : sales::filledLine(goods.pricing(priceLevel()), MemberDiscount,
                                                        app().login().CostMethod, lineRules());
    if (row < 0)
        row = lineFor(false);
    // When no row can be found for the line, nothing is written.
    if (row < 0)
        return;
    QVariantMap v = sales::goodsLineValues(document().kind().lineTable, goods, line);
    // An empty batch is stored as a single space. The expiry is kept only for a real batch, so a
    // line with batch "" gets " " and a null YXQZ.
    const QString batch = goods.SCPH.isEmpty() ? QStringLiteral(" ") : goods.SCPH;
    v.insert("SCPH", batch);
    v.insert("YXQZ", !goods.YXQZ.isNull() && batch != QStringLiteral(" ") ? goods.YXQZ : QVariant());
    // The retail price goes into ZQYJ only when the caller asks for it; ShowSP does, FillSP does
    // not.
    if (withRetailPrice)
        v.insert("ZQYJ", dec(goods.retailPrice()));
    doc.writeLine(row, v);
    DBGridEh1->setCurrentRow(row);
}

// The goods look-up builds a pattern from the text: "123" with append becomes "%123%", and without
// append it stays "123" for an exact match.
void Txsd::FillSP(const QString& text, bool append)
{
    if (!document().canEditLines() || !requireWarehouse())
        return;
    // The entry box passes what was typed: anywhere in code, barcode or initials, or a scale label.
    QString pattern = append ? QStringLiteral("%") + text + QStringLiteral("%") : text;
    std::optional<sales::ScaleLabel> label;
    if (append && sales::carriesScaleLabelFlag(text)) {
        // Only now is the layout read: a malformed one stops labels, not ordinary goods.
        const sales::ScaleLabelLayout layout = sales::ScaleLabelLayout::fromSettings();
        // A matching scale label replaces the pattern with the goods code read from the label.
        // That code has no % signs, so the search is exact.
        if (layout.matches(text)) {
            label = sales::readScaleLabel(text, layout);
            pattern = label->goodsCode;
        }
    }
    const QString warehouse = document().header().text(0, u"CKBM");
    // When the NOFKC setting is "T", only goods in stock in the header's warehouse are offered.
    const bool inStockOnly = settings::read(settings::xsd::NOFKC, QStringLiteral("F")) == QStringLiteral("T");
    const QList<GoodsHit> hits = sales::searchSaleGoods(app().db(), warehouse, pattern, inStockOnly);
    if (hits.isEmpty()) {
        ui().message(QStringLiteral("该商品不存在或已销售完！"), WarnHint, MsgIcon::Warning, this);
        return;
    }
    int chosen = 0;
    // With several hits, the chooser decides. A cancelled or out-of-range choice returns before
    // any line is touched.
    if (hits.size() > 1) {
        std::vector<QVariantMap> rows;
        for (const GoodsHit& g : hits)
            rows.push_back(goodsChooserRow(g));
        chosen = ChooseMatchingGoods(rows, chooserColumns(), this);
        if (chosen < 0 || chosen >= hits.size())
            return;
    }
    const GoodsHit& goods = hits[chosen];
    // The whole line is computed before a row is touched: a failure leaves no half-filled line.
    SalesLine line =
        sales::filledLine(goods.pricing(priceLevel()), MemberDiscount, app().login().CostMethod, lineRules());
    // A scale label then overrides the computed line with the values read from the label.
    if (label)
        line = sales::applyScaleLabel(line, *label, lineRules());
    fillLine(lineFor(append), goods, line, false);
}

// The stock picker is limited to the header's warehouse. The picked row fills the current line, is
// priced by fillLine, and carries the retail price.
void Txsd::ShowSP()
{
    if (!document().canEditLines() || !requireWarehouse())
        return;
    const auto row = ChooseStockGoods(document().header().text(0, u"CKBM"), this);
    if (!row)
        return;
    fillLine(currentLine(), goodsOfPickedRow(*row), std::nullopt, true);
}

// The package name goes into the header. Each package line appends a row, fills it by exact goods
// code, and then overwrites the quantity and price with the package's own values.
void Txsd::TXXZSelect(const QString& package)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || package.isEmpty())
        return;
    doc.setHeader(u"TXMC", package);
    for (const sales::PackageLine& p : sales::packageLines(app().db(), package)) {
        const int row = doc.appendLine();
        DBGridEh1->setCurrentRow(row);
        FillSP(p.goods, false);
        if (doc.lines().text(row, u"SPBM").isEmpty())
            continue;  // not found: an empty line, which the save drops
        doc.setLine(row, u"SL", dec(p.quantity));
        doc.setLine(row, u"DJ", dec(p.price));
    }
    // The payments are refreshed once, after all the package lines are in.
    showPayments();
}

bool Txsd::lineEditAllowed(int row, const QString& column, const QVariant& value)
{
    const db::RecordSet& lines = document().lines();
    // A discount typed into ZK (any letter case) is refused on a line whose TDZ flag is false.
    if (column.compare(u"ZK", Qt::CaseInsensitive) == 0 && !lines.value(row, u"TDZ").toBool()) {
        ui().message(sales::notDiscountableText(), WarnHint, MsgIcon::Warning, this);
        return false;
    }
    // Computed first, so a failure (a points divisor of 0) keeps the line as it was.
    sales::checkTypedLineValue(lines, row, column, value, lineRules());
    return true;
}

// Each click doubles both the factor and the header's JF, so the factor goes 1, then 2, then 4.
void Txsd::Button1Click()
{
    if (!document().isOpen() || document().isApproved())
        return;
    pointsFactor_ = pointsFactor_ * 2;
    document().setHeader(u"JF", dec(sales::doublePoints(document().header().decimal(0, u"JF"))));
    showPayments();
}

void Txsd::Button2Click()
{
    if (!document().isOpen() || document().isApproved())
        return;
    // Halving keeps four decimals: 2 becomes 1, and 1 becomes 0.5.
    pointsFactor_ = pointsFactor_.divided(2, 4);
    document().setHeader(u"JF", dec(sales::halvePoints(document().header().decimal(0, u"JF"))));
    showPayments();
}

void Txsd::TJEMLClick()
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || doc.lines().rowCount() == 0)
        return;
    // An edit still open in the grid is committed first, so it counts in the total below.
    DBGridEh1->commitEdit();
    const int last = doc.lines().rowCount() - 1;
    // The rounding-off goes onto the last line and is refused when that line's BZ names a deposit.
    if (sales::depositNamedBy(app().db(), doc.lines().text(last, u"BZ"))) {
        // The line the amount comes off holds a deposit's number and no amount.
        ui().message(sales::NoRoundOffOnWithdrawalText, WarnHint, MsgIcon::Warning, this);
        return;
    }
    const std::optional<QString> typed = ui().inputText(QStringLiteral("抹零"), QStringLiteral("请输入抹零金额"), false,
                                                        this, QStringLiteral("0"));
    // Cancelling the input leaves the lines unchanged.
    if (!typed)
        return;
    // The total is the sum of JE over every line. It is passed to roundOff with the typed text and
    // the last line, and the resulting line and remark replace that line.
    Decimal total;
    for (int r = 0; r < doc.lines().rowCount(); ++r)
        total += doc.lines().decimal(r, u"JE");
    const sales::RoundedOff r = sales::roundOff(sales::salesLineOf(doc.lines(), last), total, *typed, lineRules());
    QVariantMap v = sales::salesLineValues(r.line);
    v.insert("BZ", r.remark);
    doc.writeLine(last, v);
}

void Txsd::Button4Click()
{
    // The weighing dialog gets this window as both owner and target, with the tag "XSD". The
    // weight comes back through takeWeight.
    TXSDCZ::openFor(this, this, QStringLiteral("XSD"));
}

// The function returns an empty string when the weight is written, or the message to show when it
// is not.
QString Txsd::takeWeight(const QString& goodsName, const Decimal& weight)
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines())
        return QStringLiteral("当前单据已审核，重量没有写入！");
    const int row = currentLine();
    // The current line may have changed while weighing, so the weight is written only if that line
    // still holds the goods name the weighing began with.
    if (row < 0 || row >= doc.lines().rowCount() || doc.lines().text(row, u"SPMC") != goodsName)
        return QStringLiteral("当前行已不是“%1”，重量没有写入！").arg(goodsName);
    // withQuantity runs before the write, and its result is not kept; SL is set directly from the
    // weight.
    sales::withQuantity(sales::salesLineOf(doc.lines(), row), weight, lineRules());
    doc.setLine(row, u"SL", dec(weight));
    return QString();
}

}  // namespace lanxu::documents
