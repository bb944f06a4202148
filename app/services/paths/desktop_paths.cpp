#include "desktop_paths.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>

namespace orvanta {

namespace {
QString& redirected() {
    static QString path;
    return path;
}
}  // namespace

QString DesktopPaths::systemDrive() {
    const QString v = qEnvironmentVariable("SystemDrive");
    if (!v.isEmpty()) return v;
#ifdef Q_OS_WIN
    return QStringLiteral("C:");
#else
    return QStringLiteral("/");
#endif
}

QString DesktopPaths::systemFolder() {
    return QDir(systemDrive()).filePath(QStringLiteral("Orvanta/SYSTEM"));
}

QString DesktopPaths::platformSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString DesktopPaths::applicationSupportFolder() {
    return redirected().isEmpty() ? platformSupportFolder() : redirected();
}

void DesktopPaths::init() {
    const QString sys = systemFolder();
    if (QDir().mkpath(sys)) redirected() = sys;
}

void DesktopPaths::resetForTests() { redirected().clear(); }

}  // namespace orvanta
