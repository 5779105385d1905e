/*
 * TDX_QF, the bulk messaging window, builds its widgets in code and lists BM_KH members in a
 * RecordSet shown through a filtering RecordSetModel. The operator marks members, collects their
 * mobile numbers into a recipients text, and sends through GatewayClient. Gateway calls are
 * asynchronous: a call that starts disables the gateway buttons, and its reply callback enables
 * them again before reporting. Account, signature and greeting settings are read at construction
 * and written by the save buttons. Birthday filtering and the greeting run use birthday_rule to
 * find members and the same send path as a bulk send.
 */
#include "messaging/bulk_messaging_window.h"

#include "base/gbk_codec.h"
#include "base/operator_ui.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/recordset.h"
#include "db/recordset_model.h"
#include "messaging/birthday_rule.h"
#include "messaging/bulk_messaging.h"
#include "session/app_context.h"
#include "ui/bound_box.h"
#include "ui/grid/data_grid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTextBlock>
#include <QVBoxLayout>

namespace lanxu::messaging {

namespace {

const QString Hint = QStringLiteral("提示");

// The plain box, captioned with the program's title.
void plainMessage(const QString& text, QWidget* parent, MsgIcon icon = MsgIcon::Information)
{
    // Every box from this window carries the application name as its caption.
    ui().message(text, QCoreApplication::applicationName(), icon, parent);
}

template <typename W>
W* named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    return named(new QPushButton(caption, parent), name);
}

std::vector<grid::GridColumn> memberColumns()
{
    // Both birthday column titles share this text before '|'.
    const QString birthday = QStringLiteral("生日（只能输入任意一个）|");
    std::vector<grid::GridColumn> c;
    // add makes each column read-only; the lines after some calls adjust the column just added
    // through c.back().
    const auto add = [&c](const char* field, const QString& title, int width = 80) {
        grid::GridColumn col;
        col.field = QString::fromLatin1(field);
        col.title = title;
        col.width = width;
        col.readOnly = true;
        c.push_back(col);
    };
    add("QF", QStringLiteral("选中"), 40);
    // Only QF, the mark column, is editable; it is shown as a check box.
    c.back().readOnly = false;
    c.back().checkBox = true;
    add("BM", QStringLiteral("编码"));
    add("MC", QStringLiteral("名称"), 100);
    add("LJ", QStringLiteral("年龄"), 50);
    add("XB", QStringLiteral("性别"), 50);
    add("DH", QStringLiteral("电话"), 110);
    add("QQ", QStringLiteral("QQ"));
    add("SR", birthday + QStringLiteral("公历生日"), 90);
    add("SRBAK", birthday + QStringLiteral("农历生日"), 90);
    add("DW", QStringLiteral("单位"), 100);
    add("DZ", QStringLiteral("地址"), 120);
    add("JB", QStringLiteral("会员级别"));
    add("RQ", QStringLiteral("办卡日期"), 90);
    add("ZJLX", QStringLiteral("证件类型"));
    add("ZJ", QStringLiteral("证件号码"), 120);
    add("JSR", QStringLiteral("介绍人"));
    add("JP", QStringLiteral("简拼"));
    add("JG", QStringLiteral("适用价格"));
    add("ZK", QStringLiteral("折扣"), 60);
    add("ZJF", QStringLiteral("总积分"));
    add("DXJF", QStringLiteral("兑现积分"));
    add("SYJF", QStringLiteral("剩余积分"));
    add("LJXF", QStringLiteral("累计消费"));
    add("ZHYE", QStringLiteral("账户余额"));
    add("ZHQK", QStringLiteral("账户欠款"));
    add("BZ", QStringLiteral("备注"), 120);
    add("ZJRQ", QStringLiteral("最后消费"), 90);
    add("TSJ", QStringLiteral("自动升级"), 60);
    // c.back() is TSJ here: it is shown as a check box but stays read-only.
    c.back().checkBox = true;
    return c;
}

}  // namespace

