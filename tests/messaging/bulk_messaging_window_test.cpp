// The bulk messaging window through its controls, against a local gateway.

#include "messaging/bulk_messaging_window.h"

#include "base/gbk_codec.h"
#include "support/text_file_cases.h"
#include "base/settings.h"
#include "db/database.h"
#include "db/migrations.h"
#include "db/recordset.h"
#include "messaging/bulk_messaging.h"
#include "messaging/http_test_server.h"
#include "session/app_context.h"
#include "support/backend_fixture.h"
#include "support/recording_ui.h"
#include "support/test_env.h"
#include "ui/grid/data_grid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace lanxu;
using namespace lanxu::messaging;
using lanxu::test::HttpTestServer;
using lanxu::test::waitUntil;

namespace {

// Fixture that gives each test a migrated SQLite database in a temporary program folder, installs
// it as the app context, and points the gateway host setting at the local HTTP server, so the
// windows made by open() talk to that server and show their messages through ui.
class BulkMessagingTest : public ::testing::Test {
protected:
    // The context is installed before the database is opened and migrated. Host and account are
    // written to the settings before any test calls open(), because the window reads its boxes and
    // gateway from the settings when it is made.
    void SetUp() override
    {
        // setApp returns the context it replaces; TearDown puts that one back.
        previous_ = setApp(&ctx_);
        ctx_.setDb(db::Database::openSqlite(folder_.file(QStringLiteral("data/data.db"))));
        db::migrate(ctx_.db());
        ctx_.login().DefaultWarehouse = QStringLiteral("01");
        ctx_.login().ClientAreaWidth = 994;
        ctx_.login().ClientAreaHeight = 570;
        settings::write(settings::dxqf::Host, server.host());
        // These are the account name and password that later appear in request bodies as
        // "Name=shop&Psw=pw".
        saveGatewayAccount(QStringLiteral("shop"), QStringLiteral("pw"), QString());
    }
    // The window is deleted and the posted deferred deletes are flushed while ctx_ is still the
    // app context, so nothing the window queued for deletion runs against the restored one.
    void TearDown() override
    {
        // window_ is a QPointer: if the test already deleted the window or it deleted itself on
        // close, data() is null and the delete does nothing.
        delete window_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        setApp(previous_);
    }

