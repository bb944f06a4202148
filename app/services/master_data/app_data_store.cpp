#include "app_data_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include "services/paths/desktop_paths.h"

namespace orvanta {

namespace {
QString& assets() {
    static QString folder;
    return folder;
}

std::optional<QByteArray> readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}
}  // namespace

void AppDataStore::setAssetsFolder(const QString& folder) { assets() = folder; }

QString AppDataStore::assetsFolder() {
    if (!assets().isEmpty()) return assets();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

QString AppDataStore::cacheFolder() {
    return QDir(DesktopPaths::applicationSupportFolder()).filePath(QStringLiteral("app_data"));
}

std::optional<QByteArray> AppDataStore::readDataFile(const QString& name) {
    if (auto cached = readAll(QDir(cacheFolder()).filePath(name))) return cached;
    return readAll(QDir(assetsFolder()).filePath(QStringLiteral("assets/data/") + name));
}

}  // namespace orvanta