TDX_QF::TDX_QF(QWidget* owner, db::Database& db)
    : ChildWindow(owner, QStringLiteral("TDX_QF"), QStringLiteral("短信群发")), db_(db)
{
    // The widgets must exist before the boxes below are filled, so build runs first.
    client_ = new GatewayClient(gatewayHost(), this);
    build();
    PlaceChildForm(this, QStringLiteral("F"), QStringLiteral("H"));

    // Gateway calls use account_, not the edit boxes. BitBtn4Click saves the boxes but leaves
    // account_ unchanged, hence its advice to reopen the window.
    account_ = readGatewayAccount();
    Edit3->setText(account_.name);
    Edit4->setText(account_.password);
    // Default of 1 day for the birthday filter; Edit7 below defaults to 7 days ahead.
    Edit5->setText(settings::read(settings::dxqf::ts, QStringLiteral("1")));
    Edit6->setText(settings::read(settings::dxqf::GSMM, QStringLiteral("栖木软件")));
    Edit7->setText(settings::read(settings::dxqf::T_SRTS, QStringLiteral("7")));
    Memo2->setPlainText(settings::read(settings::dxqf::T_SRLR, QStringLiteral("生日快乐")));
    CheckBox2->setChecked(settings::flag(settings::dxqf::T_ZD, false));
    // A member list that cannot be read opens no window; the opener shows the reason.
    openMembers();
}

TDX_QF::~TDX_QF() = default;

