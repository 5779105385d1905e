/*
 * Checks the gateway client against a local scripted HTTP server: how form fields are escaped and
 * ordered, which path and headers each operation uses, how replies are read, how failures and
 * redirects end, and how the account is kept in settings. The fixture builds a fresh client for
 * each run and aims it at the test server unless 'host' is set. It then runs the event loop until
 * the done callback fires. A temporary program folder keeps every settings file inside the test.
 */
#include "messaging/gateway_client.h"

#include "base/ini_file.h"
#include "base/settings.h"
#include "messaging/http_test_server.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <QFile>
#include <memory>
#include <optional>

using namespace lanxu;
using namespace lanxu::messaging;
using lanxu::test::HttpTestServer;
using lanxu::test::waitUntil;

namespace {

// The password mixes '+', '&', '=' and a space, so each must be escaped in a form body, and both
// its raw form 'p+w' and its escaped form 'p%2Bw' can be searched for in error texts.
const GatewayAccount Account{QStringLiteral("1001"), QStringLiteral("shop"), QStringLiteral("p+w&d=1 x")};

// Turns bytes into std::string so that gtest prints readable text when a comparison fails.
std::string str(const QByteArray& b)
{
    return b.toStdString();
}

// Runs one operation of a client against a server and returns its reply.
class GatewayTest : public ::testing::Test {
protected:
    // A new client per call means no busy state or timeout carries over. The 20 s wait is longer
    // than the 10 s default client timeout, so a silent server still ends in a reply. If no reply
    // arrives, the failed wait is reported and a default reply is returned.
    GatewayReply run(const std::function<bool(GatewayClient&, GatewayDone)>& start, int timeoutMs = 10000)
    {
        GatewayClient client(host.isEmpty() ? server.host() : host);
        client.setTimeout(timeoutMs);
        std::optional<GatewayReply> result;
        EXPECT_TRUE(start(client, [&](const GatewayReply& r) { result = r; }));
        EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 20000));
        return result.value_or(GatewayReply{});
    }

    lanxu::test::TempProgramFolder folder;
    HttpTestServer server;
    // When set, it replaces the server address, for example with a port that nothing listens on.
    QString host;
};

// Only ASCII letters and digits pass through. A space becomes '+' and every other byte becomes %XX
// in upper-case hex. For example, 'p+w&d=1 x' gives p, %2B, w, %26, d, %3D, 1, +, x.
// DX_GatewayText lowers ASCII capitals and yields UTF-8, so each CJK character becomes three
// escaped bytes.
TEST(GatewayForm, EncodesEveryByteButLettersAndDigits)
{
    EXPECT_EQ(str(DX_FormEncode("p+w&d=1 x")), "p%2Bw%26d%3D1+x");
    EXPECT_EQ(str(DX_FormEncode("AZaz09")), "AZaz09");
    EXPECT_EQ(str(DX_FormEncode("-_.~*/")), "%2D%5F%2E%7E%2A%2F");
    EXPECT_EQ(str(DX_FormEncode("")), "");
    EXPECT_EQ(str(DX_FormEncode(DX_GatewayText(QStringLiteral("生日快乐")))), "%E7%94%9F%E6%97%A5%E5%BF%AB%E4%B9%90");
    EXPECT_EQ(str(DX_FormEncode(DX_GatewayText(QStringLiteral("Hello World【ABC】")))),
              "hello+world%E3%80%90abc%E3%80%91");
    // Only ASCII capitals are lowered: a full-width capital keeps its bytes.
    EXPECT_EQ(DX_GatewayText(QStringLiteral("ÄＡb")), QStringLiteral("ÄＡb").toUtf8());
}

// The fields go as Id, Name, Psw, Message, Phone, Timestamp, and each one is followed by '&', the
// last included. The message is lowered before it is escaped. The two phone numbers are joined by
// a comma, which goes out as %2C.
TEST_F(GatewayTest, SendPostsTheFormInOrderWithTheHeaders)
{
    server.fallback = HttpTestServer::reply("State:1");
    const GatewayReply reply = run([](GatewayClient& c, GatewayDone done) {
        return c.DX_SendMessage(Account, QStringLiteral("Hello World【ABC】"),
                                {QStringLiteral("13800000000"), QStringLiteral("13900000000")}, QStringLiteral("0"),
                                std::move(done));
    });
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.body, QStringLiteral("State:1"));
    ASSERT_EQ(server.requests.size(), 1u);
    const auto& r = server.requests[0];
    EXPECT_EQ(str(r.method), "POST");
    EXPECT_EQ(str(r.target), "/service.asmx/SendMessageStr");
    EXPECT_EQ(str(r.version), "HTTP/1.1");
    EXPECT_EQ(str(r.body), "Id=1001&Name=shop&Psw=p%2Bw%26d%3D1+x&Message=hello+world%E3%80%90abc%E3%80%91"
                           "&Phone=13800000000%2C13900000000&Timestamp=0&");
    EXPECT_EQ(str(r.header("Content-Type")), "application/x-www-form-urlencoded");
    EXPECT_EQ(str(r.header("Referer")), "http://" + server.host().toStdString() + "/service.asmx/SendMessageStr");
    EXPECT_EQ(str(r.header("User-Agent")), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
    EXPECT_EQ(str(r.header("Accept-Language")), "zh-cn");
    EXPECT_EQ(str(r.header("Cache-Control")), "no-cache");
    EXPECT_EQ(str(r.header("Accept")),
              "image/gif, image/x-xbitmap, image/jpeg, image peg, application/x-shockwave-flash, "
              "application nd.ms-excel, application/msword, */*");
}

