/*
 * Builds the recharge form and keeps it in step with a RechargeDocument. Edits go into the
 * document through setHeader, setMember and the toolbar and approval handlers, and every
 * documentChanged signal repaints all controls through showDocument. The showing_ flag is up while
 * showDocument fills the controls, so the date handler and the number and member boxes ignore
 * values the window writes itself. A function-local pointer records the newest window for the
 * member picker's hand-back through existing() and memberChosen. The event filter sits on the
 * window and its children; it turns Enter into moving on and hands Ctrl+Numpad0 to the main
 * window.
 */
#include "cash/recharge_window.h"

#include "base/operator_ui.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "services/caller_tags.h"
#include "session/app_context.h"
#include "ui/bound_box.h"
#include "ui/documents/document_controls.h"
#include "ui/documents/number_box.h"
#include "ui/documents/party_code_box.h"
#include "ui/focus_rules.h"
#include "ui/shell/main_window.h"
#include "ui/date_edit.h"

#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace lanxu::cash {

namespace {

// A QPointer turns null when its window is destroyed, so existing() then returns nullptr; each new
// window overwrites it.
QPointer<TCZD>& rechargeWindow()
{
    static QPointer<TCZD> window;
    return window;
}

// Gives empty text whenever Decimal::fromValue yields nothing, so such a box is left blank rather
// than showing 0.
QString numberText(const QVariant& v)
{
    const auto d = Decimal::fromValue(v);
    return d ? d->normalized().toString() : QString();
}

}  // namespace

TCZD* TCZD::existing()
{
    return rechargeWindow();
}

TCZD::TCZD(QWidget* owner)
    : ChildWindow(owner, QStringLiteral("TCZD"), QStringLiteral("客户充值单")), doc_(app().db(), this)
{
    // Set before build(), so the newest window is the one the picker hands its choice back to.
    rechargeWindow() = this;
    build();
    // Connected before the first repaint, which shows the state the document starts in, with
    // enabling driven by isOpen() and isApproved().
    connect(&doc_, &RechargeDocument::documentChanged, this, &TCZD::showDocument);
    showDocument();
}

TCZD::~TCZD() = default;