void TDX_QF::build()
{
    auto* main = new QVBoxLayout(this);

    // Account panel.
    auto* account = new QHBoxLayout;
    SpeedButton4 = button(this, "SpeedButton4", QStringLiteral("修改密码"));
    SpeedButton5 = button(this, "SpeedButton5", QStringLiteral("余额查询"));
    SpeedButton7 = button(this, "SpeedButton7", QStringLiteral("退出"));
    Edit3 = named(new QLineEdit(this), "Edit3");
    Edit4 = named(new QLineEdit(this), "Edit4");
    Edit4->setEchoMode(QLineEdit::Password);
    Edit6 = named(new QLineEdit(this), "Edit6");
    // The signature goes into every message: it leaves room for one.
    limitLength(Edit6, maxSignatureLength());
    BitBtn4 = button(this, "BitBtn4", QStringLiteral("保 存"));
    for (QWidget* w : {static_cast<QWidget*>(SpeedButton4), static_cast<QWidget*>(SpeedButton5),
                       static_cast<QWidget*>(SpeedButton7)})
        account->addWidget(w);
    account->addSpacing(20);
    account->addWidget(new QLabel(QStringLiteral("用户名："), this));
    account->addWidget(Edit3);
    account->addWidget(new QLabel(QStringLiteral("密码："), this));
    account->addWidget(Edit4);
    account->addWidget(new QLabel(QStringLiteral("公司名称："), this));
    account->addWidget(Edit6);
    account->addWidget(BitBtn4);
    account->addStretch();
    main->addLayout(account);

    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);

    // Member panel.
    auto* left = new QVBoxLayout;
    body->addLayout(left, 3);
    auto* filterRow = new QHBoxLayout;
    Edit1 = named(new QLineEdit(this), "Edit1");
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("全选"));
    BitBtn2 = button(this, "BitBtn2", QStringLiteral("全撤"));
    BitBtn3 = button(this, "BitBtn3", QStringLiteral("添加电话到[接收短信号码列表]中"));
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this));
    filterRow->addWidget(Edit1);
    filterRow->addWidget(BitBtn1);
    filterRow->addWidget(BitBtn2);
    filterRow->addWidget(BitBtn3);
    left->addLayout(filterRow);
    auto* fileRow = new QHBoxLayout;
    Button1 = button(this, "Button1", QStringLiteral("导入号码"));
    Button3 = button(this, "Button3", QStringLiteral("导入短信"));
    Edit5 = named(new QLineEdit(this), "Edit5");
    Edit5->setMaximumWidth(50);
    CheckBox1 = named(new QCheckBox(QStringLiteral("仅显示"), this), "CheckBox1");
    fileRow->addWidget(Button1);
    fileRow->addWidget(Button3);
    fileRow->addSpacing(20);
    fileRow->addWidget(Edit5);
    fileRow->addWidget(new QLabel(QStringLiteral("天内过生日的客户"), this));
    fileRow->addWidget(CheckBox1);
    fileRow->addStretch();
    left->addLayout(fileRow);
    left->addWidget(new QLabel(QStringLiteral("友情提示：请在发送前先给自己手机发一条，这样就可以知道短信接收情况！"), this));
    DBGridEh1 = named(new grid::DataGrid(this), "DBGridEh1");
    left->addWidget(DBGridEh1, 1);

    // Message, recipients and greetings.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 2);
    auto* messageBox = new QGroupBox(QStringLiteral("短信内容 提示：每次发送短信内容字数不能超过300字"), this);
    auto* messageLayout = new QVBoxLayout(messageBox);
    mmoMsg = named(new QPlainTextEdit(messageBox), "mmoMsg");
    Label6 = named(new QLabel(QStringLiteral("您已输入了0个字符。分为1条发送（70字符/条）字数会加“公司名称”"), messageBox),
                   "Label6");
    Label6->setWordWrap(true);
    messageLayout->addWidget(mmoMsg);
    messageLayout->addWidget(Label6);
    right->addWidget(messageBox, 2);

    auto* recipientsBox = new QGroupBox(QStringLiteral("接收短信号码列表"), this);
    auto* recipients = new QVBoxLayout(recipientsBox);
    mmoDstNo = named(new QPlainTextEdit(recipientsBox), "mmoDstNo");
    Edit2 = named(new QLineEdit(recipientsBox), "Edit2");
    SpeedButton8 = button(recipientsBox, "SpeedButton8", QStringLiteral("添加"));
    SpeedButton9 = button(recipientsBox, "SpeedButton9", QStringLiteral("删除"));
    SpeedButton10 = button(recipientsBox, "SpeedButton10", QStringLiteral("清空"));
    BitBtn6 = button(recipientsBox, "BitBtn6", QStringLiteral("删除重复"));
    BitBtn5 = button(recipientsBox, "BitBtn5", QStringLiteral("内容检查"));
    MassSendBtn = button(recipientsBox, "MassSendBtn", QStringLiteral("发  送"));
    recipients->addWidget(new QLabel(QStringLiteral("群发手机号  "), recipientsBox));
    recipients->addWidget(mmoDstNo, 1);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(Edit2);
    addRow->addWidget(SpeedButton8);
    addRow->addWidget(SpeedButton9);
    addRow->addWidget(SpeedButton10);
    recipients->addLayout(addRow);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(BitBtn6);
    sendRow->addWidget(BitBtn5);
    sendRow->addWidget(MassSendBtn);
    recipients->addLayout(sendRow);
    right->addWidget(recipientsBox, 2);

    auto* greetingsBox = new QGroupBox(QStringLiteral("自动发送生日祝福"), this);
    auto* greetings = new QVBoxLayout(greetingsBox);
    auto* aheadRow = new QHBoxLayout;
    Edit7 = named(new QLineEdit(greetingsBox), "Edit7");
    Edit7->setMaximumWidth(50);
    aheadRow->addWidget(new QLabel(QStringLiteral("提前"), greetingsBox));
    aheadRow->addWidget(Edit7);
    aheadRow->addWidget(new QLabel(QStringLiteral("天发送"), greetingsBox));
    aheadRow->addStretch();
    greetings->addLayout(aheadRow);
    greetings->addWidget(new QLabel(QStringLiteral("短信内容："), greetingsBox));
    Memo2 = named(new QPlainTextEdit(greetingsBox), "Memo2");
    greetings->addWidget(Memo2);
    auto* greetingButtons = new QHBoxLayout;
    Button2 = button(greetingsBox, "Button2", QStringLiteral("保存"));
    Button4 = button(greetingsBox, "Button4", QStringLiteral("查询并发送"));
    CheckBox2 = named(new QCheckBox(QStringLiteral("自动发送"), greetingsBox), "CheckBox2");
    greetingButtons->addWidget(Button2);
    greetingButtons->addWidget(Button4);
    greetingButtons->addWidget(CheckBox2);
    greetings->addLayout(greetingButtons);
    right->addWidget(greetingsBox, 1);

    // The grid shows the members through model_, so view rows must be mapped with sourceRow before
    // touching members_.
    members_ = new db::RecordSet(db_, this);
    model_ = new db::RecordSetModel(members_, this);
    DBGridEh1->setModel(model_);
    DBGridEh1->setColumns(memberColumns());

    // Each button handler runs inside guarded, which matters for handlers that throw, such as
    // daysOf or loadTextFile. Edit1Change and mmoMsgChange are connected directly.
    const auto on = [this](QPushButton* b, void (TDX_QF::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
    };
    on(SpeedButton4, &TDX_QF::SpeedButton4Click);
    on(SpeedButton5, &TDX_QF::SpeedButton5Click);
    connect(SpeedButton7, &QPushButton::clicked, this, &QWidget::close);
    on(BitBtn4, &TDX_QF::BitBtn4Click);
    on(BitBtn1, &TDX_QF::BitBtn1Click);
    on(BitBtn2, &TDX_QF::BitBtn2Click);
    on(BitBtn3, &TDX_QF::BitBtn3Click);
    on(Button1, &TDX_QF::Button1Click);
    on(Button3, &TDX_QF::Button3Click);
    on(SpeedButton8, &TDX_QF::SpeedButton8Click);
    on(SpeedButton9, &TDX_QF::SpeedButton9Click);
    on(SpeedButton10, &TDX_QF::SpeedButton10Click);
    on(BitBtn6, &TDX_QF::BitBtn6Click);
    on(BitBtn5, &TDX_QF::BitBtn5Click);
    on(MassSendBtn, &TDX_QF::MassSendBtnClick);
    on(Button2, &TDX_QF::Button2Click);
    on(Button4, &TDX_QF::Button4Click);
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { guarded(this, [this] { CheckBox1Click(); }); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { guarded(this, [this] { CheckBox2Click(); }); });
    // The filter is reapplied on every keystroke.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    // This also fires when Button3Click loads a file into mmoMsg, so the counter follows the
    // loaded text.
    connect(mmoMsg, &QPlainTextEdit::textChanged, this, [this] { mmoMsgChange(); });
}

