#pragma once
// The desktop sign-in to a cloud-drive account, and its log file in the temporary folder.
#include <QtCore/QString>

namespace orvanta {

class DesktopGoogleAuth {
  public:
    // Appends the local time (ISO-8601), two blanks and `message` as one line to the sign-in
    // log in the temporary folder. Never fails.
    static void log(const QString& message);
    // The log file's path.
    static QString logPath();
};

}  // namespace orvanta
