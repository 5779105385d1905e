/*
 * Wraps a SettlementDocument in a receipt window (Tskd) or a payment window (Tfkd) that differ
 * only in their SettlementWindowConfig and their party picker. The constructor makes the document
 * and lays out the controls, then redraws from two signals: documentChanged refreshes the header
 * and the approval state, and amountsChanged refreshes SS and CS. The showing_ flag is set while
 * showHeader fills the controls, so the stored-value check box does not write its own redraw back
 * into the document. Tskd records itself in a function-level QPointer so the member picker can
 * reach the open receipt window through existing().
 */
#include "cash/receipts_payments_window.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "services/caller_tags.h"
#include "services/supplier_chooser.h"
#include "session/app_context.h"
#include "ui/documents/document_controls.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace lanxu::cash {

namespace {

using grid::GridColumn;

// A null value gives an empty box rather than a zero; any other value is shown through Decimal
// with two decimals.
QString amountText(const QVariant& v)
{
    return v.isNull() ? QString() : Decimal::fromVariant(v).toString(2);
}

// The decimals argument defaults to -1, and sum puts a Sum footer under the column.
GridColumn column(const char* field, const QString& title, int width, int decimals = -1, bool sum = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.decimals = decimals;
    // Only BCSK and BZ are typed into, which is the same pair that SettlementDocument::setLine
    // accepts.
    c.readOnly = c.field != QStringLiteral("BCSK") && c.field != QStringLiteral("BZ");
    if (sum)
        c.footer = grid::FooterKind::Sum;
    return c;
}

// settledTitle names the BCSK column, for example "本次收款" on the receipt. The hidden ID column and
// the "合计：" text sit in front of the four summed money columns ZJE, SS, QK and BCSK.
std::vector<GridColumn> lineColumns(const QString& settledTitle)
{
    GridColumn id = column("ID", QStringLiteral("ID"), 40);
    id.visible = false;
    GridColumn kind = column("DJLX", QStringLiteral("单据类型"), 90);
    kind.footer = grid::FooterKind::Text;
    kind.footerText = QStringLiteral("合计：");
    return {id,
            kind,
            column("DJ_ID", QStringLiteral("单号"), 130),
            column("RQ", QStringLiteral("日期"), 90),
            column("JBR", QStringLiteral("经办人"), 70),
            column("ZDR", QStringLiteral("制单人"), 70),
            column("ZSL", QStringLiteral("总数量"), 70),
            column("ZJE", QStringLiteral("总金额"), 80, 2, true),
            column("SS", QStringLiteral("实收"), 80, 2, true),
            column("QK", QStringLiteral("欠款"), 80, 2, true),
            column("BCSK", settledTitle, 80, 2, true),
            column("BZ", QStringLiteral("备注"), 120)};
}

// Only Tskd's constructor assigns this pointer, so the most recently built receipt window wins.
// QPointer turns null once that window is deleted.
QPointer<Tskd>& receiptWindow()
{
    static QPointer<Tskd> window;
    return window;
}

}  // namespace

SettlementWindow::SettlementWindow(QWidget* owner, SettlementWindowConfig config)
    : HeaderDocumentWindow(owner, config.name, config.caption, config.printCode,
                           std::make_unique<SettlementDocument>(app().db(), *config.spec), MsgIcon::Information),
      config_(std::move(config))
{
    // The base was handed the SettlementDocument made in the initializer list, so this downcast
    // points at it.
    doc_ = static_cast<SettlementDocument*>(&headerDocument());
    // build has to run before the connections and ShowSHState below, because those touch
    // BitBtn_sh, the grid and the boxes that build creates.
    build();
    connect(doc_, &SettlementDocument::documentChanged, this, [this] {
        showHeader();
        ShowSHState();
    });
    connect(doc_, &SettlementDocument::amountsChanged, this, &SettlementWindow::showAmounts);
    // This runs once before any load, so with no document open both approval buttons and every box
    // start disabled.
    ShowSHState();
    PlaceChildForm(this, QStringLiteral("F"), QString());
}

SettlementWindow::~SettlementWindow() = default;

