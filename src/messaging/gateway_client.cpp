/*
 * Builds form-encoded POST requests for the text-message gateway, sends them one at a time through
 * QtNetwork, and turns each reply or failure into one GatewayReply for the caller's callback. It
 * also reads the replies and keeps the [dxqf] account settings. DX_Post stores the reply, the
 * operation and the callback. The redirected slot lets a redirect through only to the same scheme,
 * host and port, and aborts the request otherwise. The finished slot clears that state before it
 * calls the callback. A single-shot deadline timer aborts the whole request, and the destructor
 * drops a pending reply without calling back.
 */
#include "messaging/gateway_client.h"

#include "base/ini_file.h"
#include "base/secret_box.h"
#include "base/secrets.h"
#include "base/settings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <utility>

namespace lanxu::messaging {

namespace {

// Installation values of the gateway account; each is a setting of [dxqf].
const QString DefaultHost = QStringLiteral("127.0.0.1");
const QString DefaultAccountId = QStringLiteral("1001");
const QString DefaultAccountName = QStringLiteral("lanxu");
// No password is built in: the shop enters its own in the messaging window.
const QString DefaultPassword;

// Tests plain ASCII ranges, so locale and UTF-8 lead or continuation bytes never count as letters.
bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

// For example "a b&" becomes "a+b%26", and the UTF-8 byte 0xE4 becomes "%E4". The output is
// reserved at three times the input, which is the worst case.
QByteArray DX_FormEncode(const QByteArray& value)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(value.size() * 3);
    for (const char c : value) {
        if (isAsciiLetterOrDigit(c)) {
            out.append(c);
        } else if (c == ' ') {
            out.append('+');
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append('%');
            // The high nibble gives the first hex digit and the low nibble the second, in upper
            // case.
            out.append(hex[b >> 4]);
            out.append(hex[b & 15]);
        }
    }
    return out;
}

// Only ASCII A-Z bytes are lowered. Multi-byte UTF-8 bytes are all 0x80 or above, so they never
// fall in that range, and "Hi 你" becomes "hi 你".
QByteArray DX_GatewayText(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return bytes;
}

// Field names go in unencoded. A trailing "&" follows the last field, and an empty list gives an
// empty body.
QByteArray DX_FormBody(const QList<FormField>& fields)
{
    QByteArray body;
    for (const FormField& f : fields) {
        body += f.name;
        body += '=';
        body += DX_FormEncode(f.value);
        body += '&';
    }
    return body;
}

GatewayClient::GatewayClient(const QString& host, QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)), deadline_(new QTimer(this))
{
    // The timer caps the whole request. Its abort ends the reply with OperationCanceledError,
    // which failureText reports as no answer within the timeout.
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort();
    });
    // A colon at index 0 is not taken as a port separator. "host:9000" gives host "host" and port
    // 9000. "host:abc" or "host:70000" keeps the whole trimmed text as the host and DefaultPort as
    // the port.
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const int port = colon > 0 ? host.mid(colon + 1).toInt(&numeric) : 0;
    if (numeric && port > 0 && port < 65536) {
        host_ = host.left(colon).trimmed();
        port_ = port;
    } else {
        host_ = host.trimmed();
    }
}

// Disconnecting first matters because abort emits finished, and the callback of a window that is
// being torn down must not run. The reply is deleted at once because the client no longer exists
// to deleteLater it.
GatewayClient::~GatewayClient()
{
    if (reply_) {
        disconnect(reply_, nullptr, this, nullptr);
        reply_->abort();
        delete reply_;
        reply_ = nullptr;
    }
}

QUrl GatewayClient::operationUrl(const QString& operation) const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(host_);
    // The port is always set explicitly, which redirected relies on when it compares ports.
    url.setPort(port_);
    url.setPath(QStringLiteral("/service.asmx/") + operation);
    return url;
}

bool GatewayClient::DX_Post(const QString& operation, const QList<FormField>& fields, GatewayDone done)
{
    // Only one request can be pending, because reply_, operation_ and done_ are single slots.
    if (reply_)
        return false;
    const QUrl url = operationUrl(operation);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // With this policy, QtNetwork waits for redirectAllowed on each redirect, so redirected
    // decides whether the request body, which carries the password, may follow.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    // The transfer timeout covers a stalled connection, while deadline_ covers a reply that
    // trickles in past the limit.
    request.setTransferTimeout(timeoutMs_);
    request.setRawHeader("Connection", "Keep-Alive");
    request.setRawHeader("User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; Maxthon)");
    request.setRawHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setRawHeader("Referer", url.toEncoded());
    request.setRawHeader("Accept",
                         "image/gif, image/x-xbitmap, image/jpeg, image peg, application/x-shockwave-flash, "
                         "application nd.ms-excel, application/msword, */*");
    request.setRawHeader("Accept-Language", "zh-cn");
    request.setRawHeader("Cache-Control", "no-cache");
    // Accept-Encoding is QtNetwork's own: it decompresses only what it asked for.

    operation_ = operation;
    done_ = std::move(done);
    redirectRefused_ = false;
    reply_ = network_->post(request, DX_FormBody(fields));
    deadline_->start(timeoutMs_);
    connect(reply_, &QNetworkReply::redirected, this, &GatewayClient::redirected);
    connect(reply_, &QNetworkReply::finished, this, &GatewayClient::finished);
    return true;
}

