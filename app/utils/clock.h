#pragma once
#include <QtCore/QDateTime>

#include <optional>

namespace orvanta {

// The one source of "now" for locks, year rules and file names. Tests fix it.
class Clock {
public:
    static QDateTime now();  // local time
    static QDate today() { return now().date(); }
    static qint64 epochMillis() { return now().toMSecsSinceEpoch(); }

    static void setFixed(const QDateTime& at);
    static void reset();

private:
    static std::optional<QDateTime>& fixed();
};

}  // namespace orvanta
