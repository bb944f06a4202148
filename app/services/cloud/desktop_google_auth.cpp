#include "desktop_google_auth.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace orvanta {

QString DesktopGoogleAuth::logPath() {
    return QDir(QDir::tempPath()).filePath(QStringLiteral("orvanta_drive_signin.log"));
}

void DesktopGoogleAuth::log(const QString& message) {
    QFile file(logPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) return;
    QString line =
        QDateTime::currentDateTime().toString(Qt::ISODateWithMs) + QStringLiteral("  ") + message;
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    file.write((line + QLatin1Char('\n')).toUtf8());
}

}  // namespace orvanta