    // Adds a member row to BM_KH whose name is "会员" plus the code, in warehouse "01" unless told
    // otherwise, with QF set true.
    void member(const char* code, const char* phone, const char* warehouse = "01")
    {
        ctx_.db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, DH, CKBM, QF) VALUES (?, ?, ?, ?, ?)"),
                          {QString::fromLatin1(code), QStringLiteral("会员") + QString::fromLatin1(code),
                           QString::fromLatin1(phone), QString::fromLatin1(warehouse), true});
    }

    // Any earlier window is deleted first, so each call gives a fresh window that reads the
    // current settings and rows. The 5000 ms bound keeps a request that never completes from
    // hanging the test.
    TDX_QF* open()
    {
        delete window_.data();
        window_ = new TDX_QF(nullptr, ctx_.db());
        window_->gateway()->setTimeout(5000);
        return window_;
    }
    // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in a function
    // that returns a value. A missing child is reported by its name and comes back null.
    template <typename T = QWidget>
    T* child(const char* name)
    {
        auto* w = window_->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    QString recipients() { return child<QPlainTextEdit>("mmoDstNo")->toPlainText(); }
    // Waits until the gateway is idle again.
    void settle() { ASSERT_TRUE(waitUntil([this] { return !window_->gateway()->busy(); })); }
    // Keeps the last path segment of each recorded request target, in arrival order. For example,
    // a target ending in "/CheckKeywordsStr" gives "CheckKeywordsStr".
    QStringList targets() const
    {
        QStringList out;
        for (const auto& r : server.requests)
            out << QString::fromLatin1(r.target).section(QLatin1Char('/'), -1);
        return out;
    }
    // Each call writes a new numbered file (in1.txt, in2.txt, …), so several paths can be queued
    // in ui.fileNames at once. The file closes when f leaves scope, so its bytes are on disk
    // before the path is used.
    QString fileWith(const QByteArray& bytes)
    {
        const QString path = folder_.file(QStringLiteral("in%1.txt").arg(++files_));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Members are destroyed in reverse order, so folder_ outlives ctx_, which holds the database
    // file inside it.
    test::TempProgramFolder folder_;
    AppContext ctx_;
    AppContext* previous_ = nullptr;
    // Collects what the windows show (texts(), shown) and hands out the queued answers, inputs and
    // file names.
    test::RecordingUi ui;
    // Records every request it receives and answers from answers in order; fallback answers once
    // those run out.
    HttpTestServer server;
    QPointer<TDX_QF> window_;
    int files_ = 0;
};

// The member list, on both databases.
class BulkMessagingMembersTest : public test::BackendTest {
protected:
    // Returns early when the base class skipped this backend. It seeds members 001 and 002 in
    // warehouse 01 and 004 in warehouse 02, each with phone "13800000" plus its code (for example
    // "13800000004"). The window is made last so it lists the seeded rows.
    void SetUp() override
    {
        BackendTest::SetUp();
        if (IsSkipped())
            return;
        login().DefaultWarehouse = QStringLiteral("01");
        for (const auto& [code, warehouse] : {std::pair{"001", "01"}, {"002", "01"}, {"004", "02"}})
            db().execute(QStringLiteral("INSERT INTO BM_KH (BM, MC, DH, CKBM) VALUES (?, ?, ?, ?)"),
                         {code, QStringLiteral("会员") + code, QStringLiteral("13800000") + code, warehouse});
        // Row 999 is moved into the operator's warehouse, so its absence from the opening list
        // cannot come from its warehouse.
        db().execute(QStringLiteral("UPDATE BM_KH SET CKBM = '01' WHERE BM = '999'"));
        window_ = std::make_unique<TDX_QF>(nullptr, db());
    }
    // The window goes first, while the backend's database still exists.
    void TearDown() override
    {
        window_.reset();
        BackendTest::TearDown();
    }
    // Reads column 1 of every grid row, which holds the member code in the expected values. The
    // list is sorted so the checks do not depend on the grid's row order.
    QStringList shown() const
    {
        QStringList out;
        const auto* model = window_->findChild<grid::DataGrid*>(QStringLiteral("DBGridEh1"))->gridModel();
        for (int r = 0; r < model->rowCount(); ++r)
            out << model->index(r, 1).data().toString();
        out.sort();
        return out;
    }
    // setText emits textChanged, and the assertions right after a call show that the grid is
    // refiltered at once.
    void filter(const QString& text) { window_->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(text); }
    void clickOnlyBirthdays() { window_->findChild<QAbstractButton*>(QStringLiteral("CheckBox1"))->click(); }

    test::TempProgramFolder folder_;
    std::unique_ptr<TDX_QF> window_;
};

// Drives the member list only through its filter box, its check box and the mark and copy buttons.
TEST_P(BulkMessagingMembersTest, TheFilterSearchesEveryWarehouseAndUntickingListsEveryMember)
{
    // Opening: the operator's warehouse, without the walk-in customer.
    EXPECT_EQ(shown(), (QStringList{"001", "002"}));
    // "仅显示" ticked and unticked: every member, the walk-in customer too, in the filter kept.
    clickOnlyBirthdays();
    // The second click unticks the box again; the expected list shows the walk-in row then appears
    // too.
    clickOnlyBirthdays();
    EXPECT_EQ(shown(), (QStringList{"001", "002", "999"}));

    // A filter text takes the warehouse limit's place; an empty box lists every member.
    filter(QStringLiteral("004"));
    EXPECT_EQ(shown(), QStringList{"004"});
    filter(QString());
    EXPECT_EQ(shown(), (QStringList{"001", "002", "004", "999"}));

    // Members of another warehouse reach the recipients.
    filter(QStringLiteral("004"));
    // BitBtn1 marks the rows shown (here only 004), and BitBtn3 copies the marked members' numbers
    // into the recipients box.
    window_->findChild<QAbstractButton*>(QStringLiteral("BitBtn1"))->click();
    window_->findChild<QAbstractButton*>(QStringLiteral("BitBtn3"))->click();
    EXPECT_EQ(window_->findChild<QPlainTextEdit*>(QStringLiteral("mmoDstNo"))->toPlainText(), QStringLiteral("13800000004"));
}

// Runs the fixture once for each database backend.
LANXU_BACKENDS(BulkMessagingMembersTest);

// From the cases: the counted length is the message plus the signature, line breaks left out, plus
// 8. So 62 letters give 70 and one part, 63 give 71 and two parts, and 150 characters with a
// 4-character signature give 162 and three parts. "ab\ncd\r\n" counts 4 letters plus 8, which is
// 12.
TEST(BulkMessagingRules, CounterCountsEveryCharacterButControls)
{
    const struct {
        QString message;
        QString signature;
        int length;
        int parts;
    } cases[] = {
        {QString(62, QLatin1Char('a')), QString(), 70, 1},
        {QString(63, QLatin1Char('a')), QString(), 71, 2},
        {QString(150, QChar(0x4E2D)), QStringLiteral("栖木软件"), 162, 3},
        {QStringLiteral("ab\ncd\r\n"), QString(), 12, 1},
        {QString(293, QLatin1Char('x')), QString(), 301, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(messageLength(c.message, c.signature), c.length);
        EXPECT_EQ(messageParts(c.length), c.parts);
    }
    // counterText builds the label text that Label6 shows in the window tests.
    EXPECT_EQ(counterText(70), QStringLiteral("您已输入了70个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
}

// A file's bytes may be GBK, UTF-8 with a byte order mark, or UTF-8 without one. Recipient lines
// are trimmed and blank lines dropped, and duplicate removal keeps the first occurrence of each
// number in order.
TEST(BulkMessagingRules, FilesAreReadAsUtf8OrGbk)
{
    const QString text = QStringLiteral("生日快乐");
    EXPECT_EQ(decodeTextFile(toGbk(text)), text);
    EXPECT_EQ(decodeTextFile("\xEF\xBB\xBF" + text.toUtf8()), text);
    EXPECT_EQ(decodeTextFile(text.toUtf8()), text);
    EXPECT_EQ(recipientNumbers(QStringLiteral(" 138 \n\n  139\r\n")), (QStringList{"138", "139"}));
    EXPECT_EQ(withoutDuplicates({"1", "2", "1", "3", "2"}), (QStringList{"1", "2", "3"}));
}

// Edit6 is cleared so the signature adds nothing; 62 letters then count as 70, as in the rules
// test.
TEST_F(BulkMessagingTest, CounterFollowsTheMessage)
{
    open();
    child<QLineEdit>("Edit6")->clear();
    auto* msg = child<QPlainTextEdit>("mmoMsg");
    msg->setPlainText(QString(62, QLatin1Char('a')));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("您已输入了70个字符。分为1条发送（70字符/条）字数会加“公司名称”"));
    EXPECT_TRUE(ui.texts().isEmpty());
    // At 301 counted characters the limit message is shown once, and the text keeps all 293
    // letters.
    msg->setPlainText(QString(293, QLatin1Char('a')));
    EXPECT_EQ(child<QLabel>("Label6")->text(), QStringLiteral("您已输入了301个字符。分为5条发送（70字符/条）字数会加“公司名称”"));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("字数达到上限不能接着输入。。。。")});
    EXPECT_EQ(msg->toPlainText().size(), 293);
}

// Of the members in the operator's warehouse, only 001 has an eleven-digit number starting with 1,
// and only that number reaches the recipients. 002 starts with 0, 003 has ten digits, and 004 is
// in warehouse 02.
TEST_F(BulkMessagingTest, MarksCopyMobileNumbersAndStayInTheWindow)
{
    member("001", "13800000000");
    member("002", "03800000000");
    member("003", "1380000000");
    member("004", "13900000000", "02");
    // The walk-in customer of a new database, put into the operator's warehouse.
    ctx_.db().execute(QStringLiteral("UPDATE BM_KH SET CKBM = '01', DH = '13700000000', QF = ? WHERE BM = '999'"), {true});
    open();
    EXPECT_EQ(child<grid::DataGrid>("DBGridEh1")->gridModel()->rowCount(), 3);  // own warehouse, no walk-in customer
    click("BitBtn3");
    EXPECT_EQ(recipients(), QString());  // marks cleared at opening
    click("BitBtn1");
    click("BitBtn3");
    EXPECT_EQ(recipients(), QStringLiteral("13800000000"));

    // The filter narrows what "全撤" clears; a quote in it is plain text.
    child<QLineEdit>("Edit1")->setText(QStringLiteral("'002"));
    EXPECT_EQ(child<grid::DataGrid>("DBGridEh1")->gridModel()->rowCount(), 0);
    child<QLineEdit>("Edit1")->setText(QStringLiteral("002"));
    // With only 002 shown, BitBtn2 clears that row's mark alone. Once the filter is emptied, row 0
    // is still marked and row 1 is not.
    click("BitBtn2");
    child<QLineEdit>("Edit1")->clear();
    EXPECT_TRUE(window_->members()->value(0, u"QF").toBool());
    EXPECT_FALSE(window_->members()->value(1, u"QF").toBool());

    // All five rows set true before opening still are. So opening, marking and unmarking in the
    // window changed nothing in BM_KH, and neither did closing it.
    delete window_.data();
    EXPECT_EQ(ctx_.db().scalar(QStringLiteral("SELECT COUNT(*) FROM BM_KH WHERE QF = ?"), {true}).toInt(), 5);
    open();
    click("BitBtn3");
    EXPECT_EQ(recipients(), QString());
}

// SpeedButton8 appends the number in Edit2 (here three times, one a repeat), BitBtn6 removes the
// duplicates, SpeedButton9 deletes the caret's line and SpeedButton10 empties the box.
TEST_F(BulkMessagingTest, RecipientsListEditing)
{
    open();
    auto* number = child<QLineEdit>("Edit2");
    for (const char* n : {"13800000000", "13900000000", "13800000000"}) {
        number->setText(QString::fromLatin1(n));
        click("SpeedButton8");
    }
    click("BitBtn6");
    EXPECT_EQ(recipients(), QStringLiteral("13800000000\n13900000000"));
    auto* list = child<QPlainTextEdit>("mmoDstNo");
    QTextCursor c = list->textCursor();
    c.movePosition(QTextCursor::End);
    // The caret is put at the end of the text, so the delete takes the last line, 13900000000.
    list->setTextCursor(c);
    click("SpeedButton9");
    EXPECT_EQ(recipients(), QStringLiteral("13800000000"));
    click("SpeedButton10");
    EXPECT_EQ(recipients(), QString());

    // "删除" takes the line of the caret and its line break, whichever line it is.
    const struct {
        const char* text;
        int line;
        const char* left;
    } deletes[] = {
        {"138\n139\n137", 0, "139\n137"}, {"138\n139\n137", 1, "138\n137"}, {"138\n139\n137", 2, "138\n139"},
        {"138", 0, ""}, {"\n139", 0, "139"},
    };
    // Each case puts the caret at the start of the given line before deleting. In the last case
    // the empty first line goes together with its break.
    for (const auto& d : deletes) {
        SCOPED_TRACE(d.text);
        list->setPlainText(QString::fromLatin1(d.text));
        QTextCursor at(list->document()->findBlockByNumber(d.line));
        list->setTextCursor(at);
        click("SpeedButton9");
        EXPECT_EQ(recipients(), QString::fromLatin1(d.left));
    }
}

// The three paths are used one per file dialog: two message loads through Button3, then the number
// file through Button1. Its trailing blank lines are dropped, so three numbers are counted.
TEST_F(BulkMessagingTest, FilesImportAsGbkOrUtf8)
{
    open();
    ui.fileNames = {fileWith(toGbk(QStringLiteral("生日快乐"))), fileWith("\xEF\xBB\xBF" + QStringLiteral("生日快乐").toUtf8()),
                    fileWith("13800000000\r\n13900000000\r\n13700000000\r\n\r\n\r\n")};
    click("Button3");
    EXPECT_EQ(child<QPlainTextEdit>("mmoMsg")->toPlainText(), QStringLiteral("生日快乐"));
    child<QPlainTextEdit>("mmoMsg")->clear();
    click("Button3");
    EXPECT_EQ(child<QPlainTextEdit>("mmoMsg")->toPlainText(), QStringLiteral("生日快乐"));
    click("Button1");
    EXPECT_EQ(recipients(), QStringLiteral("13800000000\n13900000000\n13700000000"));
    EXPECT_EQ(ui.texts().last(), QStringLiteral("本次共导入3个手机号码"));
    ASSERT_GE(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[0].text, QStringLiteral("载入文件"));

    // Each shared text-file case, with its mark in front, must show in the message box as that
    // case's expected text.
    for (const test::TextFileCase& c : test::wholeTextFileCases()) {
        SCOPED_TRACE(c.name);
        ui.fileNames = {fileWith(c.mark + c.bytes)};
        click("Button3");
        EXPECT_EQ(child<QPlainTextEdit>("mmoMsg")->toPlainText(), c.shown);
    }
}

// The keyword check always comes first. A reply naming a word or "-3" stops before any send, and
// an empty reply leads to the send request. In the sent body, message and signature both appear
// lowercased with the signature after the message, and the numbers are trimmed, blank lines
// dropped and the repeated number kept.
TEST_F(BulkMessagingTest, SendChecksTheTextFirstAndReportsEveryOutcome)
{
    const struct {
        const char* name;
        QByteArray check;
        QByteArray send;  // empty: no send expected
        QString shown;
    } cases[] = {
        {"forbidden", QStringLiteral("赌博").toUtf8(), {},
         QStringLiteral("您发送的以下内容不合法，请检查并删除：赌博")},
        {"wrong account", "-3", {}, QStringLiteral("用户名或密码出错！")},
        {"sent", "", "State:1", QStringLiteral("发送成功！")},
        {"refused", "", "State:0", QStringLiteral("发送失败，短信平台回复：State:0")},
    };
    open();
    child<QLineEdit>("Edit6")->setText(QStringLiteral("ABC"));
    child<QPlainTextEdit>("mmoMsg")->setPlainText(QStringLiteral("Hello World"));
    child<QPlainTextEdit>("mmoDstNo")->setPlainText(QStringLiteral(" 13800000000\n\n13900000000\n13800000000 "));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.requests.clear();
        ui.clear();
        // The answers are replaced for each case, so no reply left over from an earlier case can
        // be used.
        server.answers = {HttpTestServer::reply(c.check)};
        if (!c.send.isEmpty())
            server.answers.push_back(HttpTestServer::reply(c.send));
        click("MassSendBtn");
        settle();
        EXPECT_EQ(ui.texts(), QStringList{c.shown});
        if (c.send.isEmpty()) {
            EXPECT_EQ(targets(), QStringList{QStringLiteral("CheckKeywordsStr")});
        } else {
            ASSERT_EQ(targets(), (QStringList{QStringLiteral("CheckKeywordsStr"), QStringLiteral("SendMessageStr")}));
            EXPECT_EQ(server.requests[1].body.toStdString(),
                      "Id=" + readGatewayAccount().id.toStdString()
                          + "&Name=shop&Psw=pw&Message=hello+world%E3%80%90abc%E3%80%91"
                            "&Phone=13800000000%2C13900000000%2C13800000000&Timestamp=0&");
        }
        // The send button is enabled again after every outcome, refused ones included.
        EXPECT_TRUE(child<QAbstractButton>("MassSendBtn")->isEnabled());
    }
}

