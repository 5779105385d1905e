#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) for the gateway tests: it records every
// request and answers each from a script, or not at all.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <deque>
#include <functional>
#include <vector>

class QTcpSocket;

namespace lanxu::test {

struct HttpRequest {
    QByteArray method;
    QByteArray target;   // path and query as sent
    QByteArray version;  // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or nothing.
    QByteArray header(const QByteArray& name) const;
};

struct HttpAnswer {
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool silent = false;  // never answer (the client times out)
};

class HttpTestServer : public QObject {
    Q_OBJECT
public:
    HttpTestServer();
    ~HttpTestServer() override;

    quint16 port() const { return server_.serverPort(); }
    // "127.0.0.1:port", as the gateway host setting takes it.
    QString host() const;

    // Answers taken in order; when none is left, 'fallback' answers.
    std::deque<HttpAnswer> answers;
    HttpAnswer fallback;
    std::vector<HttpRequest> requests;

    // An answer with a plain body.
    static HttpAnswer reply(const QByteArray& body, int status = 200);

private:
    void accept();
    void readFrom(QTcpSocket* socket);

    QTcpServer server_;
};

// Runs the event loop until 'done' is true or the time runs out; returns 'done'.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 10000);

// A free port on 127.0.0.1 that nothing listens on.
quint16 closedPort();

}  // namespace lanxu::test
