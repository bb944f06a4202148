#pragma once
// Programs and files started through the "launcher" plug-in channel.
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

namespace orvanta {

class Launcher {
  public:
    static constexpr const char* kPlugin = "launcher";

    // Starts the operating system's calculator with no arguments: "calc.exe" on Windows,
    // `program` (the one the deployment names) on Linux. A failure is ignored (a debug line
    // only).
    static QCoro::Task<> openCalculator(QString program);
    // Opens a web address in the external browser; false when the browser could not be
    // started. RAISES DataError with the channel's error when the plug-in refuses or fails.
    static QCoro::Task<bool> openWebAddress(QUrl url);
};

}  // namespace orvanta
