/*
 * Builds and drives the controls shared by document windows over a HeaderDocument: tool bar,
 * header boxes, remark box, line grid and approval buttons. A box edit goes through headerEdited
 * to the document's setHeader, and a refused value redraws the header from the document. The
 * showing_ flag silences the boxes' handlers while the window itself fills them. Tool-bar and
 * approval actions go through runAction, which records the state, runs the action guarded and then
 * moves the focus by what changed. Work still being typed (a grid cell, a typed party code) is
 * taken in before saving, approving, printing, replacing or closing.
 */
#include "ui/documents/header_document_window.h"

#include "db/recordset_model.h"
#include "print/print_route.h"
#include "print/recordset_data.h"
#include "session/app_context.h"
#include "ui/bound_box.h"
#include "ui/documents/document_controls.h"
#include "ui/documents/number_box.h"
#include "ui/documents/party_code_box.h"
#include "ui/focus_rules.h"
#include "ui/grid/data_grid.h"
#include "ui/date_edit.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace lanxu {

HeaderDocumentWindow::HeaderDocumentWindow(QWidget* owner, const QString& name, const QString& caption,
                                           const QString& printCode, std::unique_ptr<HeaderDocument> document,
                                           MsgIcon savedIcon)
    : ChildWindow(owner, name, caption), caption_(caption), printCode_(printCode), document_(std::move(document)), savedIcon_(savedIcon)
{
    // The document also becomes a Qt child of the window.
    document_->setParent(this);
}

HeaderDocumentWindow::~HeaderDocumentWindow() = default;

void HeaderDocumentWindow::addToolBar(QVBoxLayout* main)
{
    main->addLayout(documentToolBar(this, {{"SpeedButton2", "新增[&A]"},
                                           {"SpeedButton1", "保存[&S]"},
                                           {"SpeedButton3", "删除[&D]"},
                                           {"SpeedButton4", "设计[&J]"},
                                           {"SpeedButton6", "打印[&P]"},
                                           {"SpeedButton5", "退出[&E]"}}));
    // Each of these buttons runs through runAction, so a failure is handled by guarded and the
    // focus is placed afterwards. Exit only calls close(), so closeEvent decides whether it may
    // go.
    auto operation = [this](const char* name, std::function<void()> handler) {
        connect(findChild<QPushButton*>(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, handler = std::move(handler)] { runAction(handler); });
    };
    operation("SpeedButton2", [this] { newClicked(); });
    operation("SpeedButton1", [this] { SpeedButton1Click(); });
    operation("SpeedButton3", [this] { SpeedButton3Click(); });
    operation("SpeedButton4", [this] { SpeedButton4Click(); });
    operation("SpeedButton6", [this] { SpeedButton6Click(); });
    connect(findChild<QPushButton*>("SpeedButton5"), &QPushButton::clicked, this, &QWidget::close);
}

void HeaderDocumentWindow::createHeaderBoxes()
{
    Edit_id = namedEdit(this, "Edit_id");
    Edit_id->setMaxLength(16);
    NumberBox::Handlers number;
    number.number = [this] { return document_->number(); };
    // "Stored" means an open document that has already been saved at least once, not a new one.
    number.stored = [this] { return document_->isOpen() && !document_->isNew(); };
    number.open = [this](const QString& n) { guarded(this, [&] { openTypedNumber(n); }); };
    // While the window fills its boxes (showing_), the number box neither opens nor reacts.
    number.active = [this] { return !showing_; };
    numberBox_ = new NumberBox(Edit_id, std::move(number));
    DBDateTimeEditEh2 = new DateEdit(this);
    DBDateTimeEditEh2->setObjectName("DBDateTimeEditEh2");
    DBDateTimeEditEh2->setCalendarPopup(true);
    KHBM = namedEdit(this, "KHBM");
    limitToColumn(KHBM, document_->kind().headerTable, document_->kind().partyCode);
    PartyCodeBox::Handlers party;
    party.documentCode = [this] {
        const QString& column = document_->kind().partyCode;
        // Empty when the document is closed or its kind has no party column.
        return document_->isOpen() && !column.isEmpty() ? document_->header().text(0, column) : QString();
    };
    party.lookUp = [this](const QString& code) { guarded(this, [&] { partyCodeEntered(code); }); };
    party.emptied = [this] {
        guarded(this, [this] {  // the box is the document's: emptied, the party code is gone
            // If the document refuses the empty code, the boxes are redrawn from what it holds.
            if (!document_->setHeader(document_->kind().partyCode, QVariant()))
                showHeader();
        });
    };
    party.active = [this] { return !showing_; };
    partyBox_ = new PartyCodeBox(KHBM, std::move(party));
    khxz = namedButton(this, "khxz", "...");
    khxz->setFixedWidth(28);
    KHMC = namedEdit(this, "KHMC", true);
    JBR = new QComboBox(this);
    JBR->setObjectName("JBR");
    zdr = namedEdit(this, "zdr", true);
}

