/*
 * Builds the widgets for the income and expense documents. IncomeExpenseWindow lays out a form
 * over an IncomeExpenseDocument, and TSRD and TZCD are that window fixed to one spec, each kept in
 * a static pointer so existing() can find it. Typed item and remark text go to the document at
 * once, the amount goes when editing ends, and the date goes on each change. The document's
 * documentChanged signal makes showDocument refill every box, and showing_ is set while the code
 * itself fills boxes so the change handlers write nothing back. Txz_xm lists the BM_XM items of
 * one kind and hands the chosen one back through a caller tag.
 */
#include "cash/income_expense_window.h"

#include "base/operator_ui.h"
#include "cash/window_keys.h"
#include "db/schema.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "services/caller_tags.h"
#include "session/app_context.h"
#include "ui/bound_box.h"
#include "ui/documents/number_box.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"
#include "ui/date_edit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace lanxu::cash {

namespace {

const QString Hint = QStringLiteral("提示");

// QPointer resets to null when the window is destroyed, so existing() then returns null.
QPointer<TSRD>& incomeWindow()
{
    static QPointer<TSRD> w;
    return w;
}

QPointer<TZCD>& expenseWindow()
{
    static QPointer<TZCD> w;
    return w;
}

QPushButton* toolButton(QWidget* parent, QHBoxLayout* row, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    // Tool buttons take no focus: a click leaves focus in the form box, so Save and close take a
    // pending amount themselves.
    b->setFocusPolicy(Qt::NoFocus);
    row->addWidget(b);
    return b;
}

// 'maxLength' -1: the box is bound to a column, which sets it.
QLineEdit* lineEdit(QWidget* parent, const QString& name, int maxLength = -1)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    if (maxLength >= 0)
        e->setMaxLength(maxLength);
    return e;
}

}  // namespace

IncomeExpenseWindow::IncomeExpenseWindow(QWidget* owner, const IncomeExpenseSpec& spec)
    : ChildWindow(owner, spec.name, spec.caption), doc_(std::make_unique<IncomeExpenseDocument>(app().db(), spec))
{
    // build creates the boxes before the signal is connected. The first showDocument shows the
    // empty document with its inputs disabled.
    build();
    connect(doc_.get(), &IncomeExpenseDocument::documentChanged, this, &IncomeExpenseWindow::showDocument);
    showDocument();
}

