/*
 * Copies the former organisation's folder into the current application-support folder and leaves
 * the source in place. run() goes ahead only while the target is missing or empty, so a filled
 * target stops later starts from copying again.
 */
#include "desktop_data_migration.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

#include "desktop_paths.h"
#include "folder_copy.h"
#include "utils/data_error.h"

namespace orvanta {

QString DesktopDataMigration::oldSupportFolder(const QString& current) {
    // For "C:/L/Org/App" the grandparent is "C:/L", giving "C:/L/OrvantaSoft/App"; without
    // cleanPath a trailing slash would make fileName() empty.
    const QFileInfo info(QDir::cleanPath(current));
    const QString grandparent = QFileInfo(info.absolutePath()).absolutePath();
    return QDir(QDir(grandparent).filePath(QString::fromLatin1(kOldOrganisationFolder)))
        .filePath(info.fileName());
}

bool DesktopDataMigration::_isEmpty(const QString& folder) {
    std::error_code ec;
    const bool empty =
        std::filesystem::is_empty(std::filesystem::path(folder.toStdU16String()), ec);
    // is_empty also returns false on failure, so only ec tells a filled folder from an unreadable
    // one.
    if (ec)
        throw DataError(QStringLiteral("Cannot list ") + folder + QStringLiteral(": ") +
                        QString::fromStdString(ec.message()));
    return empty;
}

void DesktopDataMigration::run() {
    try {
        const QString current = DesktopPaths::applicationSupportFolder();
        if (current.isEmpty()) return;
        const QString old = oldSupportFolder(current);
        if (old == current) return;
        if (!QFileInfo::exists(old)) return;
        // Existence is tested first because _isEmpty raises for a missing folder.
        if (QFileInfo::exists(current) && !_isEmpty(current)) return;
        if (!QDir().mkpath(current))
            throw DataError(QStringLiteral("Cannot create folder ") + current);
        copyFolderTree(old, current, EntryFailure::Stop);
    } catch (const DataError& e) {
        qWarning().noquote() << QStringLiteral("DesktopDataMigration error: ") + e.message();
    }
}

}  // namespace orvanta
