/*
 * Builds and drives a goods document window: a header panel, an entry row for goods, a line grid,
 * and a bottom panel of totals and approval buttons, all shaped by the GoodsDocumentWindowConfig
 * it is given. The GoodsDocument created in the constructor holds the data. Its documentChanged
 * and totalsChanged signals redraw the header, the totals and the approval state. The showing_
 * flag is raised while the window itself writes into boxes, so their change handlers do not write
 * the values back into the document. Keys go through eventFilter: Ctrl+Up/Down steps the document
 * number, functionKey lets a window act on keys, and Enter in the entry box runs BitBtn1Click.
 */
#include "ui/documents/goods_document_window.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "services/number_format.h"
#include "session/app_context.h"
#include "session/rights.h"
#include "ui/documents/document_controls.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QTableView>
#include <QVBoxLayout>

namespace lanxu {

namespace {

QString decimalText(const QVariant& v)
{
    return v.isNull() ? QString() : Decimal::fromVariant(v).normalized().toString();
}

// The total, paid and owed boxes of a money document.
QString amountText(const QVariant& v)
{
    return v.isNull() ? QString() : AmountText(Decimal::fromVariant(v));
}

}  // namespace

GoodsDocumentWindow::GoodsDocumentWindow(QWidget* owner, GoodsDocumentWindowConfig config)
    : HeaderDocumentWindow(owner, config.name, config.caption, config.printCode,
                           std::make_unique<GoodsDocument>(app().db(), config.document), MsgIcon::None),
      config_(std::move(config))
{
    // The cast holds because the base class was handed the GoodsDocument made in the initializer
    // list.
    doc_ = static_cast<GoodsDocument*>(&headerDocument());
    // build must come first: the handlers connected next, fillWarehouses and ShowSHState all use
    // the widgets and model it creates.
    build();
    connect(doc_, &GoodsDocument::documentChanged, this, [this] {
        showHeader();
        ShowSHState();
    });
    connect(doc_, &GoodsDocument::totalsChanged, this, &GoodsDocumentWindow::showTotals);
    fillWarehouses();
    ShowSHState();
}

GoodsDocumentWindow::~GoodsDocumentWindow() = default;

void GoodsDocumentWindow::build()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    addToolBar(main);

    // Header panel.
    head_ = new QGridLayout;
    auto* head = head_;
    createHeaderBoxes();
    DBLookupComboboxEh_CK = new QComboBox(this);
    DBLookupComboboxEh_CK->setObjectName(config_.warehouseBox);
    DBLookupComboboxEh_CK->setMaxVisibleItems(12);
    DBEdit1 = namedEdit(this, "DBEdit1", true);
    createRemarkBox();
    auto* party = new QHBoxLayout;
    party->setSpacing(0);
    party->addWidget(KHBM);
    party->addWidget(khxz);
    int col = 0;
    // col is read each time addField runs. Each call puts the label at col and the widget at col +
    // 1, and col is set before each group.
    auto addField = [&](int row, const QString& label, QWidget* w) {
        auto* l = new QLabel(label, this);
        head->addWidget(l, row, col);
        head->addWidget(w, row, col + 1);
        return l;
    };
    addField(0, "单号：", Edit_id);
    col = 2;
    addField(0, "日期：", DBDateTimeEditEh2);
    // With no party code in the config, the party widgets stay hidden and the party layout is
    // deleted, since it was never added to the grid.
    if (config_.document.partyCode.isEmpty()) {
        for (QWidget* w : std::initializer_list<QWidget*>{KHBM, khxz, KHMC})
            w->hide();
        delete party;
    } else {
        // The config's label wins when it is set. Otherwise party code KHBM means a customer and
        // any other code a supplier.
        const QString partyLabel = !config_.partyLabel.isEmpty()                  ? config_.partyLabel
                                   : config_.document.partyCode == QLatin1String("KHBM") ? QStringLiteral("客户：")
                                                                                         : QStringLiteral("供货商：");
        head->addWidget(new QLabel(partyLabel, this), 0, 4);
        head->addLayout(party, 0, 5);
        head->addWidget(KHMC, 0, 6);
    }
    col = 0;
    addField(1, "经办人：", JBR);
    col = 2;
    addField(1, "制单人：", zdr)->setVisible(config_.preparedBy);
    zdr->setVisible(config_.preparedBy);
    col = 4;
    addField(1, config_.warehouseLabel, DBLookupComboboxEh_CK)->setVisible(config_.warehouse);
    head->addWidget(DBEdit1, 1, 6);
    DBLookupComboboxEh_CK->setVisible(config_.warehouse);
    DBEdit1->setVisible(config_.warehouse);
    col = 0;
    addField(2, "备注：", DBMemo1);
    main->addLayout(head);

