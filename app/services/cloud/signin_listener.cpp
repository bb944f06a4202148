/*
 * Waits on a loopback port for the browser to come back from a sign-in and keeps the query it
 * brings. Each connection's bytes go to onData, which gathers the request head and either refuses
 * the request or takes it. Taking it, or the idle timer running out, goes through finish, which
 * settles outcome_ once and emits ended(). After a taken request the owner calls answerTaken,
 * which sends the browser its page and closes the server.
 */
#include "signin_listener.h"

#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>

#include "services/cloud/desktop_google_auth.h"

namespace orvanta {

SignInListener::SignInListener(std::chrono::milliseconds idleLimit) {
    idle_.setSingleShot(true);
    idle_.setInterval(idleLimit);
    connect(&idle_, &QTimer::timeout, this, [this]() { finish(Outcome::timedOut); });
    connect(&server_, &QTcpServer::newConnection, this, [this]() {
        // One newConnection signal can stand for several waiting connections, so the queue is
        // emptied.
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket]() { onData(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

SignInListener::~SignInListener() {
    close();
}

bool SignInListener::open() {
    if (!server_.listen(QHostAddress(QHostAddress::LocalHost), 0)) return false;
    idle_.start();
    return true;
}

void SignInListener::close() {
    idle_.stop();
    server_.close();
}

void SignInListener::finish(Outcome outcome) {
    // The first outcome stands, so ended() is emitted at most once. It comes last, when a slot can
    // already read the outcome and query.
    if (outcome_ != Outcome::waiting) return;
    outcome_ = outcome;
    idle_.stop();
    if (outcome != Outcome::taken) close();
    Q_EMIT ended();
}

void SignInListener::reply(QTcpSocket* socket, int status, const QByteArray& contentType,
                           const QByteArray& body) {
    const QByteArray reason = status == 200 ? "OK" : status == 404 ? "Not Found" : "Bad Request";
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    if (!contentType.isEmpty()) out += "content-type: " + contentType + "\r\n";
    out += "content-length: " + QByteArray::number(body.size()) + "\r\nconnection: close\r\n\r\n";
    socket->write(out + body);
    // Qt closes the connection only after the pending bytes are written, so the answer is not cut
    // off.
    socket->disconnectFromHost();
}

void SignInListener::onData(QTcpSocket* socket) {
    if (outcome_ != Outcome::waiting || socket->property("answered").toBool()) {
        socket->readAll();
        return;
    }
    // A head may arrive in pieces; the part so far is kept on the socket as "head" until the blank
    // line comes.
    QByteArray buffer = socket->property("head").toByteArray() + socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if ((end < 0 && buffer.size() > kMaxRequestBytes) || end > kMaxRequestBytes) {
        socket->setProperty("answered", true);
        reply(socket, 400, QByteArray(), QByteArray());
        return;
    }
    if (end < 0) {
        socket->setProperty("head", buffer);
        return;
    }
    socket->setProperty("answered", true);
    // Any request shows the user is still at it: the quiet spell starts again.
    idle_.start();
    // "GET /?code=abc HTTP/1.1" yields "/?code=abc" as its second word; a line without one yields
    // an empty target, which becomes "/".
    const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
    const QUrl target(QStringLiteral("http://127.0.0.1") +
                      QString::fromLatin1(first.value(1)).prepend(
                          first.value(1).startsWith('/') ? QString() : QStringLiteral("/")));
    const QUrlQuery query(target);
    QStringList keys;
    // Only parameter names are collected, which keeps the sign-in code's value out of the log
    // line.
    for (const auto& item : query.queryItems()) keys << item.first;
    DesktopGoogleAuth::log(QStringLiteral("request ") + target.path() + QStringLiteral(" keys=[") +
                           keys.join(QStringLiteral(", ")) + QStringLiteral("]"));
    if (query.hasQueryItem(QStringLiteral("code")) || query.hasQueryItem(QStringLiteral("error"))) {
        // Query and socket are stored before finish, because a slot on ended() may call
        // answerTaken at once.
        query_ = query;
        taken_ = socket;
        finish(Outcome::taken);
        return;
    }
    reply(socket, 404, QByteArray(), QByteArray());
}

void SignInListener::answerTaken(int status, const QByteArray& contentType,
                                 const QByteArray& body) {
    // The QPointer is null once the browser has disconnected and its socket was deleted; the
    // server is closed all the same.
    if (taken_) reply(taken_, status, contentType, body);
    close();
}

}  // namespace orvanta