// The send button is disabled while a request is in flight, so the second click adds nothing and
// exactly two requests arrive.
TEST_F(BulkMessagingTest, ADoubleClickSendsOnceAndClosingDropsTheReply)
{
    open();
    child<QPlainTextEdit>("mmoDstNo")->setPlainText(QStringLiteral("13800000000"));
    child<QPlainTextEdit>("mmoMsg")->setPlainText(QStringLiteral("hi"));
    server.answers = {HttpTestServer::reply(""), HttpTestServer::reply("State:1")};
    click("MassSendBtn");
    EXPECT_FALSE(child<QAbstractButton>("MassSendBtn")->isEnabled());
    click("MassSendBtn");
    settle();
    EXPECT_EQ(targets(), (QStringList{QStringLiteral("CheckKeywordsStr"), QStringLiteral("SendMessageStr")}));
    EXPECT_EQ(ui.texts(), QStringList{QStringLiteral("发送成功！")});

    // The reply of a closed window is dropped.
    ui.clear();
    lanxu::test::HttpAnswer silent;
    silent.silent = true;
    server.answers = {silent};
    click("SpeedButton5");
    // Waiting for the third request makes sure the balance request is out before the window
    // closes.
    ASSERT_TRUE(waitUntil([this] { return server.requests.size() == 3; }));
    window_->close();
    // Flushing the deferred deletes destroys the closed window, as the null QPointer then shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    // The predicate is never true, so this only runs the event loop for 100 ms, giving a late
    // reply time to arrive.
    waitUntil([] { return false; }, 100);
    EXPECT_TRUE(ui.texts().isEmpty());
}