    // Goods entry row.
    entryRow_ = new QHBoxLayout;
    TXMXZ = namedEdit(this, "TXMXZ");
    TXMXZ->setToolTip(config_.entryHint);
    BitBtn1 = namedButton(this, "BitBtn1", config_.chooseText);
    createGrid();
    // The navigator's insert appends a line and opens it in the SPBM column. Its delete removes
    // the current line from the document.
    QWidget* nav = gridNavigator(
        this, DBGridEh1, [this] { return doc_->appendLine(); }, [this](int row) { doc_->deleteLine(row); },
        QStringLiteral("SPBM"));
    if (!config_.entryLabel.isEmpty())
        entryRow_->addWidget(new QLabel(config_.entryLabel, this));
    entryRow_->addWidget(TXMXZ);
    entryRow_->addWidget(BitBtn1);
    entryRow_->addWidget(nav);
    auto* entryHint = new QLabel(config_.entryHint, this);
    entryRow_->addWidget(entryHint);
    for (QWidget* w : std::initializer_list<QWidget*>{TXMXZ, BitBtn1, entryHint})
        w->setVisible(config_.goodsEntry);
    entryRow_->addStretch();
    main->addLayout(entryRow_);

    // Line grid.
    std::vector<grid::GridColumn> columns = config_.columns;
    // Any SPBM column, matched regardless of case, gets the ellipsis button and "合 计：" as its
    // footer caption.
    for (grid::GridColumn& c : columns) {
        if (c.field.compare("SPBM", Qt::CaseInsensitive) == 0) {
            c.ellipsis = true;
            c.footer = grid::FooterKind::Text;
            c.footerText = QStringLiteral("合 计：");
        }
    }
    DBGridEh1->setColumns(std::move(columns));
    main->addWidget(DBGridEh1, 1);

    // Bottom panel.
    auto* bottom = new QHBoxLayout;
    paid_ = namedEdit(this, config_.paidName);
    // A number only, as the amount column takes it: a letter typed is not taken.
    paid_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d*(\\.\\d*)?")), paid_));
    YS = namedEdit(this, config_.totalName);
    YS->setEnabled(false);
    WF = namedEdit(this, "WF");
    WF->setEnabled(false);
    zsl = namedEdit(this, "zsl");
    zsl->hide();
    createApprovalButtons();
    // Without a paid box no paid and owed amounts; the total too unless it has a label.
    const bool paidBox = !config_.paidName.isEmpty();
    const bool totalBox = paidBox || !config_.totalLabel.isEmpty();
    auto* paidLabel = new QLabel(config_.paidLabel, this);
    auto* totalLabel = new QLabel(config_.totalLabel, this);
    auto* owedLabel = new QLabel(config_.owedLabel, this);
    bottom->addWidget(paidLabel);
    bottom->addWidget(paid_);
    bottom->addWidget(totalLabel);
    bottom->addWidget(YS);
    bottom->addWidget(owedLabel);
    bottom->addWidget(WF);
    for (QWidget* w : std::initializer_list<QWidget*>{paidLabel, paid_, owedLabel, WF})
        w->setVisible(paidBox);
    for (QWidget* w : std::initializer_list<QWidget*>{totalLabel, YS})
        w->setVisible(totalBox);
    bottom->addWidget(zsl);
    bottom->addStretch();
    bottom->addWidget(BitBtn_sh);
    bottom->addWidget(BitBtn_fsh);
    main->addLayout(bottom);

