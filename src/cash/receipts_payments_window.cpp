#include "cash/receipts_payments_window.h"

#include "base/operator_ui.h"
#include "db/recordset_model.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "services/caller_tags.h"
#include "services/supplier_chooser.h"
#include "session/app_context.h"
#include "ui/documents/document_controls.h"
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

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setReadOnly(readOnly);
    return e;
}

QString amountText(const QVariant& v)
{
    return v.isNull() ? QString() : Decimal::fromVariant(v).toString(2);
}

GridColumn column(const char* field, const QString& title, int width, int decimals = -1, bool sum = false)
{
    GridColumn c;
    c.field = QString::fromLatin1(field);
    c.title = title;
    c.width = width;
    c.decimals = decimals;
    c.readOnly = c.field != QStringLiteral("BCSK") && c.field != QStringLiteral("BZ");
    if (sum)
        c.footer = grid::FooterKind::Sum;
    return c;
}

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

QPointer<Tskd>& receiptWindow()
{
    static QPointer<Tskd> window;
    return window;
}

}  // namespace

SettlementWindow::SettlementWindow(QWidget* owner, SettlementWindowConfig config)
    : ChildWindow(owner, config.name, config.caption), config_(std::move(config))
{
    doc_ = std::make_unique<SettlementDocument>(app().db(), *config_.spec, this);
    build();
    connect(doc_.get(), &SettlementDocument::documentChanged, this, [this] {
        showHeader();
        ShowSHState();
    });
    connect(doc_.get(), &SettlementDocument::amountsChanged, this, &SettlementWindow::showAmounts);
    ShowSHState();
    PlaceChildForm(this, QStringLiteral("F"), QString());
}

SettlementWindow::~SettlementWindow() = default;

