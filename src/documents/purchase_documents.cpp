/*
 * Opens the purchase receipt Trkd and the return to the supplier Tthd on the goods document
 * window, with PurchaseDocumentWindow holding what both share: the supplier code look-up, the
 * supplier picker and the goods search. Each window's FillSP turns typed text into a search, lets
 * the operator pick among several hits, and fills one line with fillLine. The receipt prices a
 * line from the goods' purchase price, while the return prices it from the warehouse's stock row
 * and its average cost. The hidden box TJ_SL passes a quantity from the quick new-goods dialog to
 * the next FillSP, which empties it.
 */
#include "documents/purchase_documents.h"

#include "base/operator_ui.h"
#include "base/settings.h"
#include "services/goods_chooser.h"
#include "services/goods_windows.h"
#include "services/supplier_chooser.h"
#include "session/app_context.h"
#include "session/edition.h"
#include "ui/documents/document_columns.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

namespace lanxu::documents {

namespace {

// Builds the document spec both purchase windows share, with the supplier in GHSBM/GHSMC, the
// default supplier in MR_GHS/MR_GHSMC, and the paid column given by the caller.
GoodsDocumentSpec purchaseSpec(const char* kind, const char* header, const char* lines, const char* paid)
{
    GoodsDocumentSpec s;
    s.numberKind = QString::fromLatin1(kind);
    s.headerTable = QString::fromLatin1(header);
    s.lineTable = QString::fromLatin1(lines);
    s.partyCode = QStringLiteral("GHSBM");
    s.partyName = QStringLiteral("GHSMC");
    s.defaultPartyCode = QStringLiteral("MR_GHS");
    s.defaultPartyName = QStringLiteral("MR_GHSMC");
    s.paid = QString::fromLatin1(paid);
    s.lineAmount = purchaseLineAmount;
    return s;
}

GoodsDocumentWindowConfig receiptConfig()
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("Trkd");
    c.caption = QStringLiteral("采购入库单");
    c.printCode = QStringLiteral("rkd");
    // The receipt writes its paid amount in SF, and zeroPaidOnSave is set for it alone, so only
    // the receipt has its paid amount zeroed on save.
    c.document = purchaseSpec("RKD", "RKD_ZB", "RKD_MX", "SF");
    c.document.zeroPaidOnSave = true;
    c.paidName = QStringLiteral("SF");
    c.paidLabel = QStringLiteral("实付：");
    c.totalLabel = QStringLiteral("应付：");
    c.owedLabel = QStringLiteral("未结：");
    const int money = 2;
    c.columns = goodsColumns();
    // The goods columns come first and these follow them. DJ is set to 3 decimals and JE to 2, and
    // SL and JE are summed.
    c.columns.insert(c.columns.end(),
                     {documentColumn("SCPH", "生产批号", 80),
                      documentColumn("YXQZ", "有效期至", 90),
                      documentColumn("ZQDJ", "原价", 70),
                      documentColumn("ZK", "折扣率", 60),
                      documentColumn("DJ", "单价", 70, false, 3),
                      documentColumn("SL", "数量", 60, false, -1, true),
                      documentColumn("JE", "金额", 80, false, money, true),
                      documentColumn("BZ", "备注", 100),
                      hiddenColumn("ID")});
    return c;
}

GoodsDocumentWindowConfig returnConfig()
{
    GoodsDocumentWindowConfig c;
    c.name = QStringLiteral("Tthd");
    c.caption = QStringLiteral("采购退货单");
    c.printCode = QStringLiteral("thd");
    c.document = purchaseSpec("THD", "THD_ZB", "THD_MX", "SS");
    c.paidName = QStringLiteral("ss");
    c.paidLabel = QStringLiteral("实收：");
    c.totalLabel = QStringLiteral("应收：");
    c.owedLabel = QStringLiteral("未结：");
    c.columns = goodsColumns();
    c.columns.insert(c.columns.end(),
                     {documentColumn("SCPH", "生产批号", 80),
                      documentColumn("YXQZ", "有效期至", 90, true),
                      documentColumn("SL", "数量", 60, false, -1, true),
                      documentColumn("DJ", "单价", 70, false, 3),
                      documentColumn("JE", "金额", 80, false, 2, true),
                      documentColumn("BZ", "备注", 100),
                      hiddenColumn("ID")});
    return c;
}

// Converts a stored price such as JJ or CBJJ to a Decimal, calling fromVariant with 6, for the DJ
// and ZQDJ columns of a line.
QVariant money(const QVariant& v)
{
    return QVariant::fromValue(Decimal::fromVariant(v, 6));
}

}  // namespace