    // Wiring.
    wireControls();
    connect(DBLookupComboboxEh_CK, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Nothing is written while the window is filling or showing boxes, when nothing is
        // selected, when no document is open, or once the document is approved.
        if (showing_ || index < 0 || !doc_->isOpen() || doc_->isApproved())
            return;
        // The item data holds the warehouse code, and UserRole + 1 holds its name, as
        // listWarehouses stores them.
        doc_->setHeader(u"CKBM", DBLookupComboboxEh_CK->itemData(index));
        doc_->setHeader(u"CKMC", DBLookupComboboxEh_CK->itemData(index, Qt::UserRole + 1));
        // DBEdit1 shows the name read back from the header, with showing_ raised around the write.
        showing_ = true;
        DBEdit1->setText(doc_->header().text(0, u"CKMC"));
        showing_ = false;
    });
    connect(paid_, &QLineEdit::textEdited, this, [this](const QString& t) {
        // An empty box writes null. Text that does not parse as a number also writes null rather
        // than keeping the earlier amount.
        const auto v = Decimal::parse(t);
        headerEdited(config_.document.paid.toLatin1().constData(),
                     t.trimmed().isEmpty() ? QVariant() : (v ? QVariant::fromValue(*v) : QVariant()));
    });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    // The warehouse box's enabled state is checked again whenever lines are added, removed or
    // reloaded.
    connect(&doc_->lines(), &db::RecordSet::rowInserted, this, &GoodsDocumentWindow::updateWarehouseBox);
    connect(&doc_->lines(), &db::RecordSet::rowRemoved, this, &GoodsDocumentWindow::updateWarehouseBox);
    connect(&doc_->lines(), &db::RecordSet::reset, this, &GoodsDocumentWindow::updateWarehouseBox);
    connect(DBGridEh1, &grid::DataGrid::ellipsisClicked, this, [this](int row, const QString&) {
        guarded(this, [&] {
            DBGridEh1->setCurrentRow(row);
            ShowSP();
        });
    });
    // A goods code typed into a line's code cell is looked up rather than stored.
    model_->setEditCheck([this](int row, int column, const QVariant& value) {
        // Returning false keeps the model from storing the value. Every column but SPBM needs
        // editable lines and lineEditAllowed's consent.
        const QString field = doc_->lines().columnNames().value(column);
        if (field.compare("SPBM", Qt::CaseInsensitive) != 0) {
            if (!doc_->canEditLines())
                return false;
            bool allowed = false;
            // allowed is set only if lineEditAllowed returns inside guarded; otherwise it stays
            // false and the edit is refused.
            guarded(this, [&] { allowed = lineEditAllowed(row, field, value); });
            return allowed;
        }
        const QString text = value.toString().trimmed();
        if (!text.isEmpty() && doc_->canEditLines()) {
            // The lookup is queued, so it runs after the model has finished this edit call rather
            // than inside it. FillSP then fills the line. Empty text starts no lookup, and the
            // text is refused either way.
            QMetaObject::invokeMethod(
                this,
                [this, row, text] {
                    guarded(this, [&] {
                        DBGridEh1->setCurrentRow(row);
                        FillSP(text, false);
                    });
                },
                Qt::QueuedConnection);
        }
        return false;
    });

    // Typing into the entry box makes it the active one too (focus events may be missed when a
    // dialog closes without the window being activated again).
    connect(TXMXZ, &QLineEdit::textEdited, this, [this] { entryBoxActive_ = true; });
    // The filter follows TXMXZ's focus for entryBoxActive_ and catches Enter in it.
    TXMXZ->installEventFilter(this);
    filterKeys();
}

void GoodsDocumentWindow::listWarehouses(QComboBox* box)
{
    box->clear();
    QSqlQuery q = app().db().exec(QStringLiteral("SELECT BM, MC FROM BM_CK ORDER BY BM"));
    // Each item shows "code  name" and holds the code as data and the name under UserRole + 1. No
    // item is selected afterwards.
    while (q.next()) {
        box->addItem(q.value(0).toString() + "  " + q.value(1).toString(), q.value(0));
        box->setItemData(box->count() - 1, q.value(1), Qt::UserRole + 1);
    }
    box->setCurrentIndex(-1);
}

void GoodsDocumentWindow::fillWarehouses()
{
    // Adding the first item can change the current index. showing_ keeps that change from writing
    // a warehouse into the document.
    showing_ = true;
    listWarehouses(DBLookupComboboxEh_CK);
    showing_ = false;
}

