#pragma once
// One HTTP exchange of the drive backup (the token endpoint and the drive), and the client that
// carries a company's drive sign-in: it adds the access token to every request, refreshes it
// when it has expired or the drive refuses it, and tries again when the drive is busy.
#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_credentials.h"

class QNetworkAccessManager;

namespace orvanta {

// A drive or token exchange that failed. The text names the step, the endpoint's path, the HTTP
// status and the OAuth error code only: never a token, code or secret.
class DriveAccessError : public std::runtime_error {
  public:
    explicit DriveAccessError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

  private:
    QString message_;
};

struct DriveRequest {
    QByteArray method = "GET";
    QUrl url;
    QByteArray body;
    QByteArray contentType;
    QMap<QByteArray, QByteArray> headers;
    // When set, the answer's body is written to this file instead of being kept in memory.
    QString saveTo;
    // When set, a connection that drops before the answer ends the exchange (status 0)
    // instead of the transport quietly sending the request again: the caller decides.
    bool sentOnce = false;
};

struct DriveAnswer {
    int status = 0;      // 0: no HTTP answer (refused, reset, time-out, body cut short)
    QByteArray body;     // empty when saved to a file
    QString failure;     // the transport's failure when status is 0
    bool timedOut = false;
    // The answer's headers, names lower-cased.
    QMap<QByteArray, QByteArray> headers;
    // Set by the authorised client when an earlier try of the same request got no answer or a
    // busy one: the drive may have carried that try out already.
    bool repeated = false;

    QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

// One exchange, no redirect followed. Never raises: a transport failure is status 0.
QCoro::Task<DriveAnswer> driveExchange(QNetworkAccessManager& http, DriveRequest request,
                                       std::chrono::milliseconds timeout);

// The path of an address, for error texts (never its query).
QString endpointPath(const QUrl& url);

class DriveAuthorisedClient {
  public:
    DriveAuthorisedClient(QString companyId, DriveCredentials credentials);
    ~DriveAuthorisedClient();

    // Sends the request with the company's access token, refreshing it first when it has
    // expired; a 401 refreshes once and repeats once; a 429, a 5xx or a broken connection is
    // tried three times in all, 1 s and 2 s apart. Answers the last answer (any status);
    // RAISES DriveAccessError when no answer came or the refresh failed (the stored entry is
    // kept then).
    QCoro::Task<DriveAnswer> send(DriveRequest request);
    // Sends the request once, for a request that must not be repeated blindly: the token is
    // refreshed first when it has expired, and a 401 refreshes once and repeats once (the drive
    // refused it unread); every other answer comes back as it is, a missing answer as status
    // 0. RAISES DriveAccessError only when the refresh failed.
    QCoro::Task<DriveAnswer> sendOnce(DriveRequest request);

    const DriveCredentials& credentials() const { return credentials_; }

    // The waits between tries (tests shorten them).
    static void setRetryDelaysForTests(std::vector<std::chrono::milliseconds> delays);
    static const std::vector<std::chrono::milliseconds>& retryDelays();
    // How long one exchange with the drive may take (tests shorten it).
    static void setExchangeLimitForTests(std::chrono::milliseconds limit);

  private:
    QCoro::Task<void> _refresh();
    QCoro::Task<DriveAnswer> _authorised(DriveRequest request);

    QString companyId_;
    DriveCredentials credentials_;
    std::unique_ptr<QNetworkAccessManager> http_;
};

}  // namespace orvanta