void TDX_QF::openMembers()
{
    // Every member but the walk-in customer, shown for the operator's warehouse until the filter
    // box is used.
    loadMembers(QStringLiteral("SELECT * FROM BM_KH WHERE BM <> '999' ORDER BY BM"));
    const QString warehouse = app().login().DefaultWarehouse;
    // The row filter compares each member's CKBM text with the login's default warehouse; it is
    // set only here.
    model_->setRowFilter([warehouse](const db::RecordSet& rs, int row) { return rs.text(row, u"CKBM") == warehouse; });
}

void TDX_QF::loadMembers(const QString& sql, const QVariantList& params)
{
    // Marks live in the window: QF is cleared here and never written back.
    members_->open(QStringLiteral("BM_KH"), sql, params);
    // Every loaded row is cleared, not only the rows the filter shows.
    for (int r = 0; r < members_->rowCount(); ++r)
        members_->setValue(r, QStringLiteral("QF"), false);
}

void TDX_QF::Edit1Change()
{
    // The text replaces the warehouse limit: an empty box shows every member listed.
    model_->setContainsFilter({QStringLiteral("BM"), QStringLiteral("MC"), QStringLiteral("JP"), QStringLiteral("DH")},
                              Edit1->text());
}

void TDX_QF::BitBtn1Click()
{
    // Only rows the model currently shows are marked, each mapped to its members_ row.
    for (int r = model_->rowCount() - 1; r >= 0; --r)
        members_->setValue(model_->sourceRow(r), QStringLiteral("QF"), true);
}

void TDX_QF::BitBtn2Click()
{
    for (int r = model_->rowCount() - 1; r >= 0; --r)
        members_->setValue(model_->sourceRow(r), QStringLiteral("QF"), false);
}

void TDX_QF::BitBtn3Click()
{
    // Walking the view from the bottom appends the phones in reverse display order. Nothing is
    // deduplicated here; BitBtn6Click does that.
    for (int r = model_->rowCount() - 1; r >= 0; --r) {
        const int row = model_->sourceRow(r);
        const QString phone = members_->text(row, u"DH");
        if (members_->value(row, u"QF").toBool() && isMarkedMobile(phone))
            mmoDstNo->appendPlainText(phone);
    }
}

