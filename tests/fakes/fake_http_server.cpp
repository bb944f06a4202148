/*
 * Plays an HTTP server over raw loopback sockets. Qt signals drive it, so requests are served only
 * while the owning thread's event loop runs. Bytes gather per socket in pending_ until a request
 * is whole; it is then parsed, passed to handler_, and the returned HttpResponse is written out as
 * text. An answered connection is closed after its one response.
 */
#include "fakes/fake_http_server.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpSocket>

namespace orvanta::test {

namespace {
QByteArray reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 308:
            return "Permanent Redirect";
        case 410:
            return "Gone";
        case 401:
            return "Unauthorized";
        case 429:
            return "Too Many Requests";
        case 503:
            return "Service Unavailable";
        case 400:
            return "Bad Request";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}
}  // namespace

FakeHttpServer::FakeHttpServer() {
    // Set before listening, so handler_ is not empty when a request comes: calling an empty
    // std::function throws.
    respondWith(200, "{}");
    server_.listen(QHostAddress::LocalHost, 0);
    // Kept because a closed server reports port 0, and setRefusing(false) must listen on the same
    // port again.
    port_ = server_.serverPort();
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this,
                             [this, socket]() { onReadyRead(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket]() {
                pending_.remove(socket);
                // Deleted later, not here: abort() in onReadyRead can emit this signal while that
                // method still uses the socket.
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer() {
    server_.close();
}

QString FakeHttpServer::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:") + QString::number(port());
}

// Closing stops new connections only; sockets already accepted are still answered.
void FakeHttpServer::setRefusing(bool refusing) {
    if (refusing)
        server_.close();
    else if (!server_.isListening())
        server_.listen(QHostAddress::LocalHost, port_);
}

void FakeHttpServer::setHandler(std::function<HttpResponse(const HttpRequest&)> handler) {
    handler_ = std::move(handler);
}

void FakeHttpServer::respondWith(int status, const QByteArray& body,
                                 const QByteArray& contentType) {
    HttpResponse r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    handler_ = [r](const HttpRequest&) { return r; };
}

quint16 FakeHttpServer::closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// May run several times for one request: an early return leaves the bytes in pending_ for the next
// readyRead.
void FakeHttpServer::onReadyRead(QTcpSocket* socket) {
    QByteArray& buffer = pending_[socket];
    buffer += socket->readAll();
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) return;

    HttpRequest request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers[lines[i].left(colon).trimmed().toLower()] =
                lines[i].mid(colon + 1).trimmed();
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // With headerEnd 60 and a Content-Length of 10, it waits for 74 bytes, the blank line's four
    // included.
    if (buffer.size() - (headerEnd + 4) < length) return;  // the body is still coming
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.clear();

    // Recorded before the handler runs, so requests left hanging or cut off are listed too.
    if (recording_) requests_.push_back(request);
    const HttpResponse response = handler_(request);
    if (response.hang) return;
    if (response.closeEarly) {
        socket->abort();
        return;
    }
    // A 100-byte body with cutAfter 40 sends 40 bytes but still announces 100, so the client sees
    // a broken transfer.
    const QByteArray body =
        response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     reason(response.status) + "\r\nContent-Type: " + response.contentType;
    if (!response.location.isEmpty()) out += "\r\nLocation: " + response.location;
    if (!response.withoutLength)
        out += "\r\nContent-Length: " + QByteArray::number(response.body.size());
    for (const auto& [name, value] : response.headers) out += "\r\n" + name + ": " + value;
    out += "\r\nConnection: close\r\n\r\n" + body;
    if (response.delayMs <= 0) {
        socket->write(out);
        // Closes only once the written bytes have gone out, unlike abort().
        socket->disconnectFromHost();
        return;
    }
    // The client may hang up during the delay and the socket be deleted; the QPointer is then
    // null.
    QTimer::singleShot(response.delayMs, this, [socket = QPointer<QTcpSocket>(socket), out]() {
        if (!socket) return;
        socket->write(out);
        socket->disconnectFromHost();
    });
}

}  // namespace orvanta::test
