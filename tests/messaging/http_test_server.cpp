/*
 * Serves HTTP on a free local port and records each request. Each accepted socket keeps its own
 * bytes so far in a dynamic property, because a request can arrive over several readyRead signals.
 * Once the headers and the number of body bytes given by Content-Length are in, the request is
 * recorded. It is answered with the next queued answer, or the fallback when the queue is empty,
 * and the connection is closed. waitUntil runs the event loop while tests wait, and closedPort
 * gives a port by binding and then releasing it.
 */
#include "messaging/http_test_server.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

namespace lanxu::test {

QByteArray HttpRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

HttpTestServer::HttpTestServer()
{
    // Port 0 lets the system pick a free port. If listening fails, qFatal ends the whole run.
    if (!server_.listen(QHostAddress::LocalHost, 0))
        qFatal("test HTTP server: cannot listen on 127.0.0.1");
    connect(&server_, &QTcpServer::newConnection, this, &HttpTestServer::accept);
}

HttpTestServer::~HttpTestServer() = default;

QString HttpTestServer::host() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

HttpAnswer HttpTestServer::reply(const QByteArray& body, int status)
{
    HttpAnswer a;
    a.status = status;
    a.body = body;
    return a;
}

void HttpTestServer::accept()
{
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
        // Parented to the server so that open sockets, silent ones included, go with it; a
        // disconnected socket deletes itself later.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::readFrom(QTcpSocket* socket)
{
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    HttpRequest request;
    // Splitting on '\n' and trimming each line also strips the '\r' of every CRLF.
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.target = first.value(1);
    request.version = first.value(2);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        // Skips lines with no colon or that start with one.
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
        if (line.left(colon).trimmed().compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = line.mid(colon + 1).trimmed().toLongLong();
    }
    // Waits for the whole body: with the blank line at 100 and a length of 20, 124 bytes are
    // needed. Without Content-Length, the length is 0.
    if (buffer.size() < end + 4 + length)
        return;
    request.body = buffer.mid(end + 4, length);
    // Any bytes past this request stay in the buffer for the next one.
    socket->setProperty("buffer", buffer.mid(end + 4 + length));
    requests.push_back(request);

    HttpAnswer answer = fallback;
    if (!answers.empty()) {
        answer = answers.front();
        answers.pop_front();
    }
    // The request is still recorded, but the connection stays open with no reply, so the client
    // runs into its timeout.
    if (answer.silent)
        return;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + " Scripted\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& h : answer.headers)
        out += h.first + ": " + h.second + "\r\n";
    // Every reply closes the connection, so each request arrives on a fresh socket.
    out += "Connection: close\r\n\r\n";
    out += answer.body;
    socket->write(out);
    socket->disconnectFromHost();
}

bool waitUntil(const std::function<bool()>& done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // Polls every 5 ms while processing events. The final check lets a condition met right at the
    // deadline count.
    while (!done() && !deadline.hasExpired())
        QTest::qWait(5);
    return done();
}

quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

}  // namespace lanxu::test