void GatewayClient::redirected(const QUrl& target)
{
    if (!reply_)
        return;
    const QUrl own = operationUrl(operation_);
    if (target.scheme() == own.scheme() && target.host().compare(own.host(), Qt::CaseInsensitive) == 0
        && target.port(80) == own.port()) {
        emit reply_->redirectAllowed();
        return;
    }
    redirectRefused_ = true;
    reply_->abort();
}

QString GatewayClient::failureText(int status, int networkError) const
{
    // The checks run in priority order: a refused redirect, then any HTTP status, then the network
    // error.
    const QString head = QStringLiteral("短信平台操作 %1 失败：").arg(operation_);
    if (redirectRefused_)
        return head + QStringLiteral("短信平台把请求转到了另一台服务器，已拒绝");
    if (status != 0)
        return head + QStringLiteral("HTTP 状态 %1").arg(status);
    switch (networkError) {
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::TimeoutError:
        // The seconds are rounded up, so 30000 ms shows 30 and 1500 ms shows 2.
        return head + QStringLiteral("短信平台 %1:%2 在%3秒内没有回复，已放弃。请检查网络连接和短信平台后再试。")
                          .arg(host_)
                          .arg(port_)
                          .arg((timeoutMs_ + 999) / 1000);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return head + QStringLiteral("无法连接短信平台 %1:%2").arg(host_).arg(port_);
    default:
        return head + QStringLiteral("网络错误 %1").arg(networkError);
    }
}

void GatewayClient::finished()
{
    // reply_ is cleared and done_ is moved out before the callback runs, so busy() is false inside
    // the callback and the callback may start the next request without its own done_ being
    // overwritten.
    QNetworkReply* reply = std::exchange(reply_, nullptr);
    if (!reply)
        return;
    deadline_->stop();
    // deleteLater is used because this runs inside the reply's own finished signal.
    reply->deleteLater();
    GatewayReply out;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Success needs a 2xx status, no network error and no refused redirect. Any other outcome
    // gives an error text and an empty body.
    if (!redirectRefused_ && reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
        out.ok = true;
        out.body = QString::fromUtf8(reply->readAll());
    } else {
        out.error = failureText(status, reply->error());
    }
    // Dropping kept-alive connections after each request makes every request open a fresh
    // connection.
    network_->clearConnectionCache();
    GatewayDone done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(out);
}

bool GatewayClient::DX_SendMessage(const GatewayAccount& account, const QString& message, const QStringList& phones,
                                   const QString& timestamp, GatewayDone done)
{
    return DX_Post(QStringLiteral("SendMessageStr"),
                   {{"Id", account.id.toUtf8()},
                    {"Name", account.name.toUtf8()},
                    {"Psw", account.password.toUtf8()},
                    {"Message", DX_GatewayText(message)},
                    {"Phone", phones.join(QLatin1Char(',')).toUtf8()},
                    {"Timestamp", timestamp.toUtf8()}},
                   std::move(done));
}

bool GatewayClient::DX_GetBalance(const GatewayAccount& account, GatewayDone done)
{
    return DX_Post(QStringLiteral("GetBalanceStr"),
                   {{"Id", account.id.toUtf8()}, {"Name", account.name.toUtf8()}, {"Psw", account.password.toUtf8()}},
                   std::move(done));
}

bool GatewayClient::DX_CheckKeywords(const GatewayAccount& account, const QString& text, GatewayDone done)
{
    return DX_Post(QStringLiteral("CheckKeywordsStr"),
                   {{"Id", account.id.toUtf8()},
                    {"Name", account.name.toUtf8()},
                    {"Psw", account.password.toUtf8()},
                    {"Keywords", DX_GatewayText(text)}},
                   std::move(done));
}

bool GatewayClient::DX_UpdatePsw(const GatewayAccount& account, const QString& oldPassword,
                                 const QString& newPassword, GatewayDone done)
{
    return DX_Post(QStringLiteral("UpdatePswStr"),
                   {{"Id", account.id.toUtf8()},
                    {"Name", account.name.toUtf8()},
                    {"OldPsw", oldPassword.toUtf8()},
                    {"NewPsw", newPassword.toUtf8()}},
                   std::move(done));
}