TEST_F(GatewayTest, EachOperationSendsItsFieldsInOrder)
{
    const struct {
        const char* target;
        std::function<bool(GatewayClient&, GatewayDone)> start;
        const char* body;
    } cases[] = {
        {"/service.asmx/GetBalanceStr",
         [](GatewayClient& c, GatewayDone d) { return c.DX_GetBalance(Account, std::move(d)); },
         "Id=1001&Name=shop&Psw=p%2Bw%26d%3D1+x&"},
        {"/service.asmx/CheckKeywordsStr",
         [](GatewayClient& c, GatewayDone d) { return c.DX_CheckKeywords(Account, QStringLiteral("Buy 1+1"), std::move(d)); },
         "Id=1001&Name=shop&Psw=p%2Bw%26d%3D1+x&Keywords=buy+1%2B1&"},
        {"/service.asmx/UpdatePswStr",
         [](GatewayClient& c, GatewayDone d) {
             // A password change sends OldPsw and NewPsw instead of Psw. Passwords keep their case
             // ('Old 1' becomes 'Old+1'), while Keywords text is lowered ('Buy 1+1' becomes
             // 'buy+1%2B1').
             return c.DX_UpdatePsw(Account, QStringLiteral("Old 1"), QStringLiteral("新&2"), std::move(d));
         },
         "Id=1001&Name=shop&OldPsw=Old+1&NewPsw=%E6%96%B0%262&"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Cleared for each case so that the one recorded request belongs to it. The default
        // fallback is an empty 200, which counts as ok.
        server.requests.clear();
        EXPECT_TRUE(run(c.start).ok);
        ASSERT_EQ(server.requests.size(), 1u);
        EXPECT_EQ(str(server.requests[0].target), c.target);
        EXPECT_EQ(str(server.requests[0].body), c.body);
    }
}

// The body is decoded as UTF-8, so the two characters arrive intact and the keyword reader rates
// them Forbidden.
TEST_F(GatewayTest, RepliesAreReadAsUtf8)
{
    server.fallback = HttpTestServer::reply(QStringLiteral("赌博").toUtf8());
    const GatewayReply reply = run([](GatewayClient& c, GatewayDone d) {
        return c.DX_CheckKeywords(Account, QStringLiteral("x"), std::move(d));
    });
    ASSERT_TRUE(reply.ok);
    EXPECT_EQ(reply.body, QStringLiteral("赌博"));
    EXPECT_EQ(DX_ReadKeywords(reply.body), KeywordCheck::Forbidden);
}

// A send succeeds only on 'State:1' not followed by another digit: 'State:10' alone fails, but a
// later 'State:1' succeeds. A balance needs the leading comma and the order Balance, Sended,
// Totaled, and each value is kept as text.
TEST(GatewayReplies, AreReadByTheirRules)
{
    EXPECT_TRUE(DX_SendSucceeded(QStringLiteral("State:1")));
    EXPECT_TRUE(DX_SendSucceeded(QStringLiteral("Id:5,State:1,Msg:ok")));
    EXPECT_TRUE(DX_SendSucceeded(QStringLiteral("State:10 State:1")));
    EXPECT_FALSE(DX_SendSucceeded(QStringLiteral("State:0")));
    EXPECT_FALSE(DX_SendSucceeded(QStringLiteral("State:10")));
    EXPECT_FALSE(DX_SendSucceeded(QString()));

    const auto balance = DX_ReadBalance(QStringLiteral(",Balance:95,Sended:5,Totaled:100"));
    ASSERT_TRUE(balance);
    EXPECT_EQ(balance->remaining, QStringLiteral("95"));
    EXPECT_EQ(balance->sent, QStringLiteral("5"));
    EXPECT_EQ(balance->total, QStringLiteral("100"));
    for (const char* bad : {"Balance:95", ",Balance:95,Sended:5", ",Totaled:100,Sended:5,Balance:95", "", "-3"})
        EXPECT_FALSE(DX_ReadBalance(QString::fromLatin1(bad))) << bad;

    // A '-3' anywhere in the reply means a wrong account. An empty reply is acceptable, and any
    // other text is forbidden.
    EXPECT_EQ(DX_ReadKeywords(QStringLiteral("-3")), KeywordCheck::WrongAccount);
    EXPECT_EQ(DX_ReadKeywords(QStringLiteral("ab-3cd")), KeywordCheck::WrongAccount);
    EXPECT_EQ(DX_ReadKeywords(QString()), KeywordCheck::Acceptable);
    EXPECT_EQ(DX_ReadKeywords(QStringLiteral("赌博")), KeywordCheck::Forbidden);

    EXPECT_TRUE(DX_PasswordChanged(QStringLiteral("1")));
    EXPECT_FALSE(DX_PasswordChanged(QStringLiteral("0")));
    EXPECT_FALSE(DX_PasswordChanged(QStringLiteral("11")));
    EXPECT_FALSE(DX_PasswordChanged(QString()));
}

// Failures end with an error naming the operation, never the password, and write no setting.
TEST_F(GatewayTest, FailuresAreErrorsWithoutThePassword)
{
    // The 307 case points at this second server. It must get no request, which shows that a
    // redirect to another host is not followed.
    HttpTestServer elsewhere;
    const auto send = [](GatewayClient& c, GatewayDone d) {
        return c.DX_SendMessage(Account, QStringLiteral("hi"), {QStringLiteral("13800000000")}, QStringLiteral("0"),
                                std::move(d));
    };
    // The cases are: an HTTP 500; a server that never answers, with a 200 ms timeout to keep the
    // run short; a port nothing listens on; and a 307 to another server.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        int timeoutMs;
    } cases[] = {
        {"status 500", [&] { server.answers.push_back(HttpTestServer::reply("State:1", 500)); }, 10000},
        {"no answer", [&] {
             lanxu::test::HttpAnswer silent;
             silent.silent = true;
             server.answers.push_back(silent);
         }, 200},
        {"closed port", [&] { host = QStringLiteral("127.0.0.1:%1").arg(lanxu::test::closedPort()); }, 10000},
        {"307 elsewhere", [&] {
             auto moved = HttpTestServer::reply("", 307);
             moved.headers.append({QByteArray("Location"), ("http://" + elsewhere.host() + "/service.asmx/SendMessageStr").toUtf8()});
             server.answers.push_back(moved);
         }, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, so a host override or an unused scripted answer cannot leak into
        // the next case.
        host.clear();
        server.answers.clear();
        server.fallback = HttpTestServer::reply("State:1");
        c.arrange();
        const GatewayReply reply = run(send, c.timeoutMs);
        EXPECT_FALSE(reply.ok) << reply.error.toStdString();
        EXPECT_TRUE(reply.error.contains(QStringLiteral("SendMessageStr"))) << reply.error.toStdString();
        EXPECT_FALSE(reply.error.contains(QStringLiteral("p+w"))) << reply.error.toStdString();
        EXPECT_FALSE(reply.error.contains(QStringLiteral("p%2Bw"))) << reply.error.toStdString();
    }
    EXPECT_TRUE(elsewhere.requests.empty());
    // The failed operations must leave no settings file in the temporary folder.
    EXPECT_FALSE(QFile::exists(settings::filePath()));
}

// A 307 whose Location is a path on the same server is followed. The second request must carry the
// same body as the first.
TEST_F(GatewayTest, ARedirectToTheSameServerIsFollowed)
{
    auto moved = HttpTestServer::reply("", 307);
    moved.headers.append({QByteArray("Location"), QByteArray("/service.asmx/Moved")});
    server.answers.push_back(moved);
    server.fallback = HttpTestServer::reply(",Balance:1,Sended:2,Totaled:3");
    const GatewayReply reply = run([](GatewayClient& c, GatewayDone d) { return c.DX_GetBalance(Account, std::move(d)); });
    ASSERT_TRUE(reply.ok) << reply.error.toStdString();
    EXPECT_EQ(reply.body, QStringLiteral(",Balance:1,Sended:2,Totaled:3"));
    ASSERT_EQ(server.requests.size(), 2u);
    EXPECT_EQ(str(server.requests[1].target), "/service.asmx/Moved");
    EXPECT_EQ(server.requests[1].body, server.requests[0].body);
}

// The server never answers, so the first request stays open. While it does, the client reports
// busy and refuses a second operation without sending it. Once the client is deleted, the first
// callback must never run.
TEST_F(GatewayTest, OneRequestAtATimeAndADeletedClientDropsItsReply)
{
    lanxu::test::HttpAnswer silent;
    silent.silent = true;
    server.fallback = silent;
    int calls = 0;
    auto client = std::make_unique<GatewayClient>(server.host());
    ASSERT_TRUE(client->DX_GetBalance(Account, [&](const GatewayReply&) { ++calls; }));
    EXPECT_TRUE(client->busy());
    EXPECT_FALSE(client->DX_GetBalance(Account, [&](const GatewayReply&) { ++calls; }));
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 1; }));
    client.reset();
    // The predicate is never true, so this just runs the event loop for 100 ms, which would let
    // any late callback fire.
    lanxu::test::waitUntil([] { return false; }, 100);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(server.requests.size(), 1u);
}

