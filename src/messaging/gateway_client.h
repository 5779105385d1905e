#pragma once
// The text-message gateway: four operations posted as forms to
// "http://" + host + "/service.asmx/" + operation, their reply readers, and the account
// settings of section [dxqf].
//
// Requests run asynchronously on QtNetwork, one at a time per client. The callback runs once,
// with the reply or the reason it failed; deleting the client drops a reply still on its way,
// so a window that owns its client never hears from a request it no longer waits for.
//
// The password travels only in the request body: never in the URL, an error text or a
// redirect to another server (redirects are followed only to the same host and port).

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

namespace lanxu::messaging {

// One value of a form: A-Z, a-z and 0-9 stay, a blank becomes "+", every other byte "%XX".
QByteArray DX_FormEncode(const QByteArray& value);

// A message or keywords as the gateway takes them: the UTF-8 bytes with A-Z lowered.
QByteArray DX_GatewayText(const QString& text);

struct FormField {
    QByteArray name;
    QByteArray value;  // the bytes before form encoding
};
// "name=value&" for every field in order.
QByteArray DX_FormBody(const QList<FormField>& fields);

struct GatewayAccount {
    QString id;        // account number
    QString name;      // account name
    QString password;  // in the clear, held only while a window is open
};

struct GatewayReply {
    bool ok = false;  // an answer with a success status arrived
    QString body;     // the reply body, read as UTF-8
    QString error;    // when not ok: the operation and what went wrong
};
using GatewayDone = std::function<void(const GatewayReply&)>;

class GatewayClient : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultPort = 8180;
    // A gateway that does not answer within this is given up: the whole request, however it
    // trickles.
    static constexpr int DefaultTimeoutMs = 30000;

    // 'host' is "name" or "name:port".
    explicit GatewayClient(const QString& host, QObject* parent = nullptr);
    ~GatewayClient() override;

    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }
    int timeout() const { return timeoutMs_; }
    // True while a request waits for its reply.
    bool busy() const { return reply_ != nullptr; }
    QUrl operationUrl(const QString& operation) const;

    // Each returns false, sending nothing, while another request of this client runs;
    // else 'done' is called once when the reply arrives or the request fails.
    bool DX_Post(const QString& operation, const QList<FormField>& fields, GatewayDone done);
    // 'message' already carries the signature; 'phones' are joined by ",".
    bool DX_SendMessage(const GatewayAccount& account, const QString& message, const QStringList& phones,
                        const QString& timestamp, GatewayDone done);
    bool DX_GetBalance(const GatewayAccount& account, GatewayDone done);
    bool DX_CheckKeywords(const GatewayAccount& account, const QString& text, GatewayDone done);
    bool DX_UpdatePsw(const GatewayAccount& account, const QString& oldPassword, const QString& newPassword,
                      GatewayDone done);

private:
    void redirected(const QUrl& target);
    void finished();
    QString failureText(int status, int networkError) const;

    QString host_;
    int port_ = DefaultPort;
    int timeoutMs_ = DefaultTimeoutMs;
    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QTimer* deadline_ = nullptr;
    QString operation_;
    GatewayDone done_;
    bool redirectRefused_ = false;
};

// Reply readers.

// A send was accepted: the reply holds "State:1" not followed by another digit.
bool DX_SendSucceeded(const QString& reply);

struct GatewayBalance {
    QString remaining;
    QString sent;
    QString total;
};
// ",Balance:" b ",Sended:" s ",Totaled:" t; nothing when a label is missing or out of order.
std::optional<GatewayBalance> DX_ReadBalance(const QString& reply);

enum class KeywordCheck { Acceptable, WrongAccount, Forbidden };
// Empty: acceptable; "-3" anywhere: wrong account name or password; else the forbidden words.
KeywordCheck DX_ReadKeywords(const QString& reply);

// The password was changed only on the reply "1".
bool DX_PasswordChanged(const QString& reply);

// Settings.

// Mode 1: the value of the key; an empty or missing value writes the default and returns it.
// Mode 2: writes 'value' under the key and returns it. 'fileName' is an initialisation file.
QString DX_IniValue(const QString& section, const QString& key, const QString& value, const QString& fileName,
                    int mode);

// The password sealed with this installation's key; an empty password stays empty.
QString DX_MaskPsw(const QString& password);
// The password of a sealed text; empty for an empty text or one that cannot be opened (no
// key is created for it).
QString DX_UnmaskPsw(const QString& masked);

// The gateway host ([dxqf] Host, "name" or "name:port").
QString gatewayHost();
// The account of [dxqf]: Id, UserNameEdt (default written back when missing), PwdMsk opened.
GatewayAccount readGatewayAccount();
// Writes UserNameEdt, the sealed password and the signature GSMM.
void saveGatewayAccount(const QString& name, const QString& password, const QString& signature);
// Writes the sealed password alone (after a password change).
void saveGatewayPassword(const QString& password);

}  // namespace lanxu::messaging