PurchaseDocumentWindow::PurchaseDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config, QString pickerTag)
    : GoodsDocumentWindow(owner, std::move(config)), pickerTag_(std::move(pickerTag))
{
}

// The supplier's name is read from BM_GHS by exact code, and an invalid result counts as no such
// supplier. In that case the party is cleared and the code box takes the focus for retyping.
void PurchaseDocumentWindow::partyCodeEntered(const QString& code)
{
    if (!document().isOpen() || document().isApproved())
        return;
    const QVariant name = app().db().scalar(QStringLiteral("SELECT MC FROM BM_GHS WHERE BM = ?"), {code});
    if (name.isValid()) {
        setParty(code, name.toString());
        return;
    }
    ui().message(QStringLiteral("您所输入的编码不存在！"), login::applicationTitle());
    setParty(QString(), QString());
    focusToTypeOver(KHBM);
}

// The supplier picker opens with this window's picker tag. When the picker is cancelled, the
// current supplier stays.
void PurchaseDocumentWindow::khxzClicked()
{
    if (!document().isOpen() || document().isApproved())
        return;
    QString code, name;
    if (ChooseSupplier(pickerTag_, code, name))
        setParty(code, name);
}

std::optional<QVariantMap> PurchaseDocumentWindow::findGoods(const QString& sql, const QVariantList& params,
                                                              const std::vector<MatchColumn>& columns)
{
    // This window is passed as the parent of the chooser that opens when several goods match.
    return FindGoodsRow(app().db(), sql, params, columns, this);
}

QVariantMap PurchaseDocumentWindow::goodsColumns(const QVariantMap& goods) const
{
    return goodsLineTexts(document().kind().lineTable, goods);
}

// ---- Trkd