// A balance reply is accepted only in the full ",Balance:…,Sended:…,Totaled:…" form; "Balance:95"
// alone is reported with the raw reply. An HTTP 500 from BitBtn5 is shown as an error.
TEST_F(BulkMessagingTest, BalanceCheckAndPasswordChange)
{
    open();
    server.answers = {HttpTestServer::reply(",Balance:95,Sended:5,Totaled:100")};
    click("SpeedButton5");
    settle();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("总短信条数：100   已发送条数：5    剩余可用条数：95"));

    server.answers = {HttpTestServer::reply("Balance:95")};
    click("SpeedButton5");
    settle();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("无法读取余额，短信平台回复：Balance:95"));

    server.answers = {HttpTestServer::reply("", 500)};
    click("BitBtn5");
    settle();
    EXPECT_EQ(ui.shown.back().kind, test::Shown::Error);

    // An empty new password: no request.
    server.requests.clear();
    // Only two inputs are queued because an empty new password ends the dialog before the repeat
    // prompt.
    ui.inputs = {QStringLiteral("pw"), QString()};
    click("SpeedButton4");
    EXPECT_EQ(ui.texts().last(), QStringLiteral("新密码不能为空！"));
    EXPECT_TRUE(server.requests.empty());

    // The new password is typed twice; two that differ change nothing.
    ui.inputs = {QStringLiteral("pw"), QStringLiteral("new1"), QStringLiteral("new2")};
    click("SpeedButton4");
    EXPECT_EQ(ui.texts().last(), QStringLiteral("两次输入的新密码不一致，密码没有修改！"));
    EXPECT_TRUE(server.requests.empty());

    ui.inputs = {QStringLiteral("bad"), QStringLiteral("new1"), QStringLiteral("new1")};
    // With the wrong old password the gateway answers "0", and the stored password stays "pw".
    server.answers = {HttpTestServer::reply("0")};
    click("SpeedButton4");
    settle();
    EXPECT_EQ(ui.texts().last(), QStringLiteral("修改失败，请检查旧密码是否输入正确！"));
    EXPECT_EQ(readGatewayAccount().password, QStringLiteral("pw"));

    // After "1" the new password is stored sealed and used at once.
    ui.inputs = {QStringLiteral("pw"), QStringLiteral("new1"), QStringLiteral("new1")};
    // Two replies: one for the change, and one for the balance request made below with the new
    // password.
    server.answers = {HttpTestServer::reply("1"), HttpTestServer::reply(",Balance:1,Sended:0,Totaled:1")};
    click("SpeedButton4");
    settle();
    EXPECT_TRUE(ui.texts().last().startsWith(QStringLiteral("修改成功")));
    // The success message does not repeat the new password.
    EXPECT_FALSE(ui.texts().last().contains(QStringLiteral("new1")));
    EXPECT_EQ(readGatewayAccount().password, QStringLiteral("new1"));
    click("SpeedButton5");
    settle();
    EXPECT_TRUE(server.requests.back().body.contains("Psw=new1&"));
    QStringList prompts;
    // Every prompt must be a secret input; the last three are the old, new and repeat prompts, in
    // that order.
    for (const auto& shown : ui.shown) {
        if (shown.kind == test::Shown::Input) {
            EXPECT_TRUE(shown.secret) << shown.text.toStdString();
            prompts << shown.text;
        }
    }
    EXPECT_EQ(prompts.mid(prompts.size() - 3), (QStringList{QStringLiteral("请输入旧密码："), QStringLiteral("请输入新密码："),
                                                            QStringLiteral("请再次输入新密码：")}));
}