bool DX_SendSucceeded(const QString& reply)
{
    const QLatin1String mark("State:1");
    // Every occurrence is checked. "State:10" alone fails, but "State:10,State:1," succeeds at the
    // second mark.
    for (qsizetype at = reply.indexOf(mark); at >= 0; at = reply.indexOf(mark, at + 1)) {
        const qsizetype next = at + mark.size();
        if (next >= reply.size() || !reply.at(next).isDigit())
            return true;
    }
    return false;
}

std::optional<GatewayBalance> DX_ReadBalance(const QString& reply)
{
    const QLatin1String balance(",Balance:"), sended(",Sended:"), totaled(",Totaled:");
    const qsizetype b = reply.indexOf(balance);
    const qsizetype s = reply.indexOf(sended);
    const qsizetype t = reply.indexOf(totaled);
    // Only the first occurrence of each label counts. ",Balance:12,Sended:3,Totaled:15" gives
    // "12", "3" and "15". The total runs to the end of the reply.
    if (b < 0 || s < 0 || t < 0 || !(b < s && s < t))
        return std::nullopt;
    GatewayBalance out;
    out.remaining = reply.mid(b + balance.size(), s - b - balance.size());
    out.sent = reply.mid(s + sended.size(), t - s - sended.size());
    out.total = reply.mid(t + totaled.size());
    return out;
}

KeywordCheck DX_ReadKeywords(const QString& reply)
{
    // The empty check must come first. After it, any text without "-3" is treated as the list of
    // forbidden words.
    if (reply.isEmpty())
        return KeywordCheck::Acceptable;
    if (reply.contains(QLatin1String("-3")))
        return KeywordCheck::WrongAccount;
    return KeywordCheck::Forbidden;
}

bool DX_PasswordChanged(const QString& reply)
{
    return reply == QLatin1String("1");
}

QString DX_IniValue(const QString& section, const QString& key, const QString& value, const QString& fileName,
                    int mode)
{
    IniFile file(fileName);
    // Any mode other than 1 writes 'value' unconditionally. In mode 1 an empty stored value is
    // treated as missing and is overwritten.
    if (mode == 1) {
        const QString stored = file.readString(section, key, QString());
        if (!stored.isEmpty())
            return stored;
    }
    file.writeString(section, key, value);
    return value;
}

QString DX_MaskPsw(const QString& password)
{
    if (password.isEmpty())
        return QString();
    return security::SecretBox::replacingDamaged(settings::secretKeyFile()).seal(password);
}

QString DX_UnmaskPsw(const QString& masked)
{
    // A text that is not sealed yields an empty password rather than being used as it stands.
    if (masked.isEmpty() || !security::SecretBox::isSealed(masked))
        return QString();
    const auto box = security::SecretBox::existing(settings::secretKeyFile());
    // existing opens no new key, so a missing or unreadable key gives an empty password.
    return box ? box->open(masked).value_or(QString()) : QString();
}

QString gatewayHost()
{
    return settings::read(settings::dxqf::Host, DefaultHost);
}

GatewayAccount readGatewayAccount()
{
    const QString file = settings::filePath();
    // A default written back is not asked for: a file that cannot take it leaves the default in use.
    const auto iniValue = [&file](settings::Key k, const QString& defaultValue) {
        // value starts at the default, so if settings::remember does not complete the write-back,
        // the default is returned.
        QString value = defaultValue;
        settings::remember([&] {
            value = DX_IniValue(QString::fromUtf16(k.section), QString::fromUtf16(k.name), defaultValue, file, 1);
        });
        return value;
    };
    GatewayAccount account;
    // Id is only read and never written back, unlike the name and the password.
    account.id = settings::read(settings::dxqf::Id, DefaultAccountId);
    account.name = iniValue(settings::dxqf::UserNameEdt, DefaultAccountName);
    // The default password is empty, so DX_MaskPsw gives "" and a missing PwdMsk is stored as
    // empty. DX_UnmaskPsw("") then returns an empty password.
    account.password = DX_UnmaskPsw(iniValue(settings::dxqf::PwdMsk, DX_MaskPsw(DefaultPassword)));
    return account;
}

void saveGatewayAccount(const QString& name, const QString& password, const QString& signature)
{
    settings::write(settings::dxqf::UserNameEdt, name);
    // The password is sealed before it is written, and an empty one is stored empty.
    saveGatewayPassword(password);
    settings::write(settings::dxqf::GSMM, signature);
}

void saveGatewayPassword(const QString& password)
{
    settings::write(settings::dxqf::PwdMsk, DX_MaskPsw(password));
}

}  // namespace lanxu::messaging
