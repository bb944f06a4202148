#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of our HTTP clients: it records every request
// and answers each one from a handler, so the client's real network code runs end to end.
#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtNetwork/QTcpServer>

#include <functional>
#include <vector>

class QTcpSocket;

namespace orvanta::test {

struct HttpRequest {
    QByteArray method;                     // "POST"
    QByteArray path;                       // "/appData" (with any query)
    QMap<QByteArray, QByteArray> headers;  // names lower-cased
    QByteArray body;
};

struct HttpResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    bool hang = false;  // accept the request and never answer
    int delayMs = 0;    // answer this long after the request arrived
    QByteArray location = {};  // sent as a Location header when not empty (redirects)
    QList<std::pair<QByteArray, QByteArray>> headers{};  // further response headers
    qsizetype cutAfter = -1;  // send only this many body bytes, keep the full Content-Length
    bool closeEarly = false;  // close the connection without any answer
    bool withoutLength = false;  // no Content-Length: the body ends when the connection closes
};

class FakeHttpServer : public QObject {
  public:
    // Listens on 127.0.0.1 at a free port; every request gets 200 with "{}" until a handler is set.
    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    void setHandler(std::function<HttpResponse(const HttpRequest&)> handler);
    // Answers every request with the same response.
    void respondWith(int status, const QByteArray& body,
                     const QByteArray& contentType = "application/json");

    const std::vector<HttpRequest>& requests() const { return requests_; }
    // Whether requests() keeps each request (on until set off: a benchmark's server that takes
    // a whole snapshot keeps none of its bodies).
    void setRecording(bool recording) { recording_ = recording; }

    // Stops listening (connections are refused) or listens again on the same port.
    void setRefusing(bool refusing);

    // A loopback port on which nothing listens (for refused connections).
    static quint16 closedPort();

  private:
    void onReadyRead(QTcpSocket* socket);

    QTcpServer server_;
    quint16 port_ = 0;
    std::function<HttpResponse(const HttpRequest&)> handler_;
    std::vector<HttpRequest> requests_;
    bool recording_ = true;
    QMap<QTcpSocket*, QByteArray> pending_;
};

}  // namespace orvanta::test
