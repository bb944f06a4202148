/*
 * Keeps one process-wide folder: path() reads what set() stored last, and storing an empty string
 * brings back the default beside the executable.
 */
#include "assets_folder.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace orvanta {

namespace {
QString& folderSet() {
    static QString folder;
    return folder;
}
}  // namespace

void AssetsFolder::set(const QString& folder) { folderSet() = folder; }

QString AssetsFolder::path() {
    if (!folderSet().isEmpty()) return folderSet();
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data"));
}

}  // namespace orvanta