void SettlementWindow::build()
{
    // storedValue adds TYE, CheckBox3 and CS. When it is false those pointers stay null, and every
    // later use tests them first.
    const bool storedValue = config_.spec->storedValue;
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    addToolBar(main);

    auto* head = new QGridLayout;
    // The base creates the header and remark boxes here, and they must exist before they are
    // placed into the grid layout below.
    createHeaderBoxes();
    createRemarkBox();
    auto* party = new QHBoxLayout;
    party->setSpacing(0);
    party->addWidget(KHBM);
    party->addWidget(khxz);
    head->addWidget(new QLabel(QStringLiteral("单    号："), this), 0, 0);
    head->addWidget(Edit_id, 0, 1);
    head->addWidget(new QLabel(QStringLiteral("日期："), this), 0, 2);
    head->addWidget(DBDateTimeEditEh2, 0, 3);
    head->addWidget(new QLabel(config_.partyLabel, this), 0, 4);
    head->addLayout(party, 0, 5);
    head->addWidget(KHMC, 0, 6);
    head->addWidget(new QLabel(QStringLiteral("经办人："), this), 1, 0);
    head->addWidget(JBR, 1, 1);
    head->addWidget(new QLabel(QStringLiteral("制单人："), this), 1, 2);
    head->addWidget(zdr, 1, 3);
    if (storedValue) {
        TYE = namedEdit(this, "TYE", true);
        head->addWidget(new QLabel(QStringLiteral("预存款："), this), 1, 4);
        head->addWidget(TYE, 1, 5);
    }
    head->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
    head->addWidget(DBMemo1, 2, 1, 1, 3);
    main->addLayout(head);

    createGrid();
    auto* navRow = new QHBoxLayout;
    // The navigator's delete asks nothing.
    QWidget* nav = gridNavigator(this, DBGridEh1, [this] { return doc_->appendLine(); },
                                 [this](int row) { doc_->deleteLine(row); });
    navRow->addWidget(nav);
    if (storedValue) {
        CheckBox3 = new QCheckBox(QStringLiteral("使用预存款抵扣欠款"), this);
        CheckBox3->setObjectName("CheckBox3");
        navRow->addWidget(CheckBox3);
    }
    navRow->addStretch();
    main->addLayout(navRow);

    DBGridEh1->setColumns(lineColumns(config_.settledTitle));
    main->addWidget(DBGridEh1, 1);
    // Every cell edit asks the document whether it may be edited, so an approved document refuses
    // edits even if the grid's own read-only flag lags behind.
    model_->setEditCheck([this](int, int, const QVariant&) { return doc_->canEdit(); });

    auto* bottom = new QHBoxLayout;
    SS = namedEdit(this, "SS", true);
    bottom->addWidget(new QLabel(config_.moneyLabel, this));
    bottom->addWidget(SS);
    if (storedValue) {
        CS = namedEdit(this, "CS", true);
        bottom->addWidget(new QLabel(QStringLiteral("预存抵扣："), this));
        bottom->addWidget(CS);
    }
    bottom->addStretch();
    createApprovalButtons();
    bottom->addWidget(BitBtn_sh);
    bottom->addWidget(BitBtn_fsh);
    main->addLayout(bottom);

    wireControls();
    if (CheckBox3) {
        // A toggle made by showHeader is ignored. If the document refuses the change, showHeader
        // puts the box back to the document's value.
        connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
            if (!showing_ && !doc_->setUseBalance(on))
                showHeader();
        });
    }
    filterKeys();
}

void SettlementWindow::partyCodeEntered(const QString& code)
{
    // When the code matches no party, the focus goes back to KHBM so the clerk can type over it.
    if (!doc_->enterPartyCode(code))
        focusToTypeOver(KHBM);
}

void SettlementWindow::showHeader()
{
    // showing_ stays true until every box is filled, which keeps CheckBox3's toggled handler from
    // calling setUseBalance.
    showing_ = true;
    showHeaderBoxes();
    if (TYE)
        TYE->setText(amountText(doc_->partyBalance()));
    if (CheckBox3)
        CheckBox3->setChecked(doc_->usesBalance());
    showing_ = false;
    showAmounts();
}

void SettlementWindow::showAmounts()
{
    const bool open = doc_->isOpen();
    // Both amounts come from header row 0, and both boxes are blanked when no document is open.
    SS->setText(open ? amountText(doc_->header().value(0, u"SS")) : QString());
    if (CS)
        CS->setText(open ? amountText(doc_->header().value(0, u"CS")) : QString());
}