void HeaderDocumentWindow::createRemarkBox()
{
    DBMemo1 = namedEdit(this, "DBMemo1");
    limitToColumn(DBMemo1, document_->kind().headerTable, u"BZ");
}

void HeaderDocumentWindow::createGrid()
{
    DBGridEh1 = new grid::DataGrid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    model_ = new db::RecordSetModel(&document_->lines(), this);
    DBGridEh1->setModel(model_);
}

void HeaderDocumentWindow::createApprovalButtons()
{
    BitBtn_sh = namedButton(this, "BitBtn_sh", QStringLiteral("审核通过"));
    BitBtn_fsh = namedButton(this, "BitBtn_fsh", QStringLiteral("取消审核"));
}

void HeaderDocumentWindow::wireControls()
{
    connect(DBDateTimeEditEh2, &QDateEdit::dateChanged, this, [this](const QDate& d) { headerEdited("RQ", d); });
    connect(JBR, &QComboBox::currentTextChanged, this, [this](const QString& t) { headerEdited("JBR", t); });
    connect(DBMemo1, &QLineEdit::textEdited, this, [this](const QString& t) { headerEdited("BZ", t); });
    // The party picker is guarded but does not go through runAction, so no focus placement follows
    // it.
    connect(khxz, &QPushButton::clicked, this, [this] { guarded(this, [this] { khxzClicked(); }); });
    connect(BitBtn_sh, &QPushButton::clicked, this, [this] { runAction([this] { BitBtn_shClick(); }); });
    connect(BitBtn_fsh, &QPushButton::clicked, this, [this] { runAction([this] { BitBtn_fshClick(); }); });
}

bool HeaderDocumentWindow::takeTypedParty()
{
    return partyBox_->takeTyped();
}

bool HeaderDocumentWindow::partyLeftByTab() const
{
    return partyBox_->leftByTab();
}

void HeaderDocumentWindow::focusAfterPartyEntered()
{
    // The party look-up does nothing when the document is closed or approved, when KHBM is
    // disabled, or when KHBM still holds the focus (the code was not found).
    if (!document_->isOpen() || document_->isApproved() || !KHBM->isEnabled() || keyHolderIn(this) == KHBM)
        return;  // not found: the code box kept the focus for the code to be typed again
    const QString& column = document_->kind().partyCode;
    if (document_->header().text(0, column).isEmpty()) {
        // The code is still empty after the look-up, so the operator cancelled the choice: back to
        // the code box to type it again.
        focusToTypeOver(KHBM);  // the choice among several cancelled
        return;
    }
    if (QWidget* next = partyEnteredFocus(); next && takesTabFocus(this, next))
        focusToTypeOver(next);
}

QWidget* HeaderDocumentWindow::partyEnteredFocus()
{
    // Walks the tab order after the picker button and skips read-only line edits such as the party
    // name. It returns the first other control, or nullptr once the walk wraps round to KHBM.
    for (QWidget* w = nextTabControl(this, khxz); w && w != KHBM; w = nextTabControl(this, w)) {
        auto* box = qobject_cast<QLineEdit*>(w);
        if (!box || !box->isReadOnly())
            return w;
    }
    return nullptr;
}

void HeaderDocumentWindow::filterKeys()
{
    // The window and every child outside the grid send their keys to eventFilter. The grid keeps
    // its own Enter handling.
    installEventFilter(this);
    for (QWidget* w : findChildren<QWidget*>())
        if (w != DBGridEh1 && !DBGridEh1->isAncestorOf(w))
            w->installEventFilter(this);
}

void HeaderDocumentWindow::fillHandlers()
{
    // Refilling the employee list changes JBR's text, and showing_ keeps that change out of the
    // document's JBR column.
    showing_ = true;
    listEmployeeNames(JBR);
    showing_ = false;
}

void HeaderDocumentWindow::headerEdited(const char* column, const QVariant& value)
{
    // Ignored while the window fills its boxes, and while no document is open.
    if (showing_ || !document_->isOpen())
        return;
    if (!document_->setHeader(QString::fromLatin1(column), value))
        showHeader();  // refused: show what the document holds
}