// The signature goes into every message: its box stops where a message of one character still
// fits, so a message can always be written after the longest signature.
TEST_F(BulkMessagingTest, TheSignatureLeavesRoomForAMessage)
{
    // Of the 300 letters typed, the box keeps 291. One more letter of message then counts as 291 +
    // 1 + 8 = 300, with no limit message. BitBtn4 stores the signature in GSMM.
    open();
    auto* signature = child<QLineEdit>("Edit6");
    signature->selectAll();
    QTest::keyClicks(signature, QString(300, QLatin1Char('s')));
    EXPECT_EQ(signature->text().size(), 291);
    auto* message = child<QPlainTextEdit>("mmoMsg");
    message->setFocus();
    QTest::keyClicks(message, QStringLiteral("a"));
    EXPECT_TRUE(ui.shown.empty()) << ui.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(child<QLabel>("Label6")->text(), counterText(300));
    click("BitBtn4");
    EXPECT_EQ(settings::read(settings::dxqf::GSMM, QString()), QString(291, QLatin1Char('s')));
}

// A gateway that takes the request and never answers is given up at the client's bound (made
// small here; about 30 s in the program): the window says the gateway did not answer and gives
// the buttons back.
TEST_F(BulkMessagingTest, AGatewayThatNeverAnswersIsGivenUp)
{
    // The client's default bound is at most 30000 ms. The window's gateway is then cut to 300 ms,
    // and the fallback keeps every request unanswered.
    EXPECT_LE(GatewayClient(server.host()).timeout(), 30000);
    open();
    window_->gateway()->setTimeout(300);
    lanxu::test::HttpAnswer silent;
    silent.silent = true;
    server.fallback = silent;
    click("SpeedButton5");
    // The button stays disabled until the timeout re-enables it: one request, one error, and the
    // other gateway buttons are usable again.
    EXPECT_FALSE(child<QAbstractButton>("SpeedButton5")->isEnabled());
    ASSERT_TRUE(waitUntil([this] { return child<QAbstractButton>("SpeedButton5")->isEnabled(); }));
    EXPECT_EQ(server.requests.size(), 1u);
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, test::Shown::Error);
    EXPECT_TRUE(ui.shown[0].text.contains(QStringLiteral("没有回复"))) << ui.shown[0].text.toStdString();
    for (const char* b : {"SpeedButton4", "BitBtn5", "MassSendBtn"})
        EXPECT_TRUE(child<QAbstractButton>(b)->isEnabled()) << b;
}