void GoodsDocumentWindow::showHeader()
{
    showing_ = true;
    showHeaderBoxes();
    const bool open = doc_->isOpen();
    const db::RecordSet& h = doc_->header();
    // A closed document, or a header without that column, shows as empty.
    auto text = [&](QStringView c) { return open && h.columnIndex(c) >= 0 ? h.text(0, c) : QString(); };
    // findData gives -1 for an empty or unknown code, which clears the selection.
    DBLookupComboboxEh_CK->setCurrentIndex(DBLookupComboboxEh_CK->findData(text(u"CKBM")));
    DBEdit1->setText(text(u"CKMC"));
    showing_ = false;
    // Called after showing_ is lowered; it writes only the total boxes and the paid box.
    showTotals();
}

void GoodsDocumentWindow::showTotals()
{
    const bool open = doc_->isOpen();
    const db::RecordSet& h = doc_->header();
    auto value = [&](QStringView c) { return open && h.columnIndex(c) >= 0 ? h.value(0, c) : QVariant(); };
    // The money documents (those with a paid box) show amounts; the others' totals are counts
    // and points.
    const bool money = !config_.paidName.isEmpty();
    YS->setText(money ? amountText(value(config_.document.total)) : decimalText(value(config_.document.total)));
    // The owed box always shows QK as an amount, even in a document that shows counts.
    WF->setText(amountText(value(u"QK")));
    zsl->setText(decimalText(value(u"ZSL")));
    // The paid box is left alone while it has the focus, so a change of totals does not overwrite
    // what the clerk is typing.
    if (!paid_->hasFocus() && !config_.document.paid.isEmpty())
        paid_->setText(amountText(value(config_.document.paid)));
}

void GoodsDocumentWindow::ShowSHState()
{
    const bool approved = doc_->isApproved();
    const bool editable = doc_->isOpen() && !approved;
    // Approve is enabled only before approval and unapprove only after. The party, entry and paid
    // controls are locked once the document is approved.
    BitBtn_sh->setEnabled(!approved);
    BitBtn_fsh->setEnabled(approved);
    for (QWidget* w : std::initializer_list<QWidget*>{paid_, KHBM, khxz, TXMXZ, BitBtn1})
        w->setEnabled(!approved);
    updateWarehouseBox();
    // The lines can be edited only in an open, unapproved document, in both the grid and its
    // model.
    DBGridEh1->setReadOnly(!editable);
    model_->setReadOnly(!editable);
}

void GoodsDocumentWindow::updateWarehouseBox()
{
    // The warehouse follows right "16"; an approved document keeps the warehouse it posted to.
    DBLookupComboboxEh_CK->setEnabled(
        doc_->canChangeWarehouse() &&
        rights().hasOtherRight(QStringLiteral("16"), RightsSource::Login));
}

QWidget* GoodsDocumentWindow::newDocumentFocus()
{
    // A new document starts in the goods entry box when the config has one, and otherwise in the
    // party code box.
    return config_.goodsEntry ? TXMXZ : KHBM;
}

QWidget* GoodsDocumentWindow::partyEnteredFocus()
{
    return config_.goodsEntry ? TXMXZ : HeaderDocumentWindow::partyEnteredFocus();
}

void GoodsDocumentWindow::SpeedButton6Click()
{
    if (!doc_->isOpen())
        return;
    // The open cell edit is committed first so that the printed document includes it.
    DBGridEh1->commitEdit();
    // The callback checks the document for printing and then writes it; it gives false if either
    // step fails.
    printDocument([this] { return doc_->check(DocumentCheck::Print) && doc_->write(); }, config_.reportVariables);
}

void GoodsDocumentWindow::BitBtn1Click()
{
    // Nothing happens unless an open document allows editing its lines.
    if (!doc_->isOpen() || !doc_->canEditLines())
        return;
    DBGridEh1->commitEdit();
    const QString text = TXMXZ->text().trimmed();
    // An empty entry box appends a blank line, makes it current and calls ShowSP on it.
    if (text.isEmpty()) {
        const int row = doc_->appendLine();
        DBGridEh1->setCurrentRow(row);
        ShowSP();
        return;
    }
    // With quantityEntry, the text may be a quantity for the current line. When applyQuantityEntry
    // takes it, no goods lookup runs.
    if (config_.quantityEntry && doc_->applyQuantityEntry(currentLine(), text)) {
        TXMXZ->clear();
        return;
    }
    FillSP(text, true);
    TXMXZ->clear();
}