void IncomeExpenseWindow::build()
{
    const IncomeExpenseSpec& spec = doc_->spec();
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);
    auto* tools = new QHBoxLayout;
    QPushButton* add = toolButton(this, tools, "SpeedButton1", QStringLiteral("新增[&A]"));
    QPushButton* save = toolButton(this, tools, "SpeedButton2", QStringLiteral("保存[&S]"));
    QPushButton* del = toolButton(this, tools, "SpeedButton6", QStringLiteral("删除[&D]"));
    QPushButton* design = toolButton(this, tools, "SpeedButton4", QStringLiteral("设计[&J]"));
    QPushButton* print = toolButton(this, tools, "SpeedButton5", QStringLiteral("打印[&P]"));
    QPushButton* exit = toolButton(this, tools, "SpeedButton3", QStringLiteral("退出[&E]"));
    tools->addStretch();
    main->addLayout(tools);

    auto* form = new QGridLayout;
    item = lineEdit(this, spec.itemBox);
    limitToColumn(item, spec.table, u"XM");
    xmxz = new QPushButton(QStringLiteral("..."), this);
    xmxz->setObjectName(QStringLiteral("xmxz"));
    xmxz->setFixedWidth(28);
    // The amount box is not bound to a column, so it gets its own length; the item and remark
    // boxes take theirs from the table.
    amount = lineEdit(this, spec.amountBox, 20);
    DBMemo1 = lineEdit(this, QStringLiteral("DBMemo1"));
    limitToColumn(DBMemo1, spec.table, u"BZ");
    Edit_ID = lineEdit(this, QStringLiteral("Edit_ID"), 16);
    RQ = new DateEdit(this);
    RQ->setObjectName(QStringLiteral("RQ"));
    RQ->setCalendarPopup(true);
    auto* itemRow = new QHBoxLayout;
    itemRow->setSpacing(0);
    itemRow->addWidget(item);
    itemRow->addWidget(xmxz);
    auto* amountRow = new QHBoxLayout;
    amountRow->addWidget(amount);
    amountRow->addWidget(new QLabel(QStringLiteral("元"), this));
    form->addWidget(new QLabel(QStringLiteral("项目："), this), 0, 0);
    form->addLayout(itemRow, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("金额："), this), 1, 0);
    form->addLayout(amountRow, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("备注："), this), 2, 0);
    form->addWidget(DBMemo1, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("单号："), this), 3, 0);
    form->addWidget(Edit_ID, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("日期："), this), 4, 0);
    form->addWidget(RQ, 4, 1);
    main->addLayout(form);
    main->addStretch();
    for (QWidget* w : std::initializer_list<QWidget*>{item, amount, DBMemo1, Edit_ID, RQ})
        w->setFocusPolicy(Qt::StrongFocus);
    // Enter and Tab go from the item to the amount; "..." is for the mouse, like the tool buttons.
    xmxz->setFocusPolicy(Qt::NoFocus);
    setTabOrder(item, amount);
    setTabOrder(amount, DBMemo1);
    setTabOrder(DBMemo1, Edit_ID);
    setTabOrder(Edit_ID, RQ);

    connect(add, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton1Click(); }); });
    connect(save, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton2Click(); }); });
    connect(del, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton6Click(); }); });
    connect(design, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton4Click(); }); });
    connect(print, &QPushButton::clicked, this, [this] { guarded(this, [this] { SpeedButton5Click(); }); });
    // Exit goes straight to close, so closeEvent's unsaved check runs for it as it does for the
    // window's own close button.
    connect(exit, &QPushButton::clicked, this, &QWidget::close);
    connect(xmxz, &QPushButton::clicked, this, [this] { guarded(this, [this] { xmxzClick(); }); });

    NumberBox::Handlers number;
    number.number = [this] { return doc_->number(); };
    number.stored = [this] { return doc_->isOpen() && !doc_->isNew(); };
    number.open = [this](const QString& n) { guarded(this, [&] { doc_->load(n); }); };
    // The number box is inactive while this window fills the boxes itself.
    number.active = [this] { return !showing_; };
    numberBox_ = new NumberBox(Edit_ID, std::move(number));
    // textEdited fires only for typing and not for setText, so showDocument's filling writes
    // nothing back.
    connect(item, &QLineEdit::textEdited, this, [this](const QString& t) { doc_->set(u"XM", t); });
    connect(DBMemo1, &QLineEdit::textEdited, this, [this](const QString& t) { doc_->set(u"BZ", t); });
    // The amount is taken once editing ends, and only when the text changed since it was last
    // shown or taken.
    connect(amount, &QLineEdit::editingFinished, this, [this] {
        if (!showing_ && amount->isModified())
            takeAmount();
    });
    // dateChanged also fires on setDate, hence the showing_ test.
    connect(RQ, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!showing_)
            doc_->set(u"RQ", d);
    });

    // Every child that exists at this point gets the filter, so keys pressed in any box reach
    // eventFilter.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

void IncomeExpenseWindow::showDocument()
{
    showing_ = true;
    const bool open = doc_->isOpen();
    const db::RecordSet& r = doc_->record();
    // Edit_ID is rewritten only when it differs, as when save replaced the number.
    if (Edit_ID->text() != doc_->number())
        Edit_ID->setText(doc_->number());
    item->setText(open ? r.text(0, u"XM") : QString());
    DBMemo1->setText(open ? r.text(0, u"BZ") : QString());
    amount->setText(open && !r.value(0, u"JE").isNull() ? doc_->amount().normalized().toString() : QString());
    // Cleared so the shown amount is not taken back as a typed one.
    amount->setModified(false);
    RQ->setDate(open ? r.value(0, u"RQ").toDate() : QDate());
    // Edit_ID stays enabled, so a number can be typed while no document is open.
    for (QWidget* w : std::initializer_list<QWidget*>{item, xmxz, amount, DBMemo1, RQ})
        w->setEnabled(open);
    showing_ = false;
    showAmountColour();
}

