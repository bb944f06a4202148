#pragma once
// The spreadsheet program run headless, as a user's copy of it would open or save our files:
// converts files into `format` ("csv", "xlsx") in `outDir` with a profile of its own, so runs
// in parallel never share one and the user's own profile is never touched.
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrl>

namespace orvanta::test {

inline bool haveSoffice() {
    return !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty();
}

// One call for all `inputs`; false with `error` set when the program failed or timed out.
inline bool sofficeConvert(const QStringList& inputs, const QString& format, const QString& outDir,
                           QString* error = nullptr) {
    QTemporaryDir profile;
    QProcess soffice;
    soffice.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{
        QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
        QStringLiteral("--headless"),
        QStringLiteral("--norestore"),
        QStringLiteral("--convert-to"),
        format,
        QStringLiteral("--outdir"),
        outDir};
    args += inputs;
    soffice.start(QStringLiteral("soffice"), args);
    const bool finished = soffice.waitForFinished(180'000);
    const QString output = QString::fromLocal8Bit(soffice.readAll());
    if (!finished || soffice.exitStatus() != QProcess::NormalExit || soffice.exitCode() != 0) {
        if (error) *error = QStringLiteral("soffice failed: ") + output;
        return false;
    }
    return true;
}

}  // namespace orvanta::test