void HeaderDocumentWindow::showHeaderBoxes()
{
    const bool open = document_->isOpen();
    const db::RecordSet& h = document_->header();
    // A box shows empty when no document is open, when the kind names no column, or when the
    // header table lacks the column.
    auto text = [&](QStringView c) { return open && !c.isEmpty() && h.columnIndex(c) >= 0 ? h.text(0, c) : QString(); };
    if (Edit_id->text() != document_->number())
        Edit_id->setText(document_->number());
    DBDateTimeEditEh2->setDate(open ? h.value(0, u"RQ").toDate() : QDate());
    KHBM->setText(text(document_->kind().partyCode));
    KHMC->setText(text(document_->kind().partyName));
    // JBR cannot be typed into, so a name missing from the employee list is added first; otherwise
    // setCurrentText could not show it.
    if (JBR->findText(text(u"JBR")) < 0 && !text(u"JBR").isEmpty())
        JBR->addItem(text(u"JBR"));
    JBR->setCurrentText(text(u"JBR"));
    zdr->setText(text(u"ZDR"));
    DBMemo1->setText(text(u"BZ"));
}

void HeaderDocumentWindow::openTypedNumber(const QString& number)
{
    if (number.isEmpty())
        return;
    // The operator kept the unsaved changes, so the typed number is replaced by the open
    // document's number under showing_, and the number box does not react.
    if (!mayReplaceDocument(false)) {
        showing_ = true;  // the number of the lines kept
        Edit_id->setText(document_->number());
        showing_ = false;
        return;
    }
    // The employee list is refilled before each load, so the document's JBR can be found in it.
    fillHandlers();
    document_->load(number);
}

void HeaderDocumentWindow::openNumber(const QString& number)
{
    numberBox_->setNumber(number);
}

QWidget* HeaderDocumentWindow::newDocumentFocus()
{
    return KHBM;
}

bool HeaderDocumentWindow::mayReplaceDocument(bool byNew)
{
    // A cell still being typed is committed first; otherwise hasTypedChanges could miss it. The
    // question defaults to No, which keeps the changes.
    DBGridEh1->commitEdit();  // a cell still being typed is a change too
    if (!document_->hasTypedChanges())
        return true;
    const QString question = byNew ? QStringLiteral("当前单据还没有保存，是否放弃修改并新增单据？")
                                   : QStringLiteral("当前单据还没有保存，是否放弃修改并打开其它单据？");
    return ui().ask(question, QStringLiteral("提示"), MsgIcon::Question, Buttons::YesNo, Answer::No, this) ==
           Answer::Yes;
}

void HeaderDocumentWindow::newClicked()
{
    if (mayReplaceDocument(true))
        SpeedButton2Click();
}

void HeaderDocumentWindow::SpeedButton2Click()
{
    // No unsaved-changes question here; newClicked asks it before calling this.
    fillHandlers();
    document_->newDocument();
    focusToTypeOver(newDocumentFocus());
}

bool HeaderDocumentWindow::SpeedButton1Click()
{
    DBGridEh1->commitEdit();
    // A party code typed but not yet looked up must be taken in first. Saving stops if that fails
    // or save() refuses, and no message is shown then.
    if (!takeTypedParty() || !document_->save())
        return false;
    ui().message(QStringLiteral("保存成功！"), QStringLiteral("提示"), savedIcon_);
    return true;
}

void HeaderDocumentWindow::SpeedButton3Click()
{
    document_->deleteDocument();
}

void HeaderDocumentWindow::SpeedButton4Click()
{
    print::designPrintFormat(printCode_, this);
}

void HeaderDocumentWindow::printDocument(std::function<bool()> save, bool variables)
{
    print::DocumentPrint job;
    job.code = printCode_;
    job.title = caption_;
    // The print job's own save also takes a typed party first, the same as the save button.
    job.save = [this, save = std::move(save)] { return takeTypedParty() && save(); };
    print::RecordSetData header(document_->header());
    print::RecordSetData lines(document_->lines());
    // The data sets are named after the kind's header and line tables, so a print format refers to
    // them by those names.
    job.data.addDataSet(document_->kind().headerTable, header);
    job.data.addDataSet(document_->kind().lineTable, lines);
    if (variables)
        job.data.setVariables(print::documentVariables(header));
    // lines is a local and is only read during print::printDocument below.
    job.table = &lines;
    job.parent = this;
    print::printDocument(app().db(), job);
}