void IncomeExpenseWindow::showAmountColour()
{
    QPalette p = amount->palette();
    // A negative amount shows red; any other amount uses the window's own text colour.
    p.setColor(QPalette::Text, doc_->isOpen() && doc_->amount().isNegative() ? QColor(Qt::red)
                                                                             : palette().color(QPalette::Text));
    amount->setPalette(p);
}

bool IncomeExpenseWindow::takeAmount()
{
    const QString text = amount->text().trimmed();
    // Cleared first, so a later editingFinished or close does not parse the same text again.
    amount->setModified(false);
    if (!doc_->isOpen())
        return true;
    // An emptied box stores null, not 0, and the document then refuses to save.
    if (text.isEmpty()) {
        doc_->set(u"JE", QVariant());
        showAmountColour();
        return true;
    }
    // Example with a column scale of 2: "3.456" is stored as 3.46, and the box then shows the
    // stored value.
    const auto value = Decimal::parse(text);
    if (!value) {
        // On bad text the box goes back to the stored amount, or to empty when none is stored.
        showing_ = true;
        amount->setText(doc_->record().value(0, u"JE").isNull() ? QString() : doc_->amount().normalized().toString());
        showing_ = false;
        ui().showError(QStringLiteral("“%1”不是有效的浮点数").arg(text), this);
        return false;
    }
    // As typed, to the places the column keeps; the box shows what is stored.
    doc_->set(u"JE", QVariant::fromValue(value->rounded(db::findColumn(doc_->spec().table, u"JE")->scale)));
    showing_ = true;
    amount->setText(doc_->amount().normalized().toString());
    amount->setModified(false);
    showing_ = false;
    showAmountColour();
    return true;
}

void IncomeExpenseWindow::openNumber(const QString& number)
{
    numberBox_->setNumber(number);
}

void IncomeExpenseWindow::setItem(const QString& name)
{
    if (!doc_->isOpen())
        return;
    // setText does not emit textEdited, so the document is set directly.
    doc_->set(u"XM", name);
    item->setText(name);
}

void IncomeExpenseWindow::SpeedButton1Click()
{
    Edit_ID->setText(doc_->nextNumber());
    focusToTypeOver(item);
}

bool IncomeExpenseWindow::SpeedButton2Click()
{
    // A typed amount is taken first, because a tool-button click leaves focus in the box and
    // editingFinished may not have fired. A bad amount stops the save.
    if (amount->isModified() && !takeAmount())
        return false;
    const bool saved = doc_->save();
    // When only the amount is missing, the cursor goes to the amount box.
    if (!saved && doc_->hasItem() && !doc_->hasAmount())
        amount->setFocus();
    return saved;
}

void IncomeExpenseWindow::SpeedButton6Click()
{
    doc_->deleteDocument();
}

void IncomeExpenseWindow::SpeedButton4Click()
{
    print::designPrintFormat(doc_->spec().designCode, this);
}

void IncomeExpenseWindow::SpeedButton5Click()
{
    if (!doc_->isOpen())
        return;
    print::DocumentPrint job;
    job.code = doc_->spec().printCode;
    job.title = doc_->spec().caption;
    // The print job gets the Save handler as its save step, so it uses the same checks and
    // messages.
    job.save = [this] { return SpeedButton2Click(); };
    // Wraps the single row's record set and lives only for this call.
    print::RecordSetData header(doc_->record());
    job.data.addDataSet(doc_->spec().table, header);
    job.table = &header;
    job.followDirectPrintSetting = false;
    job.parent = this;
    print::printDocument(app().db(), job);
}

void IncomeExpenseWindow::xmxzClick()
{
    Txz_xm picker(this, app().db());
    // "T" lists expense items and "F" lists income items; see itemListSql.
    picker.ItemKind = doc_->spec().expenseItems ? QStringLiteral("T") : QStringLiteral("F");
    picker.CallerTag = doc_->spec().pickerTag;
    picker.exec();
}