void TDX_QF::SpeedButton8Click()
{
    // The box text is appended as it is, even when empty.
    mmoDstNo->appendPlainText(Edit2->text());
}

void TDX_QF::SpeedButton9Click()
{
    QTextCursor cursor = mmoDstNo->textCursor();
    if (cursor.block().blockNumber() == 0) {
        // The first line has no line break before it: take the one after it.
        cursor.movePosition(QTextCursor::StartOfBlock);
        // This selects through the start of the next line, so its line break goes too. When there
        // is no next line, it selects just the line's own text.
        if (!cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor))
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    } else {
        // BlockUnderCursor also takes the line break before the line: in "a\nb\nc", removing b
        // leaves "a\nc".
        cursor.select(QTextCursor::BlockUnderCursor);
    }
    cursor.removeSelectedText();
    mmoDstNo->setTextCursor(cursor);
}

void TDX_QF::SpeedButton10Click()
{
    mmoDstNo->clear();
}

void TDX_QF::BitBtn6Click()
{
    const QStringList lines = mmoDstNo->toPlainText().split(QLatin1Char('\n'));
    // A single line cannot hold duplicates.
    if (lines.size() < 2)
        return;
    const QStringList kept = withoutDuplicates(lines);
    // The text is rewritten only when lines were dropped, so the box and its cursor stay as they
    // are otherwise.
    if (kept.size() != lines.size())
        mmoDstNo->setPlainText(kept.join(QLatin1Char('\n')));
}

void TDX_QF::loadTextFile(const QString& caption, const QString& filter, QPlainTextEdit* into, bool numbers)
{
    const QString path = ui().openFileName(caption, QString(), filter, this);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("无法打开文件 %1").arg(path).toStdString());
    QString text = decodeTextFile(file.readAll());
    // CRLF becomes LF so no '\r' stays in a number and the line count below is right; trimming
    // drops blank lines at both ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text = text.trimmed();
    into->setPlainText(text);
    if (numbers) {
        // Lines are counted by line breaks: "a\nb\nc" gives 3, and an empty file gives 0. Blank
        // lines in the middle are counted too.
        const qsizetype lines = text.isEmpty() ? 0 : text.count(QLatin1Char('\n')) + 1;
        plainMessage(QStringLiteral("本次共导入%1个手机号码").arg(lines), this);
    }
}

void TDX_QF::Button1Click()
{
    loadTextFile(QStringLiteral("载入纯号码文件(注意, 系统不进行重号检查)"), QStringLiteral("纯号码文件(*.txt)"), mmoDstNo,
                 true);
}

void TDX_QF::Button3Click()
{
    loadTextFile(QStringLiteral("载入文件"), QStringLiteral("文件(*.txt)"), mmoMsg, false);
}

void TDX_QF::mmoMsgChange()
{
    // The count uses the signature currently in Edit6.
    const int n = messageLength(mmoMsg->toPlainText(), Edit6->text());
    Label6->setText(counterText(n));
    // The text is not cut: the warning appears on each change while the count stays above
    // MaxCharacters.
    if (n > MaxCharacters)
        plainMessage(QStringLiteral("字数达到上限不能接着输入。。。。"), this, MsgIcon::Warning);
}

void TDX_QF::setGatewayBusy(bool busy)
{
    // Button4 is not in this list; it and SpeedButton4 check client_->busy() instead.
    for (QPushButton* b : {SpeedButton4, SpeedButton5, BitBtn5, MassSendBtn})
        b->setEnabled(!busy);
}

bool TDX_QF::succeeded(const GatewayReply& reply)
{
    // A failed reply is shown through showError; the callers then only return.
    if (reply.ok)
        return true;
    ui().showError(reply.error, this);
    return false;
}

