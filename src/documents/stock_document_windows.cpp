/*
 * Builds the stocktaking and transfer windows on the generic goods document window and gives both
 * the same goods look-up over the header warehouse CKBM. Each window is built from a config that
 * sets its document spec, captions and columns. Typed text goes through FillSP, which runs
 * stockSearchSql and FindGoodsRow; a picker choice goes through ShowSP, which runs
 * ChooseStockGoods. Both end in fill(), which applies the per-document LineFill
 * (fillStocktakingLine or fillTransferLine) given to the constructor. Tpdd adds the line
 * generation button, and TDBD adds the destination warehouse box. Each of these re-syncs its
 * widgets from the document on documentChanged.
 */
#include "documents/stock_document_windows.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "documents/stock_document_rules.h"
#include "services/goods_chooser.h"
#include "session/app_context.h"
#include "ui/documents/document_columns.h"
#include "ui/documents/goods_match_dialog.h"
#include "ui/grid/data_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace lanxu::documents {

namespace {

using grid::GridColumn;

// Text colour given by red() to the stocktaking columns the counter fills in: counted quantity,
// unit price and gain amount.
const QColor Entered(Qt::red);

// Takes the column by value and returns the changed copy, so it can wrap documentColumn() inside
// an initializer list.
GridColumn red(GridColumn c)
{
    c.textColor = Entered;
    return c;
}

// Field keys and captions handed to FindGoodsRow together with the stock search SQL, for both
// windows.
const std::vector<MatchColumn> MatchColumns = {
    {"BM", "商品编码"}, {"MC", "商品名称"}, {"TXM", "条形码"},    {"XH", "型号"},      {"DW", "单位"},
    {"SCCJ", "其它属性"}, {"SCPH", "生产批号"}, {"KCSL", "数量"}, {"CBJJ", "成本均价"}, {"YXQZ", "有效期至"}};

// Stocktaking columns follow the shared goods columns: book quantity SL, counted XSL, gain YKSL
// and gain amount YKJE, with the document total kept in zje.
GoodsDocumentWindowConfig stocktakingConfig()
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("Tpdd");
    c.caption = QStringLiteral("盘点单");
    c.printCode = QStringLiteral("pdd");
    c.document = stocktakingSpec();
    c.warehouseLabel = QStringLiteral("仓    库：");
    c.totalName = QStringLiteral("zje");
    c.entryLabel = QStringLiteral("快捷选择：");
    c.entryHint = QStringLiteral("可直接输入编码、条码、简拼进行方便选择！");
    c.chooseText = QStringLiteral("选 择");
    // The transfer config leaves these three switches at their defaults; only the stocktaking
    // turns them off.
    c.quantityEntry = false;
    c.numberStepping = false;
    c.reportVariables = false;
    c.columns = goodsColumns();
    c.columns.insert(c.columns.end(), {hiddenColumn("ID"),
                                       hiddenColumn("JX"),
                                       documentColumn("SCPH", "生产批号", 80, false),
                                       documentColumn("YXQZ", "有效期至", 90, true),
                                       documentColumn("SL", "账面数量", 70, true, -1, true),
                                       red(documentColumn("XSL", "实际数量", 70, false)),
                                       documentColumn("YKSL", "盈亏数量", 70, true),
                                       red(documentColumn("XJE", "单价", 70, false, 2)),
                                       red(documentColumn("YKJE", "盈亏金额", 80, false, 2)),
                                       documentColumn("JE", "库存金额", 80, false, 2, true),
                                       documentColumn("BZ", "备注", 100, false),
                                       hiddenColumn("DJXH")});
    return c;
}

// The config's warehouse box DCCKedit is the source warehouse; TDBD adds the destination box
// itself. YXQZ is hidden here but is still filled by fillTransferLine for batch rows.
GoodsDocumentWindowConfig transferConfig()
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("TDBD");
    c.caption = QStringLiteral("调拨单");
    c.printCode = QStringLiteral("DBD");
    c.document = transferSpec();
    c.warehouseBox = QStringLiteral("DCCKedit");
    c.warehouseLabel = QStringLiteral("调出仓库：");
    c.entryLabel = QStringLiteral("选择商品：");
    c.columns = goodsColumns();
    c.columns.insert(c.columns.end(), {hiddenColumn("ID"),
                                       documentColumn("SCPH", "生产批号", 80, false),
                                       hiddenColumn("YXQZ"),
                                       documentColumn("SL", "数量", 60, false, -1, true),
                                       documentColumn("DJ", "单价", 70, false, 3),
                                       documentColumn("JE", "金额", 80, false, 2, true),
                                       documentColumn("BZ", "备注", 100, false),
                                       hiddenColumn("DJXH")});
    return c;
}

// Upper-cases every field name so the fill functions can read keys such as "BM" or "KCSL" whatever
// case the picker returns. If two names differ only in case, the later one in fields() overwrites
// the earlier.
QVariantMap rowMap(const PickedRow& row)
{
    QVariantMap m;
    for (const QString& f : row.fields())
        m.insert(f.toUpper(), row.value(f));
    return m;
}

}  // namespace

// ---- the look-up of both

StockDocumentWindow::StockDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config, LineFill fill,
                                         bool removeUnmatched)
    : GoodsDocumentWindow(owner, std::move(config)), fill_(fill), removeUnmatched_(removeUnmatched)
{
}

// A negative line means "append a new line". If appendLine also returns a negative value, nothing
// is filled. After filling, the grid moves to the filled line.
void StockDocumentWindow::fill(int line, const QVariantMap& stock)
{
    GoodsDocument& doc = document();
    if (line < 0)
        line = doc.appendLine();
    if (line < 0)
        return;
    fill_(doc, line, stock);
    grid()->setCurrentRow(line);
}