void TCZD::build()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    main->addLayout(documentToolBar(this, {{"SpeedButton1", "新增[&A]"},
                                           {"SpeedButton2", "保存[&S]"},
                                           {"SpeedButton6", "删除[&D]"},
                                           {"SpeedButton4", "设计[&J]"},
                                           {"SpeedButton5", "打印[&P]"},
                                           {"SpeedButton3", "退出[&E]"}}));
    onButton(this, "SpeedButton1", &TCZD::SpeedButton1Click);
    onButton(this, "SpeedButton2", &TCZD::SpeedButton2Click);
    onButton(this, "SpeedButton6", &TCZD::SpeedButton6Click);
    onButton(this, "SpeedButton4", &TCZD::SpeedButton4Click);
    onButton(this, "SpeedButton5", &TCZD::SpeedButton5Click);
    // Exit goes through QWidget::close, so closeEvent and its confirmClose question run just as
    // for the title bar's close.
    connect(findChild<QPushButton*>("SpeedButton3"), &QPushButton::clicked, this, &QWidget::close);

    auto box = [this](const char* name, bool enabled = true) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setEnabled(enabled);
        return e;
    };
    Edit_ID = box("Edit_ID");
    limitToColumn(Edit_ID, u"CZD_ZB", u"ID");
    RQ = new DateEdit(this);
    RQ->setObjectName(QStringLiteral("RQ"));
    RQ->setCalendarPopup(true);
    KHBM = box("KHBM");
    limitToColumn(KHBM, u"CZD_ZB", u"KHBM");
    xmxz = new QPushButton(QStringLiteral("..."), this);
    xmxz->setObjectName(QStringLiteral("xmxz"));
    xmxz->setFixedWidth(28);
    KHMC = box("KHMC", false);
    SRD_JE = box("SRD_JE");
    TYE = box("TYE", false);
    TSYJF = box("TSYJF", false);
    ZS_JE = box("ZS_JE");
    ZS_JF = box("ZS_JF");
    ZJE = box("ZJE", false);
    DBMemo1 = box("DBMemo1");
    limitToColumn(DBMemo1, u"CZD_ZB", u"BZ");
    // Numbers only: an optional sign, twelve whole digits, two decimals.
    const QRegularExpression amount(QStringLiteral("-?\\d{0,12}(\\.\\d{0,2})?"));
    // The points box uses the same pattern, so bonus points also take up to two decimals: "12.345"
    // is rejected, while "-" or "12." are accepted while typing.
    for (QLineEdit* e : {SRD_JE, ZS_JE, ZS_JF})
        e->setValidator(new QRegularExpressionValidator(amount, e));

    auto* grid = new QGridLayout;
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    grid->addWidget(label("单号："), 0, 0);
    grid->addWidget(Edit_ID, 0, 1);
    grid->addWidget(label("日期："), 0, 2);
    grid->addWidget(RQ, 0, 3);
    auto* member = new QHBoxLayout;
    member->setSpacing(0);
    member->addWidget(KHBM);
    member->addWidget(xmxz);
    grid->addWidget(label("客户："), 1, 0);
    grid->addLayout(member, 1, 1);
    grid->addWidget(KHMC, 1, 2, 1, 2);
    grid->addWidget(label("金额："), 2, 0);
    grid->addWidget(SRD_JE, 2, 1);
    grid->addWidget(label("元"), 2, 2);
    grid->addWidget(label("余额："), 2, 3);
    grid->addWidget(TYE, 2, 4);
    grid->addWidget(label("赠送："), 3, 0);
    grid->addWidget(ZS_JE, 3, 1);
    grid->addWidget(label("元"), 3, 2);
    grid->addWidget(label("剩余积分："), 3, 3);
    grid->addWidget(TSYJF, 3, 4);
    grid->addWidget(label("赠送积分："), 4, 0);
    grid->addWidget(ZS_JF, 4, 1);
    grid->addWidget(label("总金额："), 5, 0);
    grid->addWidget(ZJE, 5, 1);
    grid->addWidget(label("元"), 5, 2);
    grid->addWidget(label("备注："), 6, 0);
    grid->addWidget(DBMemo1, 6, 1, 1, 4);
    main->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("审核通过"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("取消审核"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    main->addLayout(buttons);
    main->addStretch();

    NumberBox::Handlers number;
    number.number = [this] { return doc_.number(); };
    // Stored means the shown number already has a row, which a new document does not have yet.
    number.stored = [this] { return doc_.isOpen() && !doc_.isNew(); };
    number.open = [this](const QString& n) {
        guarded(this, [&] {
            // An emptied number closes the document and any other number loads it, both run inside
            // guarded.
            if (n.isEmpty())
                doc_.close();
            else
                doc_.load(n);
        });
    };
    // The box reports itself inactive while showDocument writes the number into it.
    number.active = [this] { return !showing_; };
    numberBox_ = new NumberBox(Edit_ID, std::move(number));
    // setDate in showDocument also emits dateChanged, hence the showing_ test; the remark box
    // needs none because textEdited fires only on the operator's typing.
    connect(RQ, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!showing_)
            doc_.setHeader(u"RQ", d);
    });
    connect(DBMemo1, &QLineEdit::textEdited, this, [this](const QString& t) { doc_.setHeader(u"BZ", t); });
    PartyCodeBox::Handlers memberCode;
    memberCode.documentCode = [this] { return doc_.isOpen() ? doc_.header().text(0, u"KHBM") : QString(); };
    memberCode.lookUp = [this](const QString& code) { guarded(this, [&] { KHBMExit(code); }); };
    // Clearing the code box drops the member together with its balance and points.
    memberCode.emptied = [this] { doc_.setMember(QString(), QString(), QVariant(), QVariant()); };
    // Member look-ups run only for an open, unapproved document and never during a repaint.
    memberCode.active = [this] { return !showing_ && doc_.isOpen() && !doc_.isApproved(); };
    memberBox_ = new PartyCodeBox(KHBM, std::move(memberCode));
    connect(xmxz, &QPushButton::clicked, this, [this] { guarded(this, [this] { xmxzClick(); }); });
    connect(SRD_JE, &QLineEdit::textEdited, this, [this] { amountEdited(SRD_JE, "JE"); });
    connect(ZS_JE, &QLineEdit::textEdited, this, [this] { amountEdited(ZS_JE, "ZS"); });
    connect(ZS_JF, &QLineEdit::textEdited, this, [this] { amountEdited(ZS_JF, "ZSJF"); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { BitBtn2Click(); }); });

    // The read-only boxes (name, balance, points, total) are left out of the tab chain.
    const QList<QWidget*> order{Edit_ID, RQ, KHBM, xmxz, SRD_JE, ZS_JE, ZS_JF, DBMemo1, BitBtn1, BitBtn2};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Only controls that exist at this point are filtered; a child created later would not get the
    // Enter handling.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void TCZD::placeInFrame()
{
    // Fixed 550 x 325 at the frame's top-left corner.
    frame()->setGeometry(QRect(0, 0, 550, 325));
}

