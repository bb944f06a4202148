#pragma once
// The IFSC look-up service: the bank, branch and city of an Indian bank branch code. The base
// address is a deployment setting (https, or http to 127.0.0.1 / ::1 for tests).
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace orvanta {

class IfscLookup {
  public:
    struct Answer {
        bool found = false;  // status 200 with a JSON object
        QString bank;
        QString branch;
        QString city;
        QString error;  // for the debug output, when not found
    };

    static constexpr std::chrono::milliseconds kDefaultTimeout{15000};

    static IfscLookup& instance();
    // Drops the process-wide client and any time-out a test set.
    static void resetForTests();

    IfscLookup();
    ~IfscLookup();

    // Whether `ifsc` may be asked for: four capitals, "0", six capitals or digits.
    static bool isAskable(const QString& ifsc);
    // The question's address for `ifsc` under the configured base; nothing when the base is
    // missing or not accepted, or the code is not askable.
    static std::optional<QUrl> _requestUrl(const QString& ifsc);

    // Asks for `ifsc`; never raises. An exchange longer than the time-out is not found.
    QCoro::Task<Answer> lookUp(QString ifsc);
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

  private:
    std::unique_ptr<QNetworkAccessManager> http_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

}  // namespace orvanta