// The warehouse is checked first because the search SQL is built from the header CKBM. The NOFKC
// setting defaults to "F", which also lists goods that have no stock row.
void StockDocumentWindow::FillSP(const QString& text, bool append)
{
    if (!requireWarehouse())
        return;
    QVariantList params;
    const QString sql = stockSearchSql(document().header().text(0, u"CKBM"), text,
                                       settings::read(settings::xsd::NOFKC, QStringLiteral("F")), params);
    bool none = false;
    const auto row = FindGoodsRow(app().db(), sql, params, MatchColumns, this, &none);
    // No row back: only when FindGoodsRow reported that nothing matched text typed into an
    // existing line, and the window removes unmatched lines (Tpdd does, TDBD does not), is the
    // current line deleted. Any other empty result leaves the lines as they are.
    if (!row) {
        if (none && !append && removeUnmatched_)
            document().deleteLine(currentLine());
        return;
    }
    fill(append ? document().appendLine() : currentLine(), *row);
}

// The line-edit check comes before requireWarehouse, so a document whose lines can't be edited
// gets no warehouse prompt. The chosen row always fills the current line.
void StockDocumentWindow::ShowSP()
{
    if (!document().canEditLines() || !requireWarehouse())
        return;
    if (const auto picked = ChooseStockGoods(document().header().text(0, u"CKBM"), this))
        fill(currentLine(), rowMap(*picked));
}

// ---- Tpdd

Tpdd::Tpdd(QWidget* owner) : StockDocumentWindow(owner, stocktakingConfig(), fillStocktakingLine, true)
{
    // The generate button and the zero-stock box sit in header row 0, spanning columns 4 to 6. The
    // box's state becomes generateStocktakingLines' includeZero.
    BitBtn2 = new QPushButton(QStringLiteral("生 成"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    CheckBox3 = new QCheckBox(QStringLiteral("含库存为零商品"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto* row = new QHBoxLayout;
    row->addWidget(BitBtn2);
    row->addWidget(CheckBox3);
    row->addStretch();
    headerLayout()->addLayout(row, 0, 4, 1, 3);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn2Click(); }); });
    // The button follows canEditLines on every document change. The direct call that follows sets
    // its state for the document already loaded.
    connect(&document(), &GoodsDocument::documentChanged, this, &Tpdd::showGenerateState);
    showGenerateState();
}

void Tpdd::showGenerateState()
{
    BitBtn2->setEnabled(document().canEditLines());
}

// Needs an editable document with a warehouse. commitEdit runs first so a cell still being edited
// is in the lines before generation decides which stock rows are already listed. Only db::DbError
// is shown here, as a warning; the count of appended lines is not used.
void Tpdd::BitBtn2Click()
{
    GoodsDocument& doc = document();
    if (!doc.canEditLines() || !requireWarehouse())
        return;
    grid()->commitEdit();
    try {
        generateStocktakingLines(doc, CheckBox3->isChecked());
    } catch (const db::DbError& e) {
        ui().message(QStringLiteral("生成盘点明细失败！") + e.message(), QStringLiteral("提示："), MsgIcon::Warning,
                     this);
    }
}

// ---- TDBD

TDBD::TDBD(QWidget* owner) : StockDocumentWindow(owner, transferConfig(), fillTransferLine, false)
{
    // DRCKedit lists the warehouses for the destination; the read-only DBEdit2 shows the
    // destination name taken from the header's DRCKMC.
    DRCKedit = new QComboBox(this);
    DRCKedit->setObjectName(QStringLiteral("DRCKedit"));
    DRCKedit->setMaxVisibleItems(12);
    DBEdit2 = new QLineEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setReadOnly(true);
    headerLayout()->addWidget(new QLabel(QStringLiteral("调入仓库："), this), 0, 4);
    headerLayout()->addWidget(DRCKedit, 0, 5);
    headerLayout()->addWidget(DBEdit2, 0, 6);
    // Set while listWarehouses fills the box, so the currentIndexChanged signals it fires don't
    // write into the document header.
    showingDestination_ = true;
    listWarehouses(DRCKedit);
    showingDestination_ = false;
    // A user's choice writes the destination code (item data) and name (UserRole + 1) into the
    // header, but only on an open, unapproved document.
    connect(DRCKedit, &QComboBox::currentIndexChanged, this, [this](int index) {
        GoodsDocument& doc = document();
        if (showingDestination_ || index < 0 || !doc.isOpen() || doc.isApproved())
            return;
        doc.setHeader(u"DRCKBM", DRCKedit->itemData(index));
        doc.setHeader(u"DRCKMC", DRCKedit->itemData(index, Qt::UserRole + 1));
        DBEdit2->setText(doc.header().text(0, u"DRCKMC"));
    });
    connect(&document(), &GoodsDocument::documentChanged, this, &TDBD::showDestination);
    showDestination();
    DRCKedit->installEventFilter(this);
}

// Selects the item whose data equals the header DRCKBM. findData gives -1 when nothing matches,
// which leaves the box blank. The flag keeps this sync from writing back through the index
// handler. The box can be changed only while the lines can be edited.
void TDBD::showDestination()
{
    GoodsDocument& doc = document();
    const bool open = doc.isOpen();
    showingDestination_ = true;
    DRCKedit->setCurrentIndex(open ? DRCKedit->findData(doc.header().text(0, u"DRCKBM")) : -1);
    DBEdit2->setText(open ? doc.header().text(0, u"DRCKMC") : QString());
    showingDestination_ = false;
    DRCKedit->setEnabled(doc.canEditLines());
}

}  // namespace lanxu::documents
