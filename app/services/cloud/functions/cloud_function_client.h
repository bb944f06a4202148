#pragma once
// The transport to the maker's callable cloud functions: one JSON object out, the function's
// result object back, or a CloudFunctionError.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <chrono>
#include <cstddef>
#include <memory>

#include "utils/json.h"

class QNetworkAccessManager;

namespace orvanta {

class CloudFunctionClient {
  public:
    // Preference holding the base address of the cloud functions; a function's address is the
    // base followed by "/" and its name. Only https is accepted, or http to 127.0.0.1 / ::1.
    static QString baseUrlKey() { return QStringLiteral("cloud_functions_base_url"); }
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    // The largest answer taken: all eight master-data files at once fit with room to spare.
    static constexpr std::size_t kMaxAnswerBytes = 64 * 1024 * 1024;

    // The process-wide client.
    static CloudFunctionClient& instance();
    // Drops the process-wide client (and any time-out a test set).
    static void resetForTests();

    CloudFunctionClient();
    ~CloudFunctionClient();

    // Calls the public function "appData" with {"data": payload}; returns its "result" object
    // (an empty object when "result" is not one). RAISES CloudFunctionError.
    QCoro::Task<Json> callPublicFunction(Json payload);

    // The whole exchange must finish within this time (30 s; tests shorten it).
    void setTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }

    // The checked address of function `name`. RAISES CloudFunctionError ("failed-precondition")
    // when no base address is set or it is not an accepted one.
    static QUrl _functionUrl(const QString& name);

  private:
    QCoro::Task<Json> _callFunction(QString name, Json payload);
    QCoro::Task<Json> _callFunctionOverHttp(QString name, Json payload);
    // The signed-in user's ID token from the cloud client's sign-in plug-in; empty when there is
    // none or asking fails.
    static QCoro::Task<QString> _idToken();

    std::unique_ptr<QNetworkAccessManager> http_;
    std::chrono::milliseconds timeout_ = kDefaultTimeout;
};

}  // namespace orvanta