int GoodsDocumentWindow::currentLine() const
{
    return DBGridEh1->currentRow();
}

int GoodsDocumentWindow::lineFor(bool append)
{
    if (append)
        return doc_->appendLine();
    const int row = currentLine();
    // With no current line (-1 on an empty grid) a line is appended, so the result is always a row
    // of the document.
    return row >= 0 ? row : doc_->appendLine();
}

void GoodsDocumentWindow::setParty(const QString& code, const QString& name)
{
    doc_->setHeader(config_.document.partyCode, code);
    doc_->setHeader(config_.document.partyName, name);
    showHeader();
}

bool GoodsDocumentWindow::requireWarehouse()
{
    // Needs an open document whose header has a warehouse code. Otherwise the clerk is warned and
    // the result is false.
    if (doc_->isOpen() && !doc_->header().text(0, u"CKBM").isEmpty())
        return true;
    ui().message(QStringLiteral("请先选择仓库！"), QStringLiteral("提示："), MsgIcon::Warning, this);
    return false;
}

bool GoodsDocumentWindow::functionKey(int)
{
    // Handles no key here, so windowKey passes every key on.
    return false;
}

bool GoodsDocumentWindow::windowKey(int key)
{
    // The focus state is taken before functionKey acts and handed to placeFocusAfter only when a
    // key was handled.
    const Before b = before();
    if (!functionKey(key))
        return false;
    placeFocusAfter(b);
    return true;
}

bool GoodsDocumentWindow::lineEditAllowed(int, const QString&, const QVariant&)
{
    return true;
}

bool GoodsDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == TXMXZ && event->type() == QEvent::FocusIn)
        entryBoxActive_ = true;
    if (watched == TXMXZ && event->type() == QEvent::FocusOut)
        entryBoxActive_ = false;
    if (watched == paid_ && event->type() == QEvent::FocusIn && !config_.document.paid.isEmpty()) {
        // Entering the paid box: an empty one takes the total, which the clerk types over. Tab
        // selects it; a click's press only places the cursor, so its release selects it.
        const bool byClick = static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason;
        guarded(this, [this, byClick] {
            // The box is refilled only when enterPaid reports that it entered the paid amount. A
            // click defers the selection to the mouse release.
            if (doc_->enterPaid()) {
                paid_->setText(amountText(doc_->header().value(0, config_.document.paid)));
                selectPaidOnRelease_ = byClick;
            }
        });
    }
    if (watched == paid_ && event->type() == QEvent::FocusOut)
        selectPaidOnRelease_ = false;
    if (watched == paid_ && event->type() == QEvent::MouseButtonRelease && selectPaidOnRelease_) {
        selectPaidOnRelease_ = false;
        paid_->selectAll();
    }
    if (event->type() != QEvent::KeyPress)
        return HeaderDocumentWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Up/Down steps the number by one. The key is consumed even when there is no number or
    // replacing the document is declined.
    if (config_.numberStepping && key->modifiers() & Qt::ControlModifier &&
        (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        guarded(this, [&] {
            if (!doc_->number().isEmpty() && mayReplaceDocument(false)) {
                fillHandlers();
                doc_->stepNumber(key->key() == Qt::Key_Up ? +1 : -1);
            }
        });
        return true;
    }
    if (windowKey(key->key()))
        return true;
    // Enter runs the goods entry only while TXMXZ is the active box; otherwise the key goes on to
    // the base filter.
    if (isEnterKey(key) && watched == TXMXZ && entryBoxActive_) {
        guarded(this, [this] { BitBtn1Click(); });
        return true;
    }
    return HeaderDocumentWindow::eventFilter(watched, event);
}

void GoodsDocumentWindow::showEvent(QShowEvent* e)
{
    // Cleared on each show; the next focus on TXMXZ, or typing in it, sets it again.
    entryBoxActive_ = false;
    ChildWindow::showEvent(e);
}

void GoodsDocumentWindow::placeInFrame()
{
    const LoginState& login = app().login();
    // The frame takes the main window's client area, or 1000 by 620 when the login holds no size.
    const int width = login.ClientAreaWidth > 0 ? login.ClientAreaWidth : 1000;
    const int height = login.ClientAreaHeight > 0 ? login.ClientAreaHeight : 620;
    frame()->setGeometry(QRect(0, 0, width, height));
}

}  // namespace lanxu
