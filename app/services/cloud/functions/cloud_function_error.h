#pragma once
#include <QtCore/QString>

#include <stdexcept>

namespace orvanta {

// The one error of a cloud-function call: a code ("deadline-exceeded", "unavailable",
// "internal", or the server's status as "not-found") and the message a caller logs or shows.
class CloudFunctionError : public std::runtime_error {
  public:
    CloudFunctionError(QString code, QString message)
        : std::runtime_error(
              QString(QStringLiteral("[") + code + QStringLiteral("] ") + message).toStdString()),
          code_(std::move(code)),
          message_(std::move(message)) {}
    const QString& code() const { return code_; }
    const QString& message() const { return message_; }
    // "[code] message", as the debug output shows it.
    QString text() const { return QStringLiteral("[") + code_ + QStringLiteral("] ") + message_; }

  private:
    QString code_;
    QString message_;
};

}  // namespace orvanta
