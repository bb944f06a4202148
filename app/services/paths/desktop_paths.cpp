#include "desktop_paths.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>

#include <memory>

#include "folder_copy.h"
#include "utils/data_error.h"
#include "system_path_provider.h"

namespace orvanta {

namespace {
std::unique_ptr<SystemPathProvider>& installed() {
    static std::unique_ptr<SystemPathProvider> provider;
    return provider;
}

QString join(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

QString absolute(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInsideOrAt(const QString& path, const QString& folder) {
    const QString p = absolute(path);
    const QString f = absolute(folder);
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}
}  // namespace

QString DesktopPaths::systemDrive() {
    const QString v = qEnvironmentVariable("SystemDrive");
    if (!v.isEmpty()) return v;
#ifdef Q_OS_WIN
    return QStringLiteral("C:");
#else
    // Not the top of the file system: a user may not write there, and root would.
    return QDir::homePath();
#endif
}

QString DesktopPaths::productFolder() {
    return join(systemDrive(), QStringLiteral("Orvanta"));
}

QString DesktopPaths::systemFolder() {
    return join(productFolder(), QStringLiteral("SYSTEM"));
}

QString DesktopPaths::normalDataRoot() {
    return join(productFolder(), QStringLiteral("DATA"));
}

QString DesktopPaths::platformSupportFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString DesktopPaths::applicationSupportFolder() {
    if (const auto& provider = installed()) return provider->getApplicationSupportPath();
    return platformSupportFolder();
}

void DesktopPaths::createFolder(const QString& folder) {
    const QString product = productFolder();
    if (isInsideOrAt(folder, product) && !QFileInfo(product).isDir()) {
        const QString drive = QFileInfo(product).absolutePath();
        const bool made =
            QDir().mkpath(drive) &&
            QDir().mkdir(product, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Another window may have made it a moment ago.
        if (!made && !QFileInfo(product).isDir())
            throw DataError(QStringLiteral("Cannot create folder ") + product);
    }
    if (!QDir().mkpath(folder)) throw DataError(QStringLiteral("Cannot create folder ") + folder);
}

void DesktopPaths::probeWrite(const QString& folder) {
    const QString name =
        QStringLiteral(".write_test.") + QString::number(QCoreApplication::applicationPid());
    QFile probe(join(folder, name));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataError(QStringLiteral("Cannot write ") + probe.fileName() + QStringLiteral(": ") +
                        probe.errorString());
    const bool written = probe.write("ok") == 2 && probe.flush();
    probe.close();
    const bool removed = probe.remove();
    if (!written || !removed)
        throw DataError(QStringLiteral("Cannot write ") + probe.fileName() + QStringLiteral(": ") +
                        probe.errorString());
}

void DesktopPaths::init() {
    try {
        const QString sys = systemFolder();
        createFolder(sys);
        probeWrite(sys);
        const QString platform = platformSupportFolder();
        if (!platform.isEmpty()) _copyIfFresh(platform, sys);
        installed() = std::make_unique<SystemPathProvider>(sys);
    } catch (const DataError& e) {
        qWarning().noquote() << QStringLiteral("DesktopPaths error: ") + e.message();
    }
    try {
        const QString platform = platformSupportFolder();
        if (!platform.isEmpty())
            _copyBooksIfFresh(join(platform, QStringLiteral("DATA")), normalDataRoot(),
                              join(systemFolder(), QString::fromLatin1(kBooksCopiedMarkName)));
    } catch (const DataError& e) {
        qWarning().noquote() << QStringLiteral("DesktopPaths error: ") + e.message();
    }
}

void DesktopPaths::_copyBooksIfFresh(const QString& from, const QString& to,
                                     const QString& marker) {
    // Once per data root: books the user deleted later must not come back at the next start.
    if (QFileInfo::exists(marker)) return;
    if (QFileInfo(from).isDir() && absolute(from) != absolute(to)) {
        // The data root counts as in use as soon as it holds one company.
        const QDir root(to);
        bool inUse = false;
        for (const QString& name :
             root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            if (QFileInfo::exists(QDir(root.filePath(name)).filePath(QStringLiteral("company.db"))))
                inUse = true;
        if (!inUse) {
            createFolder(to);
            // Company folders only: whatever else lies beside them is no one's books.
            const QDir books(from);
            for (const QString& name :
                 books.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
                const QString folder = books.filePath(name);
                if (QFileInfo(folder).isSymLink() ||
                    !QFileInfo(QDir(folder).filePath(QStringLiteral("company.db"))).isFile())
                    continue;
                copyFolderTree(folder, join(to, name), EntryFailure::Skip);
            }
        }
    }
    // Written only when the copy ran to its end (or was not needed): a start that failed on
    // the way tries again.
    createFolder(QFileInfo(marker).absolutePath());
    QFile file(marker);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write("done\n") != 5 ||
        !file.flush())
        throw DataError(QStringLiteral("Cannot write ") + marker + QStringLiteral(": ") +
                        file.errorString());
}

void DesktopPaths::_copyIfFresh(const QString& from, const QString& to) {
    if (!QFileInfo(from).isDir()) return;
    if (absolute(from) == absolute(to)) return;
    // SYSTEM counts as in use as soon as either store has its file there.
    if (QFileInfo::exists(join(to, QString::fromLatin1(kPreferencesFileName))) ||
        QFileInfo::exists(join(to, QString::fromLatin1(kSecureStoreFileName))))
        return;
    // The platform folder's books go to the data root (_copyBooksIfFresh), not into SYSTEM.
    copyFolderTree(from, to, EntryFailure::Skip, {QStringLiteral("DATA")});
}

void DesktopPaths::resetForTests() {
    installed().reset();
}

}  // namespace orvanta