void SettlementWindow::build()
{
    const bool storedValue = config_.spec->storedValue;
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->setSpacing(4);

    main->addLayout(documentToolBar(this, {{"SpeedButton2", "新增[&A]"},
                                           {"SpeedButton1", "保存[&S]"},
                                           {"SpeedButton3", "删除[&D]"},
                                           {"SpeedButton4", "设计[&J]"},
                                           {"SpeedButton6", "打印[&P]"},
                                           {"SpeedButton5", "退出[&E]"}}));
    auto onClick = [this](const char* name, auto handler) {
        connect(findChild<QPushButton*>(QLatin1String(name)), &QPushButton::clicked, this,
                [this, handler] { guarded(this, [&] { (this->*handler)(); }); });
    };
    onClick("SpeedButton2", &SettlementWindow::SpeedButton2Click);
    onClick("SpeedButton1", &SettlementWindow::SpeedButton1Click);
    onClick("SpeedButton3", &SettlementWindow::SpeedButton3Click);
    onClick("SpeedButton4", &SettlementWindow::SpeedButton4Click);
    onClick("SpeedButton6", &SettlementWindow::SpeedButton6Click);
    connect(findChild<QPushButton*>("SpeedButton5"), &QPushButton::clicked, this, &QWidget::close);

    auto* head = new QGridLayout;
    Edit_id = edit(this, "Edit_id");
    Edit_id->setMaxLength(16);
    DBDateTimeEditEh2 = new QDateEdit(this);
    DBDateTimeEditEh2->setObjectName("DBDateTimeEditEh2");
    DBDateTimeEditEh2->setCalendarPopup(true);
    DBDateTimeEditEh2->setDisplayFormat("yyyy-MM-dd");
    KHBM = edit(this, "KHBM");
    KHBM->setMaxLength(50);
    khxz = button(this, "khxz", "...");
    khxz->setFixedWidth(28);
    KHMC = edit(this, "KHMC", true);
    JBR = new QComboBox(this);
    JBR->setObjectName("JBR");
    zdr = edit(this, "zdr", true);
    DBMemo1 = edit(this, "DBMemo1");
    DBMemo1->setMaxLength(50);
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
        TYE = edit(this, "TYE", true);
        head->addWidget(new QLabel(QStringLiteral("预存款："), this), 1, 4);
        head->addWidget(TYE, 1, 5);
    }
    head->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
    head->addWidget(DBMemo1, 2, 1, 1, 3);
    main->addLayout(head);

    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName("DBGridEh1");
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

    model_ = new db::RecordSetModel(&doc_->lines(), this);
    DBGridEh1->setModel(model_);
    DBGridEh1->setColumns(lineColumns(config_.settledTitle));
    main->addWidget(DBGridEh1, 1);
    model_->setEditCheck([this](int, int, const QVariant&) { return doc_->canEdit(); });

    auto* bottom = new QHBoxLayout;
    SS = edit(this, "SS", true);
    bottom->addWidget(new QLabel(config_.moneyLabel, this));
    bottom->addWidget(SS);
    if (storedValue) {
        CS = edit(this, "CS", true);
        bottom->addWidget(new QLabel(QStringLiteral("预存抵扣："), this));
        bottom->addWidget(CS);
    }
    bottom->addStretch();
    BitBtn_sh = button(this, "BitBtn_sh", QStringLiteral("审核通过"));
    BitBtn_fsh = button(this, "BitBtn_fsh", QStringLiteral("取消审核"));
    bottom->addWidget(BitBtn_sh);
    bottom->addWidget(BitBtn_fsh);
    main->addLayout(bottom);

    connect(Edit_id, &QLineEdit::textChanged, this, [this] {
        guarded(this, [this] {
            const QString number = Edit_id->text();
            if (showing_ || number.isEmpty() || number == doc_->number())
                return;
            fillHandlers();
            doc_->load(number);
        });
    });
    connect(DBDateTimeEditEh2, &QDateEdit::dateChanged, this, [this](const QDate& d) { headerEdited("RQ", d); });
    connect(JBR, &QComboBox::currentTextChanged, this, [this](const QString& t) { headerEdited("JBR", t); });
    connect(DBMemo1, &QLineEdit::textEdited, this, [this](const QString& t) { headerEdited("BZ", t); });
    connect(KHBM, &QLineEdit::editingFinished, this, [this] {
        if (showing_ || !KHBM->isModified())
            return;
        KHBM->setModified(false);
        const QString code = KHBM->text().trimmed();
        if (code.isEmpty())
            return;
        guarded(this, [&] {
            if (!doc_->enterPartyCode(code))
                KHBM->setFocus();
        });
    });
    connect(khxz, &QPushButton::clicked, this, [this] { guarded(this, [this] { khxzClicked(); }); });
    if (CheckBox3) {
        connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
            if (!showing_ && !doc_->setUseBalance(on))
                showHeader();
        });
    }
    connect(BitBtn_sh, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn_shClick(); }); });
    connect(BitBtn_fsh, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn_fshClick(); }); });
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != DBGridEh1 && !DBGridEh1->isAncestorOf(w))
            w->installEventFilter(this);
}

void SettlementWindow::fillHandlers()
{
    showing_ = true;
    listEmployeeNames(JBR);
    showing_ = false;
}

void SettlementWindow::headerEdited(const char* column, const QVariant& value)
{
    if (showing_ || !doc_->isOpen())
        return;
    if (!doc_->setHeader(QString::fromLatin1(column), value))
        showHeader();
}

void SettlementWindow::showHeader()
{
    showing_ = true;
    const bool open = doc_->isOpen();
    const db::RecordSet& h = doc_->header();
    auto text = [&](QStringView c) { return open ? h.text(0, c) : QString(); };
    if (Edit_id->text() != doc_->number())
        Edit_id->setText(doc_->number());
    DBDateTimeEditEh2->setDate(open ? h.value(0, u"RQ").toDate() : QDate());
    KHBM->setText(text(config_.spec->partyCode));
    KHMC->setText(text(config_.spec->partyName));
    if (TYE)
        TYE->setText(amountText(doc_->partyBalance()));
    if (JBR->findText(text(u"JBR")) < 0 && !text(u"JBR").isEmpty())
        JBR->addItem(text(u"JBR"));
    JBR->setCurrentText(text(u"JBR"));
    zdr->setText(text(u"ZDR"));
    DBMemo1->setText(text(u"BZ"));
    if (CheckBox3)
        CheckBox3->setChecked(doc_->usesBalance());
    showing_ = false;
    showAmounts();
}