// BitBtn4 saves the host, password and signature boxes. The password is readable through
// readGatewayAccount but is absent as plain text from the settings file.
TEST_F(BulkMessagingTest, SettingsAreSavedFromTheBoxes)
{
    open();
    child<QLineEdit>("Edit3")->setText(QStringLiteral("other"));
    child<QLineEdit>("Edit4")->setText(QStringLiteral("abc123"));
    child<QLineEdit>("Edit6")->setText(QStringLiteral("小店"));
    click("BitBtn4");
    EXPECT_EQ(ui.texts().last(), QStringLiteral("保存成功！请退出短信群发界面重新进入！"));
    QFile ini(settings::filePath());
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("abc123"));
    EXPECT_EQ(readGatewayAccount().password, QStringLiteral("abc123"));

    child<QLineEdit>("Edit7")->setText(QStringLiteral("3"));
    child<QPlainTextEdit>("Memo2")->setPlainText(QStringLiteral("生日好"));
    // Button2 saves Edit7 and Memo2, and clicking CheckBox2 writes T_ZD at once.
    click("Button2");
    click("CheckBox2");
    EXPECT_EQ(settings::read(settings::dxqf::T_SRTS, QString()), QStringLiteral("3"));
    EXPECT_EQ(settings::read(settings::dxqf::T_SRLR, QString()), QStringLiteral("生日好"));
    EXPECT_EQ(settings::read(settings::dxqf::T_ZD, QString()), QStringLiteral("T"));

    // A new window reads every saved value back, and the password box masks its text.
    open();
    EXPECT_EQ(child<QLineEdit>("Edit3")->text(), QStringLiteral("other"));
    EXPECT_EQ(child<QLineEdit>("Edit6")->text(), QStringLiteral("小店"));
    EXPECT_EQ(child<QLineEdit>("Edit7")->text(), QStringLiteral("3"));
    EXPECT_EQ(child<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("生日好"));
    EXPECT_EQ(child<QLineEdit>("Edit4")->echoMode(), QLineEdit::Password);
}

}  // namespace
