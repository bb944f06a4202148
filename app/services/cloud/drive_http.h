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
    // What the failure means for the backup beyond this one try.
    // signInRefused: the token endpoint refused the stored sign-in for good ("invalid_grant":
    // access revoked or the sign-in expired); only a new sign-in helps.
    enum class Kind { other, driveFull, signInRefused };
    explicit DriveAccessError(const QString& message, Kind kind = Kind::other)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}
    const QString& message() const { return message_; }
    Kind kind() const { return kind_; }

  private:
    QString message_;
    Kind kind_;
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

// The reason the drive gives in an error answer ("storageQuotaExceeded",
// "userRateLimitExceeded"), empty when the body names none.
QString driveErrorReason(const DriveAnswer& a);
// Whether the drive is busy and the same request may go again after a wait: no answer, 429, a
// 5xx, or a 403 for a rate limit ("userRateLimitExceeded", "rateLimitExceeded").
bool driveAnswerBusy(const DriveAnswer& a);
// Whether the drive refused because it is full (403 "storageQuotaExceeded"): trying again
// helps only once the user has made room.
bool driveAnswerFull(const DriveAnswer& a);
// "HTTP <status>" with the drive's reason when it gives one, or the transport's failure.
QString driveAnswerFault(const DriveAnswer& a);
// The error for a refusal at `step`: a full drive says so in its kind.
DriveAccessError driveRefusal(const DriveAnswer& a, const QString& step);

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
    // expired; a 401 refreshes once and repeats once; a busy drive (driveAnswerBusy) is tried
    // again after each of the retry waits, each wait lengthened by a random part (retryPause).
    // Answers the last answer (any status);
    // RAISES DriveAccessError when no answer came or the refresh failed (the stored entry is
    // kept then).
    QCoro::Task<DriveAnswer> send(DriveRequest request);
    // Sends the request once, for a request that must not be repeated blindly: the token is
    // refreshed first when it has expired, and a 401 refreshes once and repeats once (the drive
    // refused it unread); every other answer comes back as it is, a missing answer as status
    // 0. RAISES DriveAccessError only when the refresh failed.
    QCoro::Task<DriveAnswer> sendOnce(DriveRequest request);

    const DriveCredentials& credentials() const { return credentials_; }

    // The waits between tries, each twice the one before (1, 2, 4, 8 and 16 s; tests shorten
    // them).
    static void setRetryDelaysForTests(std::vector<std::chrono::milliseconds> delays);
    static const std::vector<std::chrono::milliseconds>& retryDelays();
    // The pause before try `retry` + 2 (0: the first repeat): its retry wait and a random part
    // of up to as long again, so that clients refused together do not come back together.
    // REQUIRES: retry < retryDelays().size().
    static std::chrono::milliseconds retryPause(std::size_t retry);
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