void SettlementWindow::ShowSHState()
{
    const bool open = doc_->isOpen();
    const bool approved = doc_->isApproved();
    const bool editable = doc_->canEdit();
    // Approve is enabled only on an open, unapproved document, and cancel-approval only on an
    // open, approved one.
    BitBtn_sh->setEnabled(open && !approved);
    BitBtn_fsh->setEnabled(open && approved);
    // CheckBox3 is null on the payment window, and the navigator buttons are found by object name,
    // so a missing widget is skipped.
    for (QWidget* w : {static_cast<QWidget*>(KHBM), static_cast<QWidget*>(khxz), static_cast<QWidget*>(CheckBox3),
                       findChild<QWidget*>("nbInsert"), findChild<QWidget*>("nbDelete")})
        if (w)
            w->setEnabled(editable);
    // Date, handled-by and remark stay open on an approved document; nothing is open without one.
    for (QWidget* w : std::initializer_list<QWidget*>{DBDateTimeEditEh2, JBR, DBMemo1})
        w->setEnabled(open);
    // The grid and its model are both made read-only, so neither typing nor a model write can get
    // past an approved document.
    DBGridEh1->setReadOnly(!editable);
    model_->setReadOnly(!editable);
}

void SettlementWindow::partyChosen(const QString& code, const QString& name)
{
    // The result is dropped: setParty does its own asking and refusing.
    doc_->setParty(code, name);
}

bool SettlementWindow::printGuard()
{
    const db::RecordSet& h = doc_->header();
    // The code and name columns come from the spec, so the same guard works for the customer and
    // the supplier.
    if (h.text(0, config_.spec->partyCode).isEmpty() || h.text(0, config_.spec->partyName).isEmpty()) {
        ui().message(QStringLiteral("请输入客户编码和姓名!"), QStringLiteral("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

void SettlementWindow::SpeedButton6Click()
{
    if (!doc_->isOpen())
        return;
    // The cell being typed is committed first, so the checks and the write see its value.
    DBGridEh1->commitEdit();
    if (!printGuard())
        return;
    if (doc_->lines().rowCount() == 0) {
        ui().message(QStringLiteral("请先选择单据！"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    // The document's write is handed to printDocument as the step that stores the document.
    printDocument([this] { return doc_->write(); }, false);
}

// ---- Tskd

namespace {

// The values follow SettlementWindowConfig's field order: name, caption, printCode, partyLabel,
// moneyLabel, settledTitle and spec.
SettlementWindowConfig receiptConfig()
{
    return {QStringLiteral("Tskd"),       QStringLiteral("收款单"), QStringLiteral("skd"),
            QStringLiteral("客    户："), QStringLiteral("实收："), QStringLiteral("本次收款"),
            &receiptSettlement()};
}

SettlementWindowConfig paymentConfig()
{
    return {QStringLiteral("Tfkd"),    QStringLiteral("付款单"), QStringLiteral("fkd"),
            QStringLiteral("供货商："), QStringLiteral("实付："), QStringLiteral("本次付款"),
            &paymentSettlement()};
}

}  // namespace

Tskd::Tskd(QWidget* owner) : SettlementWindow(owner, receiptConfig())
{
    receiptWindow() = this;
}

Tskd::~Tskd() = default;

Tskd* Tskd::existing()
{
    return receiptWindow();
}

void Tskd::customerChosen(const QString& code, const QString& name, const QVariant& balance)
{
    // The member picker can hand back after approval, so a document that is not editable ignores
    // the choice.
    if (!document().canEdit())
        return;
    const QVariant before = document().partyBalance();
    // The balance is set before setParty, so a party that is taken already shows its balance. If
    // setParty refuses, because the document is approved or the clerk kept the lines, the old
    // balance is restored and the header redrawn.
    document().setPartyBalance(balance);
    if (!document().setParty(code, name)) {
        document().setPartyBalance(before);  // the party kept
        showHeader();
    }
}

void Tskd::khxzClicked()
{
    if (!document().canEdit())
        return;
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TSKD"), app().login().DefaultWarehouse, QString(), this});
}

bool Tskd::printGuard()
{
    // The receipt's guard replaces the base check of code and name, and it requires only the
    // customer name KHMC.
    if (document().header().text(0, u"KHMC").isEmpty()) {
        ui().message(QStringLiteral("请输入客户姓名!"), QStringLiteral("提示"), MsgIcon::Information);
        return false;
    }
    return true;
}

// ---- Tfkd

Tfkd::Tfkd(QWidget* owner) : SettlementWindow(owner, paymentConfig()) {}

void Tfkd::khxzClicked()
{
    if (!document().canEdit())
        return;
    QString code, name;
    // ChooseSupplier fills code and name only when it returns true, and only then are the
    // supplier's documents listed.
    if (ChooseSupplier(QStringLiteral("TFKD"), code, name))
        partyChosen(code, name);
}

}  // namespace lanxu::cash