void SettlementWindow::showAmounts()
{
    const bool open = doc_->isOpen();
    SS->setText(open ? amountText(doc_->header().value(0, u"SS")) : QString());
    if (CS)
        CS->setText(open ? amountText(doc_->header().value(0, u"CS")) : QString());
}

void SettlementWindow::ShowSHState()
{
    const bool open = doc_->isOpen();
    const bool approved = doc_->isApproved();
    const bool editable = doc_->canEdit();
    BitBtn_sh->setEnabled(open && !approved);
    BitBtn_fsh->setEnabled(open && approved);
    for (QWidget* w : {static_cast<QWidget*>(KHBM), static_cast<QWidget*>(khxz), static_cast<QWidget*>(CheckBox3),
                       findChild<QWidget*>("nbInsert"), findChild<QWidget*>("nbDelete")})
        if (w)
            w->setEnabled(editable);
    // Date, handled-by and remark stay open on an approved document; nothing is open without one.
    for (QWidget* w : std::initializer_list<QWidget*>{DBDateTimeEditEh2, JBR, DBMemo1})
        w->setEnabled(open);
    DBGridEh1->setReadOnly(!editable);
    model_->setReadOnly(!editable);
}

void SettlementWindow::openNumber(const QString& number)
{
    Edit_id->setText(number);
}

void SettlementWindow::partyChosen(const QString& code, const QString& name)
{
    doc_->setParty(code, name);
}

void SettlementWindow::SpeedButton2Click()
{
    fillHandlers();
    doc_->newDocument();
    KHBM->setFocus();
}

bool SettlementWindow::SpeedButton1Click()
{
    DBGridEh1->commitEdit();
    if (!doc_->save())
        return false;
    ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), MsgIcon::Information);
    return true;
}

void SettlementWindow::SpeedButton3Click()
{
    doc_->deleteDocument();
}

void SettlementWindow::SpeedButton4Click()
{
    print::designPrintFormat(config_.printCode, this);
}

bool SettlementWindow::printGuard()
{
    const db::RecordSet& h = doc_->header();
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
    DBGridEh1->commitEdit();
    if (!printGuard())
        return;
    if (doc_->lines().rowCount() == 0) {
        ui().message(QStringLiteral("请先选择单据！"), QStringLiteral("提示"), MsgIcon::Information);
        return;
    }
    print::DocumentPrint job;
    job.code = config_.printCode;
    job.title = config_.caption;
    job.save = [this] { return doc_->write(); };
    print::RecordSetData header(doc_->header());
    print::RecordSetData lines(doc_->lines());
    job.data.addDataSet(config_.spec->headerTable, header);
    job.data.addDataSet(config_.spec->lineTable, lines);
    job.table = &lines;
    job.parent = this;
    print::printDocument(app().db(), job);
}

void SettlementWindow::BitBtn_shClick()
{
    DBGridEh1->commitEdit();
    doc_->approve(PostingOperation::Approve);
}

void SettlementWindow::BitBtn_fshClick()
{
    doc_->approve(PostingOperation::Cancel);
}

bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            if (auto* w = qobject_cast<QWidget*>(watched); w && !qobject_cast<QPushButton*>(w)) {
                focusNextChild();
                return true;
            }
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void SettlementWindow::closeEvent(QCloseEvent* e)
{
    DBGridEh1->commitEdit();
    if (!doc_->confirmClose()) {
        e->ignore();
        return;
    }
    ChildWindow::closeEvent(e);
}

// ---- Tskd

namespace {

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
    if (!document().canEdit())
        return;
    document().setPartyBalance(balance);
    partyChosen(code, name);
}

void Tskd::khxzClicked()
{
    if (!document().canEdit())
        return;
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TSKD"), app().login().DefaultWarehouse, QString(), this});
}

bool Tskd::printGuard()
{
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
    if (ChooseSupplier(QStringLiteral("TFKD"), code, name))
        partyChosen(code, name);
}

}  // namespace lanxu::cash