Trkd::Trkd(QWidget* owner) : PurchaseDocumentWindow(owner, receiptConfig(), QStringLiteral("TXSD"))
{
    // The quick-add and opening-stock buttons go at positions 3 and 4 of the entry row. TJ_SL
    // stays hidden because it only carries a quantity from the quick-add dialog to FillSP.
    SpeedButton7 = new QPushButton(QStringLiteral("快速添加新商品"), this);
    SpeedButton7->setObjectName(QStringLiteral("SpeedButton7"));
    Button1 = new QPushButton(QStringLiteral("导入期初库存"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    TJ_SL = new QLineEdit(this);
    TJ_SL->setObjectName(QStringLiteral("TJ_SL"));
    TJ_SL->hide();
    entryRow()->insertWidget(3, SpeedButton7);
    entryRow()->insertWidget(4, Button1);
    connect(SpeedButton7, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton7Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(this, [this] { Button1Click(); }); });
    // Quick add is enabled only for an open, unapproved receipt. The state is computed again on
    // every documentChanged and once here for the first state.
    auto state = [this] { SpeedButton7->setEnabled(document().isOpen() && !document().isApproved()); };
    connect(&document(), &GoodsDocument::documentChanged, this, state);
    state();
}

void Trkd::FillSP(const QString& text, bool append)
{
    // A typed text matches any goods whose code, barcode or JP contains it. For example, "12"
    // finds BM "0123" and TXM "6901234".
    if (!requireWarehouse())
        return;
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    const auto goods = findGoods(QStringLiteral("SELECT BM, MC, TXM, XH, DW, SCCJ, JJ, LSJ, TDZ, TJF FROM BM_SP "
                                                "WHERE (BM LIKE ? OR TXM LIKE ? OR JP LIKE ?) ORDER BY LB, BM"),
                                 {like, like, like},
                                 {{"BM", "商品编码"}, {"MC", "商品名称"}, {"XH", "型号"}, {"TXM", "条形码"},
                                  {"DW", "单位"}, {"SCCJ", "其它属性"}, {"JJ", "进价"}, {"LSJ", "零售价"}});
    if (!goods)
        return;
    // lineFor returns a negative row when there is no line to fill, and then the chosen goods are
    // dropped.
    const int row = lineFor(append);
    if (row < 0)
        return;
    QVariantMap line = goodsColumns(*goods);
    // The batch gets a single space as its placeholder, the same value Tthd treats as "no batch"
    // when it leaves YXQZ empty.
    line.insert("SCPH", QStringLiteral(" "));
    QVariant quantity = QVariant::fromValue(Decimal(1));
    // A blank or unparsable TJ_SL gives quantity 1. A typed "3" gives 3. The box is then emptied
    // so that a later search starts again from 1.
    if (const auto typed = Decimal::parse(TJ_SL->text()); typed && !TJ_SL->text().trimmed().isEmpty())
        quantity = QVariant::fromValue(*typed);
    TJ_SL->clear();
    line.insert("SL", quantity);
    // The discount price and the original price both start at the purchase price JJ, with discount
    // rate 1.
    line.insert("DJ", money(goods->value("JJ")));
    line.insert("ZQDJ", money(goods->value("JJ")));
    line.insert("ZK", QVariant::fromValue(Decimal(1)));
    // The discount rule comes last: DJ rounded to the price decimals, JE to the same places.
    document().fillLine(row, line, {QStringLiteral("ZK")});
    grid()->setCurrentRow(row);
}

void Trkd::ShowSP()
{
    if (!document().isOpen() || document().isApproved())
        return;
    QString code;
    if (ChooseGoods(code))
        FillSP(code, false);
}

void Trkd::SpeedButton7Click()
{
    // The QPointer makes the callback do nothing when the window has been destroyed before the
    // dialog reports back.
    OpenQuickNewGoods(this, [self = QPointer<Trkd>(this)](const QString& code, const QString& quantity) {
        // A receipt approved or closed meanwhile takes no line, and keeps no quantity for later.
        if (!self || !self->document().canEditLines())
            return;
        // The new code goes into the barcode box TXMXZ and its quantity into TJ_SL. BitBtn1Click
        // runs with both filled, and TJ_SL is emptied after it whatever happened.
        self->TXMXZ->setText(code);
        self->TJ_SL->setText(quantity);
        guarded(self, [&] { self->BitBtn1Click(); });
        self->TJ_SL->clear();
    });
}

void Trkd::Button1Click()
{
    // The import needs an open receipt that can still take lines and a chosen warehouse.
    if (!document().isOpen() || !document().canEditLines())
        return;
    if (!requireWarehouse())
        return;
    // Every goods row is read, and only the goods whose opening stock QCKC is not zero are kept,
    // in code order.
    QSqlQuery q = app().db().exec(QStringLiteral("SELECT BM, QCKC FROM BM_SP ORDER BY BM"));
    std::vector<std::pair<QString, QVariant>> opening;
    while (q.next()) {
        const Decimal stock = Decimal::fromVariant(q.value(1), 4);
        if (!stock.isZero())
            opening.emplace_back(q.value(0).toString(), QVariant::fromValue(stock));
    }
    for (const auto& [code, stock] : opening) {
        // The new line gets the goods code and is made current before FillSP, which is called with
        // append false.
        const int row = document().appendLine();
        document().setLine(row, u"SPBM", code);
        grid()->setCurrentRow(row);
        // FillSP searches by LIKE on the code, so a code that is part of other codes can bring up
        // the chooser. The line's SL from FillSP (1 or TJ_SL) is then overwritten with the opening
        // stock.
        FillSP(code, false);
        if (document().lines().text(row, u"SPMC").isEmpty())
            return;  // no goods chosen: the import ends
        document().setLine(row, u"SL", stock);
    }
}

bool Trkd::functionKey(int key)
{
    // F12 approves only while the approval button is enabled. Returning false leaves every other
    // key unhandled here.
    if (key == Qt::Key_F12 && BitBtn_sh->isEnabled()) {
        guarded(this, [this] { BitBtn_shClick(); });
        return true;
    }
    return false;
}

// ---- Tthd

Tthd::Tthd(QWidget* owner) : PurchaseDocumentWindow(owner, returnConfig(), QStringLiteral("Tthd")) {}

void Tthd::fillFromStockRow(int row, const QVariantMap& r)
{
    QVariantMap line = goodsColumns(r);
    // A batch that is the single space placeholder takes no expiry date. A real batch carries its
    // YXQZ into the line.
    const QString batch = r.value("SCPH").toString();
    line.insert("SCPH", batch);
    line.insert("YXQZ", batch != QStringLiteral(" ") ? r.value("YXQZ") : QVariant());
    line.insert("SL", QVariant::fromValue(Decimal(1)));
    // The return is priced at the stock row's average cost CBJJ, and the discount rule is applied
    // for DJ.
    line.insert("DJ", money(r.value("CBJJ")));
    document().fillLine(row, line, {QStringLiteral("DJ")});
    grid()->setCurrentRow(row);
}

void Tthd::FillSP(const QString& text, bool append)
{
    if (!requireWarehouse())
        return;
    // NOFKC chooses which goods the return search lists. "F" (the default) uses LEFT JOIN, so
    // goods without stock in the warehouse are listed too, with empty stock fields. "T" uses INNER
    // JOIN with KCSL > 0, so only goods in stock are listed. Any other value uses INNER JOIN with
    // no quantity filter.
    const QString negative = settings::read(settings::xsd::NOFKC, QStringLiteral("F"));
    const QString join = negative == QStringLiteral("F") ? QStringLiteral("LEFT JOIN") : QStringLiteral("INNER JOIN");
    const QString positive = negative == QStringLiteral("T") ? QStringLiteral(" AND KCSL > 0") : QString();
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    // The parameters follow the order of the placeholders: the warehouse CKBM for the stock
    // subquery first, then the three LIKE patterns. Within the same goods the hits are ordered by
    // batch.
    const auto row = findGoods(
        QStringLiteral("SELECT S.BM, S.MC, S.TXM, S.XH, S.DW, S.SCCJ, K.SCPH, K.YXQZ, K.KCSL, K.CBJJ FROM BM_SP S "
                       "%1 (SELECT * FROM KC_KCDTB WHERE CKBM = ?%2) K ON S.BM = K.SPBM "
                       "WHERE (S.BM LIKE ? OR S.TXM LIKE ? OR S.JP LIKE ?) ORDER BY S.LB, S.BM, K.SCPH")
            .arg(join, positive),
        {document().header().text(0, u"CKBM"), like, like, like},
        {{"BM", "商品编码"}, {"MC", "商品名称"}, {"TXM", "条形码"}, {"XH", "型号"}, {"DW", "单位"},
         {"SCCJ", "其它属性"}, {"SCPH", "生产批号"}, {"KCSL", "数量"}, {"CBJJ", "成本均价"}, {"YXQZ", "有效期至"}});
    if (!row)
        return;
    const int line = lineFor(append);
    if (line >= 0)
        fillFromStockRow(line, *row);
}

void Tthd::ShowSP()
{
    if (!document().isOpen() || document().isApproved())
        return;
    if (!requireWarehouse())
        return;
    // The stock picker lists the header's warehouse. Its field names are upper-cased so that they
    // match the keys fillFromStockRow reads (BM, SCPH, YXQZ, CBJJ).
    const std::optional<PickedRow> chosen = ChooseStockGoods(document().header().text(0, u"CKBM"), this);
    if (!chosen)
        return;
    QVariantMap r;
    for (const QString& field : chosen->fields())
        r.insert(field.toUpper(), chosen->value(field));
    const int line = lineFor(false);
    if (line >= 0)
        fillFromStockRow(line, r);
}

}  // namespace lanxu::documents
