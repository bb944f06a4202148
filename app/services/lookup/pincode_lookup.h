#pragma once
// The PIN-code look-up service: the post office of an Indian PIN code, answered as a city and a
// state. The base address is a deployment setting (https, or http to 127.0.0.1 / ::1 for tests).
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace orvanta {

class PincodeLookup {
  public:
    enum class Outcome {
        // The service named a post office: city and state are set.
        found,
        // The service answered but named nothing (another status code, an empty list, a status
        // other than "Success"): asking again for the same PIN is pointless.
        nothing,
        // No usable answer (no connection, time-out, unreadable body, no address set): the PIN
        // may be asked again.
        failed,
    };
    struct Answer {
        Outcome outcome = Outcome::failed;
        QString city;
        QString state;
        QString error;  // for the debug output, with `failed`
        // The post office's own fields, with `found` (each empty when the answer left it out).
        QString officeName;
        QString district;
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    static PincodeLookup& instance();
    // Drops the process-wide client and any time-out a test set.
    static void resetForTests();

    PincodeLookup();
    ~PincodeLookup();

    // Whether `pin` may be asked for: six digits, the first not 0.
    static bool isAskable(const QString& pin);
    // The address of the question for `pin` under the configured base; nothing when the base is
    // missing or not an accepted address, or the PIN is not askable.
    static std::optional<QUrl> _requestUrl(const QString& pin);
    // The city text of a post office: the name, the district, or "name, district".
    static QString cityText(const QString& name, const QString& district);

    // Asks for `pin`; never raises. An exchange that takes longer than the time-out fails.
    QCoro::Task<Answer> lookUp(QString pin);
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  private:
    std::unique_ptr<QNetworkAccessManager> http_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

}  // namespace orvanta