void TDX_QF::BitBtn5Click()
{
    // A call that does not start leaves the buttons enabled; the callback enables them again
    // before reporting.
    if (!client_->DX_CheckKeywords(account_, mmoMsg->toPlainText(), [this](const GatewayReply& reply) {
            setGatewayBusy(false);
            if (!succeeded(reply))
                return;
            switch (DX_ReadKeywords(reply.body)) {
            case KeywordCheck::Acceptable:
                plainMessage(QStringLiteral("内容合法，可以发送"), this);
                break;
            case KeywordCheck::WrongAccount:
                plainMessage(QStringLiteral("用户名或密码出错！"), this, MsgIcon::Warning);
                break;
            case KeywordCheck::Forbidden:
                plainMessage(QStringLiteral("您发送的以下内容不合法：") + reply.body, this, MsgIcon::Warning);
                break;
            }
        }))
        return;
    setGatewayBusy(true);
}

void TDX_QF::MassSendBtnClick()
{
    sendMessage(mmoMsg->toPlainText(), recipientNumbers(mmoDstNo->toPlainText()));
}

bool TDX_QF::sendMessage(const QString& message, const QStringList& numbers, std::function<void()> sent)
{
    // The gateway sends the signature in 【】 after the message, while the keyword check below sees
    // the message alone.
    const QString signed_ = message + QStringLiteral("【") + Edit6->text() + QStringLiteral("】");
    // There are two stages: the keyword check, then the send only for Acceptable. The buttons stay
    // disabled between the stages, and each early return enables them again.
    const bool started = client_->DX_CheckKeywords(account_, message, [this, signed_, numbers, sent](const GatewayReply& reply) {
        if (!succeeded(reply)) {
            setGatewayBusy(false);
            return;
        }
        switch (DX_ReadKeywords(reply.body)) {
        case KeywordCheck::WrongAccount:
            setGatewayBusy(false);
            plainMessage(QStringLiteral("用户名或密码出错！"), this, MsgIcon::Warning);
            return;
        case KeywordCheck::Forbidden:
            setGatewayBusy(false);
            plainMessage(QStringLiteral("您发送的以下内容不合法，请检查并删除：") + reply.body, this, MsgIcon::Warning);
            return;
        case KeywordCheck::Acceptable:
            break;
        }
        client_->DX_SendMessage(account_, signed_, numbers, QStringLiteral("0"), [this, sent](const GatewayReply& r) {
            setGatewayBusy(false);
            if (!succeeded(r))
                return;
            if (!DX_SendSucceeded(r.body)) {
                plainMessage(QStringLiteral("发送失败，短信平台回复：") + r.body, this, MsgIcon::Warning);
                return;
            }
            // sent runs only after DX_SendSucceeded, before the success box; for greetings this is
            // when the run day gets stored.
            if (sent)
                sent();
            plainMessage(QStringLiteral("发送成功！"), this);
        });
    });
    if (started)
        setGatewayBusy(true);
    return started;
}

void TDX_QF::SpeedButton5Click()
{
    if (!client_->DX_GetBalance(account_, [this](const GatewayReply& reply) {
            setGatewayBusy(false);
            if (!succeeded(reply))
                return;
            const auto balance = DX_ReadBalance(reply.body);
            if (!balance) {
                plainMessage(QStringLiteral("无法读取余额，短信平台回复：") + reply.body, this, MsgIcon::Warning);
                return;
            }
            plainMessage(QStringLiteral("总短信条数：") + balance->total + QStringLiteral("   已发送条数：") + balance->sent
                             + QStringLiteral("    剩余可用条数：") + balance->remaining,
                         this);
        }))
        return;
    setGatewayBusy(true);
}