// A host without a port gets 8180, and a given port is kept.
TEST(GatewayClientUrl, HostTakesAnOptionalPort)
{
    EXPECT_EQ(GatewayClient(QStringLiteral("sms.example")).operationUrl(QStringLiteral("GetBalanceStr")).toString(),
              QStringLiteral("http://sms.example:8180/service.asmx/GetBalanceStr"));
    EXPECT_EQ(GatewayClient(QStringLiteral("10.1.2.3:9000")).operationUrl(QStringLiteral("SendMessageStr")).toString(),
              QStringLiteral("http://10.1.2.3:9000/service.asmx/SendMessageStr"));
}

// The password is stored under PwdMsk and never in plain text, yet reading the account gives it
// back. An empty password seals to empty, and saving it leaves PwdMsk empty.
TEST(GatewaySettings, ThePasswordIsStoredSealed)
{
    lanxu::test::TempProgramFolder folder;
    saveGatewayAccount(QStringLiteral("shop"), QStringLiteral("abc123"), QStringLiteral("小店"));
    QFile file(settings::filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("abc123"));
    EXPECT_FALSE(text.contains("616263313233"));
    EXPECT_TRUE(text.contains("PwdMsk="));
    const GatewayAccount account = readGatewayAccount();
    EXPECT_EQ(account.name, QStringLiteral("shop"));
    EXPECT_EQ(account.password, QStringLiteral("abc123"));
    EXPECT_EQ(settings::read(settings::dxqf::GSMM, QString()), QStringLiteral("小店"));

    EXPECT_EQ(DX_MaskPsw(QString()), QString());
    EXPECT_EQ(DX_UnmaskPsw(QString()), QString());
    saveGatewayPassword(QString());
    EXPECT_EQ(settings::value(settings::dxqf::PwdMsk), QString());
    EXPECT_EQ(readGatewayAccount().password, QString());
    // Two seals of one password differ, and each opens.
    const QString a = DX_MaskPsw(QStringLiteral("abc123")), b = DX_MaskPsw(QStringLiteral("abc123"));
    // Sealing is randomised, so two stored values can't be compared directly; only unsealing shows
    // whether they match.
    EXPECT_NE(a, b);
    EXPECT_EQ(DX_UnmaskPsw(b), QStringLiteral("abc123"));
}

