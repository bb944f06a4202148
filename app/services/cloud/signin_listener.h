#pragma once
// The loopback listener of one browser sign-in: it takes the first request that carries "code"
// or "error", answers every other one with 404, and gives up after a quiet spell.
#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QTcpServer>

#include <chrono>

class QTcpSocket;

namespace orvanta {

class SignInListener : public QObject {
    Q_OBJECT
  public:
    enum class Outcome { waiting, taken, timedOut, closed };
    // The largest request head taken; a longer one is answered with 400.
    static constexpr qsizetype kMaxRequestBytes = 8 * 1024;

    explicit SignInListener(std::chrono::milliseconds idleLimit);
    ~SignInListener() override;

    // Listens on 127.0.0.1 at a port the system chooses; false when it cannot.
    bool open();
    quint16 port() const { return server_.serverPort(); }
    Outcome outcome() const { return outcome_; }
    // The query of the taken request.
    const QUrlQuery& query() const { return query_; }
    // Answers the taken request and closes the listener.
    void answerTaken(int status, const QByteArray& contentType, const QByteArray& body);
    void close();

  Q_SIGNALS:
    void ended();

  private:
    void onData(QTcpSocket* socket);
    void finish(Outcome outcome);
    static void reply(QTcpSocket* socket, int status, const QByteArray& contentType,
                      const QByteArray& body);

    QTcpServer server_;
    QTimer idle_;
    Outcome outcome_ = Outcome::waiting;
    QUrlQuery query_;
    QPointer<QTcpSocket> taken_;
};

}  // namespace orvanta