void TDX_QF::SpeedButton4Click()
{
    // The check comes before the prompts, so no password dialog opens while a request is running.
    if (client_->busy())
        return;
    const auto oldPassword = ui().inputText(QStringLiteral("输入窗口"), QStringLiteral("请输入旧密码："), true, this);
    if (!oldPassword)
        return;
    const auto newPassword = ui().inputText(QStringLiteral("输入窗口"), QStringLiteral("请输入新密码："), true, this);
    if (!newPassword)
        return;
    if (newPassword->isEmpty()) {
        plainMessage(QStringLiteral("新密码不能为空！"), this, MsgIcon::Warning);
        return;
    }
    // Typed unseen: a typo would lock the shop out of its gateway.
    const auto repeated = ui().inputText(QStringLiteral("输入窗口"), QStringLiteral("请再次输入新密码："), true, this);
    if (!repeated)
        return;
    if (*repeated != *newPassword) {
        plainMessage(QStringLiteral("两次输入的新密码不一致，密码没有修改！"), this, MsgIcon::Warning);
        return;
    }
    const QString changed = *newPassword;
    if (!client_->DX_UpdatePsw(account_, *oldPassword, changed, [this, changed](const GatewayReply& reply) {
            setGatewayBusy(false);
            if (!succeeded(reply))
                return;
            if (!DX_PasswordChanged(reply.body)) {
                plainMessage(QStringLiteral("修改失败，请检查旧密码是否输入正确！"), this, MsgIcon::Warning);
                return;
            }
            // The new password is saved and also put into account_, so later calls in this window
            // use it.
            saveGatewayPassword(changed);
            account_.password = changed;
            Edit4->setText(changed);
            // The new password is not shown in the box.
            plainMessage(QStringLiteral("修改成功,新密码为：******\n请退出短信群发界面重新进入！"), this);
        }))
        return;
    setGatewayBusy(true);
}

void TDX_QF::BitBtn4Click()
{
    // Only the settings change here; account_ keeps the values read at construction.
    saveGatewayAccount(Edit3->text(), Edit4->text(), Edit6->text());
    plainMessage(QStringLiteral("保存成功！请退出短信群发界面重新进入！"), this);
}

void TDX_QF::Button2Click()
{
    // The values are stored without checks; daysOf checks Edit7 when greetings run.
    settings::write(settings::dxqf::T_SRTS, Edit7->text());
    settings::write(settings::dxqf::T_SRLR, Memo2->toPlainText());
    plainMessage(QStringLiteral("保存成功！"), this);
}

int TDX_QF::daysOf(const QLineEdit* box) const
{
    bool ok = false;
    // Surrounding spaces are ignored (" 7 " gives 7); "7天" throws. Zero and negative numbers are
    // accepted.
    const int days = box->text().trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(QStringLiteral("“%1”不是有效的整数").arg(box->text()).toStdString());
    return days;
}

void TDX_QF::CheckBox1Click()
{
    // The day count is stored on every click, before it is checked and also when unchecking.
    settings::remember([this] { settings::write(settings::dxqf::ts, Edit5->text()); },
                       QStringLiteral("生日筛选的天数没有保存，下次打开时仍是原来的天数。"));
    // Either list keeps the filter shown.
    if (!CheckBox1->isChecked()) {
        // Unlike openMembers, this query also lists BM '999'.
        loadMembers(QStringLiteral("SELECT * FROM BM_KH ORDER BY BM"));
        return;
    }
    // birthdayDays(today, 3) covers today, tomorrow and the day after; the warehouse is passed so
    // the SQL limits to it.
    const Statement s = birthdayStatement(db_, birthdayDays(ui().today(), daysOf(Edit5)), app().login().DefaultWarehouse);
    loadMembers(s.sql, s.params);
}

void TDX_QF::Button4Click()
{
    if (client_->busy())
        return;
    const QDate today = ui().today();
    // Edit7 = 7 gives today + 6, and only members whose birthday is that single day are found;
    // Edit7 = 1 gives today.
    const QDate day = today.addDays(daysOf(Edit7) - 1);
    const Statement s = birthdayStatement(db_, birthdayDays(day, 1), app().login().DefaultWarehouse);
    QSqlQuery found = db_.exec(s.sql, s.params);
    QStringList numbers;
    while (found.next()) {
        const QString phone = found.value(QStringLiteral("DH")).toString();
        if (isGreetingMobile(phone))
            numbers.prepend(phone);
    }
    // The stored day is today, not the birthday day that was searched.
    const auto done = [today] { rememberGreetingRun(today); };
    if (numbers.isEmpty()) {
        // With no mobile number found, the run still counts as done and nothing is sent.
        done();
        return;
    }
    // If the send does not start, done is never called and the run day stays unstored.
    sendMessage(Memo2->toPlainText(), numbers, done);
}

void TDX_QF::CheckBox2Click()
{
    // Only the check box state is stored; in this window the constructor is the only reader.
    settings::writeFlag(settings::dxqf::T_ZD, CheckBox2->isChecked());
}

}  // namespace lanxu::messaging