void TCZD::amountEdited(QLineEdit* box, const char* column)
{
    if (showing_)
        return;
    const auto value = Decimal::parse(box->text());
    const QString text = box->text().trimmed();
    // A lone "-" or "." is no number yet: counted as empty until it is one.
    doc_.setHeader(QString::fromLatin1(column), text.isEmpty() || !value ? QVariant() : QVariant::fromValue(*value));
    // The total is read back from the header, where setHeader has remade ZJE: JE 100 with ZS "20"
    // gives 120, and JE 100 with ZS "-" counts the bonus as empty and gives 100.
    ZJE->setText(numberText(doc_.header().value(0, u"ZJE")));
}

void TCZD::showDocument()
{
    // Raised for the whole repaint so that the change signals of the boxes being filled are not
    // taken as edits; it must be lowered at the end, or every later edit would be ignored.
    showing_ = true;
    const bool open = doc_.isOpen();
    const bool approved = doc_.isApproved();
    const db::RecordSet& h = doc_.header();
    auto text = [&](QStringView c) { return open ? h.text(0, c) : QString(); };
    auto number = [&](QStringView c) { return open ? numberText(h.value(0, c)) : QString(); };
    if (Edit_ID->text() != doc_.number())
        Edit_ID->setText(doc_.number());
    // A closed document shows a null date.
    RQ->setDate(open ? h.value(0, u"RQ").toDate() : QDate());
    KHBM->setText(text(u"KHBM"));
    KHMC->setText(text(u"KH"));
    // Balance and points come from the document's own fields, not the header row, as they stood
    // when the member was taken.
    TYE->setText(numberText(doc_.memberBalance()));
    TSYJF->setText(numberText(doc_.memberPoints()));
    for (auto [box, column] : {std::pair{SRD_JE, u"JE"}, std::pair{ZS_JE, u"ZS"}, std::pair{ZS_JF, u"ZSJF"},
                               std::pair{ZJE, u"ZJE"}})
        box->setText(number(column));
    DBMemo1->setText(text(u"BZ"));
    // A credited recharge keeps its member and amounts until it is cancelled.
    for (QWidget* w : std::initializer_list<QWidget*>{KHBM, xmxz, SRD_JE, ZS_JE, ZS_JF})
        w->setEnabled(open && !approved);
    RQ->setEnabled(open);
    DBMemo1->setEnabled(open);
    BitBtn1->setEnabled(open && !approved);
    BitBtn2->setEnabled(open && approved);
    showing_ = false;
}

void TCZD::openNumber(const QString& number)
{
    numberBox_->setNumber(number);
}

void TCZD::KHBMExit(const QString& text)
{
    // When the typed code matches the held one (held "1001", typed "1001"), the look-up is exact
    // and re-reads that member's balance and points instead of searching more widely.
    const bool same = PartyCodeBox::sameCode(text, doc_.header().text(0, u"KHBM"));
    switch (doc_.lookUpMember(text, same)) {
    case RechargeDocument::Found::One:
        break;
    case RechargeDocument::Found::None:
        // Focus returns to the code box so the operator can type over the code.
        focusToTypeOver(KHBM);
        break;
    case RechargeDocument::Found::Several:
        // The member held so far is not the one meant: nothing is saved for it unless chosen.
        doc_.setMember(QString(), QString(), QVariant(), QVariant());
        // The picker gets the caller tag, the operator's default warehouse, the typed text as its
        // filter and this window; its choice arrives through memberChosen.
        showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TCZD"), app().login().DefaultWarehouse, text, this});
        break;
    }
}