void HeaderDocumentWindow::BitBtn_shClick()
{
    DBGridEh1->commitEdit();
    if (!takeTypedParty())
        return;
    // Approval commits the grid and takes a typed party like saving does. A cancel of approval
    // does neither.
    document_->approve(PostingOperation::Approve);
}

void HeaderDocumentWindow::BitBtn_fshClick()
{
    document_->approve(PostingOperation::Cancel);
}

void HeaderDocumentWindow::partyCodeEntered(const QString&) {}

void HeaderDocumentWindow::khxzClicked() {}

HeaderDocumentWindow::Before HeaderDocumentWindow::before() const
{
    Before b;
    b.open = document_->isOpen();
    b.approved = document_->isApproved();
    b.number = document_->number();
    b.focus = keyHolderIn(this);
    return b;
}

void HeaderDocumentWindow::placeFocusAfter(const Before& before)
{
    if (!isVisible())
        return;
    const bool open = document_->isOpen();
    const bool approved = open && document_->isApproved();
    const bool sameDocument = open && before.open && document_->number() == before.number;
    auto* newButton = findChild<QPushButton*>(QStringLiteral("SpeedButton2"));
    QWidget* next = nullptr;
    // An approval of the same document, or a document closed by the action (deleted), sends the
    // focus to "新增".
    if ((approved && !before.approved && sameDocument) || (before.open && !open))
        next = newButton;  // approved or deleted: the next document
    else if (sameDocument && before.approved && !approved)
        next = newDocumentFocus();  // cancelled: the lines are open again
    QWidget* now = keyHolderIn(this);
    // The first candidate that can take tab focus wins: the target chosen above, the current
    // holder, the control focused before the action, the new-document box, then the new button.
    // The holder is left as it is. Only the chosen target and the new-document box get
    // focusToTypeOver; the others get plain focus.
    for (QWidget* w : {next, now, before.focus.data(), newDocumentFocus(), static_cast<QWidget*>(newButton)}) {
        if (takesTabFocus(this, w)) {
            if (w != now && (w == next || w == newDocumentFocus()))
                focusToTypeOver(w);
            else if (w != now)
                w->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // No candidate takes focus, so the focus moves on unless the current holder can still take tab
    // focus.
    if (!now || !takesTabFocus(this, now))
        focusNextPrevChild(true);
}

void HeaderDocumentWindow::runAction(const std::function<void()>& action)
{
    const Before b = before();
    guarded(this, action);
    placeFocusAfter(b);
}

bool HeaderDocumentWindow::focusNextPrevChild(bool next)
{
    QWidget* from = focusWidget();
    // With the focus outside the window, the tab walk starts at the window itself.
    if (!from || !isAncestorOf(from))
        from = this;
    QWidget* to = nextTabControl(this, from, next);
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool HeaderDocumentWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // A key that reaches the window itself comes from its focused control.
        if (QWidget* holder = keyHolderIn(this); w == this && holder)
            w = holder;
        // The grid moves between its cells itself (a window may watch its keys for others).
        const bool inGrid = w && DBGridEh1 && (w == DBGridEh1 || DBGridEh1->isAncestorOf(w));
        // The number box sees every key press first; this filter then goes on with the same event.
        numberBox_->keyPressed(w, event);  // Enter there reads the document anew, then moves on
        if (isEnterKey(key) && w && !inGrid) {
            // Enter presses the focused button, as Space does; elsewhere it goes to the next box.
            if (w == KHBM) {
                // Moving the focus out of KHBM starts the party look-up. After it,
                // focusAfterPartyEntered picks the next box, or returns to KHBM when nothing was
                // found.
                focusNextChild();  // leaving the box looks the party up
                guarded(this, [this] { focusAfterPartyEntered(); });
            } else if (auto* button = qobject_cast<QPushButton*>(w)) {
                // A disabled button swallows Enter without acting, and the key is still consumed.
                if (button->isEnabled())
                    button->click();
            } else {
                focusNextChild();
            }
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void HeaderDocumentWindow::closeEvent(QCloseEvent* e)
{
    DBGridEh1->commitEdit();
    // Any typed cell is committed, then the document may refuse the close (unsaved changes kept),
    // and the window stays open.
    if (!document_->confirmClose()) {
        e->ignore();
        return;
    }
    ChildWindow::closeEvent(e);
}

}  // namespace lanxu
