#pragma once
#include <QtCore/QString>

#include <stdexcept>

namespace orvanta {

// The one error type of the data layer: carries the user-facing message (or a string-table key).
// Screens catch it and show message() in the red notice bar.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// A "state error": a screen shows it as "Bad state: " + message.
class StateError : public DataError {
public:
    explicit StateError(const QString& message) : DataError(message) {}
    QString displayText() const { return QStringLiteral("Bad state: ") + message(); }
};

// The text of any exception as a screen shows it: a DataError's own message, else what().
inline QString messageOf(const std::exception& e) {
    if (const auto* data = dynamic_cast<const DataError*>(&e)) return data->message();
    return QString::fromUtf8(e.what());
}

}  // namespace orvanta