bool IncomeExpenseWindow::eventFilter(QObject* watched, QEvent* event)
{
    // The number box sees each event first. Its result is ignored, so the event still goes on to
    // the key handling below.
    numberBox_->keyPressed(watched, event);  // Enter there reads the slip anew, then moves on
    if (windowKey(watched, event, [this] { focusNextChild(); }))
        return true;
    return ChildWindow::eventFilter(watched, event);
}

void IncomeExpenseWindow::closeEvent(QCloseEvent* e)
{
    // A typed amount is taken first, so isUnsaved sees it.
    if (amount->isModified() && doc_->isOpen())
        takeAmount();
    // The question comes only when a number is in the box and there are unsaved edits. No is the
    // default, and any answer but Yes keeps the window open.
    if (!Edit_ID->text().isEmpty() && doc_->isUnsaved() &&
        ui().ask(QStringLiteral("当前还没有保存，是否关闭当前窗口？"), Hint, MsgIcon::Information, Buttons::YesNo,
                 Answer::No, this) != Answer::Yes) {
        e->ignore();
        return;
    }
    ChildWindow::closeEvent(e);
}

void IncomeExpenseWindow::placeInFrame()
{
    frame()->setGeometry(QRect(QPoint(0, 0), QSize(550, 325)));
}

TSRD::TSRD(QWidget* owner) : IncomeExpenseWindow(owner, incomeSpec())
{
    // Registering here lets existing() find the open income window.
    incomeWindow() = this;
}

TSRD* TSRD::existing()
{
    return incomeWindow();
}

TZCD::TZCD(QWidget* owner) : IncomeExpenseWindow(owner, expenseSpec())
{
    expenseWindow() = this;
}

TZCD* TZCD::existing()
{
    return expenseWindow();
}

QString itemListSql(const QString& kind, QVariantList& params)
{
    // "T" selects SZ true. Any other kind selects SZ null or false, so items with no SZ count as
    // income. The parameter is appended to the caller's list.
    if (kind == QLatin1String("T")) {
        params << true;
        return QStringLiteral("select * from bm_xm where SZ = ? order by bm");
    }
    params << false;
    return QStringLiteral("select * from bm_xm where SZ IS NULL OR SZ = ? order by bm");
}

Txz_xm::Txz_xm(QWidget* parent, db::Database& db)
    : PickerWindow(parent, QStringLiteral("Txz_xm"), QStringLiteral("项目选择"), static_cast<PickerController*>(nullptr),
                   PickerLayout{false, true, false}),
      list_(new PickerController(db, {QStringLiteral("BM"), QStringLiteral("MC")}, this))
{
    // The base gets no controller because list_ is built only after it; attach hands list_ over
    // here.
    attach(list_);
    // The SZ column shows as a check box headed 支出.
    grid::GridColumn spending = pickerColumn("SZ", QStringLiteral("支出"), 50);
    spending.checkBox = true;
    grid()->setColumns({pickerColumn("BM", QStringLiteral("编码"), 90), pickerColumn("MC", QStringLiteral("项目名称"), 300),
                        spending});
    resize(613, 387);
}

void Txz_xm::showEvent(QShowEvent* e)
{
    // The list is read again each time the picker is shown, using the current ItemKind.
    readListOrClose([this] {
        QVariantList params;
        const QString sql = itemListSql(ItemKind, params);
        list_->open(QStringLiteral("BM_XM"), sql, params);
    });
    // Centred on the primary screen's available area when there is a primary screen.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    PickerWindow::showEvent(e);
    filterBox()->setFocus();
}

void Txz_xm::hideEvent(QHideEvent* e)
{
    // Cleared on hide, so the next opening starts with no filter.
    filterBox()->clear();
    PickerWindow::hideEvent(e);
}

void Txz_xm::takeChoice()
{
    // handBack gets the caller tags for this picker's object name and the chosen tag; when it
    // returns false, the dialog is rejected.
    if (list_->handBack(callerTags(objectName()), CallerTag))
        accept();
    else
        reject();
}

}  // namespace lanxu::cash