bool TCZD::memberTaken()
{
    // True only for a non-empty held code that matches the box text, so an empty box or an
    // unresolved code counts as not taken.
    const QString code = doc_.isOpen() ? doc_.header().text(0, u"KHBM") : QString();
    return !code.isEmpty() && PartyCodeBox::sameCode(KHBM->text().trimmed(), code);
}

void TCZD::xmxzClick()
{
    // The same conditions as the button's enabling, checked again because the handler is public.
    if (!doc_.isOpen() || doc_.isApproved())
        return;
    showPicker(QStringLiteral("Txzkh"), {QStringLiteral("TCZD"), app().login().DefaultWarehouse, QString(), this});
}

void TCZD::memberChosen(const QString& code, const QString& name, const QVariant& balance, const QVariant& points)
{
    doc_.setMember(code, name, balance, points);
}

void TCZD::SpeedButton1Click()
{
    doc_.newDocument();
    focusToTypeOver(KHBM);
}

bool TCZD::SpeedButton2Click()
{
    // takeTyped resolves a code typed but not yet looked up; when that fails, the save is not
    // attempted.
    return memberBox_->takeTyped() && doc_.save();
}

void TCZD::SpeedButton6Click()
{
    doc_.deleteDocument();
}

void TCZD::SpeedButton4Click()
{
    print::designPrintFormat(QStringLiteral("czd"), this);
}

void TCZD::SpeedButton5Click()
{
    // There is nothing to print without an open document.
    if (!doc_.isOpen())
        return;
    print::DocumentPrint job;
    job.code = QStringLiteral("czd");
    job.title = windowTitle();
    // The print route gets the same handler as 保存, including the take-over of a typed member code.
    job.save = [this] { return SpeedButton2Click(); };
    // This data set lives on the stack; job.table points at it, and printDocument is called before
    // it goes out of scope.
    print::RecordSetData header(doc_.header());
    job.data.addDataSet(QStringLiteral("CZD_ZB"), header);
    job.table = &header;
    job.followDirectPrintSetting = false;
    job.parent = this;
    print::printDocument(app().db(), job);
}

void TCZD::BitBtn1Click()
{
    // As with saving, an unresolved typed code stops the approval.
    if (!memberBox_->takeTyped())
        return;
    doc_.approve();
}

void TCZD::BitBtn2Click()
{
    doc_.cancelApproval();
}

bool TCZD::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Unlike windowKey, extra modifiers are allowed here, so Ctrl+Shift+Numpad0 also matches;
        // the key is consumed even when no main window or BitBtn4 is found.
        if (key->key() == Qt::Key_0 && (key->modifiers() & Qt::ControlModifier) &&
            (key->modifiers() & Qt::KeypadModifier)) {
            if (Tform1* main = form1())
                if (auto* stock = main->findChild<QPushButton*>(QStringLiteral("BitBtn4")))
                    stock->click();
            return true;
        }
        numberBox_->keyPressed(watched, event);  // Enter there reads the recharge anew, then moves on
        // The window sees keys first: Enter moves on from any control, buttons too. From the
        // member code it goes past "..." to the amount once a member came of the code.
        if (isEnterKey(key) && isAncestorOf(qobject_cast<QWidget*>(watched))) {
            if (watched == KHBM && SRD_JE->isEnabled()) {
                focusToTypeOver(SRD_JE);  // leaving the box looks the member up
                // If the look-up found no member or several, focus goes back to the code box
                // instead of the amount.
                if (!memberTaken())
                    focusToTypeOver(KHBM);
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void TCZD::closeEvent(QCloseEvent* e)
{
    // A refused close ignores the event, so the window and its document stay open.
    if (!doc_.confirmClose()) {
        e->ignore();
        return;
    }
    ChildWindow::closeEvent(e);
}

}  // namespace lanxu::cash