// Mode 1 returns the stored value, or writes the default and returns it when the key is missing.
// Mode 2 writes the given value. Section and key match without regard to case, so
// 'DXQF'/'usernameedt' finds what was written under 'dxqf'/'UserNameEdt'.
TEST(GatewaySettings, IniValueReadsOrWritesTheDefault)
{
    lanxu::test::TempProgramFolder folder;
    const QString file = folder.file(QStringLiteral("x.ini"));
    EXPECT_EQ(DX_IniValue(QStringLiteral("dxqf"), QStringLiteral("UserNameEdt"), QStringLiteral("dflt"), file, 1),
              QStringLiteral("dflt"));
    EXPECT_EQ(IniFile(file).value(u"dxqf", u"UserNameEdt"), QStringLiteral("dflt"));
    EXPECT_EQ(DX_IniValue(QStringLiteral("dxqf"), QStringLiteral("UserNameEdt"), QStringLiteral("new"), file, 2),
              QStringLiteral("new"));
    EXPECT_EQ(DX_IniValue(QStringLiteral("DXQF"), QStringLiteral("usernameedt"), QStringLiteral("dflt"), file, 1),
              QStringLiteral("new"));
    // Missing settings: the built-in account, written back.
    const GatewayAccount account = readGatewayAccount();
    EXPECT_FALSE(account.id.isEmpty());
    EXPECT_FALSE(account.name.isEmpty());
    EXPECT_EQ(settings::value(settings::dxqf::UserNameEdt), account.name);
}

}  // namespace
