/*
 * Chooses between a refreshed copy in the cache folder and the shipped asset. load() and read()
 * both ask usableCachedBytes() first, which answers nullopt for a copy that is missing, malformed
 * or blank, so the shipped file is used instead. Nothing is remembered between calls, so a
 * replaced cache file counts from the next one.
 */
#include "data_files.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

#include "services/paths/assets_folder.h"
#include "services/paths/desktop_paths.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {
std::optional<QByteArray> readAll(const QString& path) {
    QFile f(path);
    // An empty file still gives a value, an empty array; nullopt means the file could not be
    // opened.
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return f.readAll();
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() is lazy: converting its result to QString does the work, so hasError() is
    // meaningful only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    return text;
}

// The cached copy of `name` when it is readable, valid UTF-8 and not blank.
std::optional<QByteArray> usableCachedBytes(const QString& name) {
    const auto path = DataFiles::cacheFile(name);
    if (!path) return std::nullopt;
    auto bytes = readAll(*path);
    if (!bytes) return std::nullopt;
    const auto text = strictUtf8(*bytes);
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    return bytes;
}

QString shippedPath(const QString& assetPath) {
    return QDir(AssetsFolder::path()).filePath(assetPath);
}
}  // namespace

QString DataFiles::cacheFolder() {
    const QString support = DesktopPaths::applicationSupportFolder();
    if (support.isEmpty()) return QString();
    return QDir(support).filePath(QStringLiteral("app_data"));
}

std::optional<QString> DataFiles::cacheFile(const QString& name) {
    // Only plain file names: a name can never reach outside the cache folder.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') ||
        name == QStringLiteral(".") || name == QStringLiteral(".."))
        return std::nullopt;
    const QString folder = cacheFolder();
    if (folder.isEmpty()) return std::nullopt;
    return QDir(folder).filePath(name);
}

QString DataFiles::shipped(const QString& assetPath) {
    auto bytes = readAll(shippedPath(assetPath));
    if (!bytes) throw DataError(QStringLiteral("Unable to load asset: ") + assetPath);
    return QString::fromUtf8(*bytes);
}

QString DataFiles::load(const QString& assetPath) {
    // The cache is flat: "assets/data/state_master.csv" is looked up as "state_master.csv", so
    // assets that share a file name would share one cached copy.
    const QString name = QFileInfo(assetPath).fileName();
    if (auto cached = usableCachedBytes(name)) return QString::fromUtf8(*cached);
    return shipped(assetPath);
}

std::optional<QByteArray> DataFiles::read(const QString& name) {
    if (auto cached = usableCachedBytes(name)) return cached;
    // Unlike a cached copy, the shipped bytes are returned unchecked and may be blank or invalid
    // UTF-8.
    return readAll(shippedPath(QStringLiteral("assets/data/") + name));
}

}  // namespace orvanta
