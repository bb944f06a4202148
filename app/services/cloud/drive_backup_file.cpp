/*
 * Checks and parses downloaded backup files through OutsideJson, streaming snapshots from disk
 * while holding batches to a byte limit.
 */
#include "drive_backup_file.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <fstream>

#include "utils/outside_json.h"

namespace orvanta {

namespace {

bool withinBatchLength(const QString& path) {
    const QFileInfo info(path);
    // The limit is inclusive, and a missing file fails here before any stream is opened.
    return info.exists() && std::size_t(info.size()) <= OutsideJson::kMaxStoredBytes;
}

}  // namespace

bool DriveBackupFile::decodes(const QString& path, Kind kind) {
    if (kind == Kind::batch && !withinBatchLength(path)) return false;
    // The standard stream takes a narrow path, so the name is first put into Qt's file-name
    // encoding.
    std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
    return OutsideJson::accepts(in);
}

Json DriveBackupFile::read(const QString& path, Kind kind) {
    try {
        if (kind == Kind::snapshot) {
            std::ifstream in(QFile::encodeName(path).toStdString(), std::ios::binary);
            return OutsideJson::parseStream(in);
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return Json(Json::value_t::discarded);
        return OutsideJson::parse(file.readAll(), OutsideJson::kMaxStoredBytes);
    } catch (const OutsideJsonError&) {
        // Parse errors end here, so a caller must test for a discarded value rather than catch.
        return Json(Json::value_t::discarded);
    }
}

}  // namespace orvanta
