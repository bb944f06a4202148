#include "folder_copy.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

#include "utils/data_error.h"

namespace orvanta {

namespace fs = std::filesystem;

namespace {
fs::path toPath(const QString& s) {
    return fs::path(s.toStdU16String());
}
QString fromPath(const fs::path& p) {
    return QString::fromStdU16String(p.u16string());
}

bool isInside(const QString& inner, const QString& outer) {
    const QString a = QDir::cleanPath(QFileInfo(inner).absoluteFilePath());
    const QString b = QDir::cleanPath(QFileInfo(outer).absoluteFilePath());
    return a == b || a.startsWith(b.endsWith(QLatin1Char('/')) ? b : b + QLatin1Char('/'));
}
}  // namespace

namespace {
// The files SQLite keeps beside a database: they belong to it and to no other file.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool isCompanionOf(const fs::path& file, fs::path* base) {
    const std::u16string name = file.filename().u16string();
    for (const char* suffix : kCompanions) {
        const std::u16string s = fs::path(suffix).u16string();
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            *base = file.parent_path() / fs::path(name.substr(0, name.size() - s.size()));
            return true;
        }
    }
    return false;
}

// Copies a file with the files SQLite keeps beside it, or leaves the target without any of
// them: a database without its -wal lacks every save since the last checkpoint, and a -wal left
// from other books would be replayed into it.
void copyWithCompanions(const fs::path& from, const fs::path& to, std::error_code& ec) {
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
    for (const char* suffix : kCompanions) {
        fs::path source = from;
        source += suffix;
        fs::path target = to;
        target += suffix;
        std::error_code none;
        if (!ec && fs::is_regular_file(fs::symlink_status(source, none))) {
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
        } else {
            fs::remove(target, none);
        }
    }
    if (ec) {
        std::error_code none;
        if (fs::is_regular_file(fs::symlink_status(to, none))) fs::remove(to, none);
        for (const char* suffix : kCompanions) {
            fs::path target = to;
            target += suffix;
            fs::remove(target, none);
        }
    }
}
}  // namespace

void copyFolderTree(const QString& from, const QString& to, EntryFailure onEntryFailure,
                    const QStringList& leftOut) {
    // A target inside the source would be walked while it grows.
    if (isInside(to, from))
        throw DataError(QStringLiteral("Cannot copy ") + from + QStringLiteral(" into ") + to);
    const fs::path src = toPath(from);
    const fs::path dst = toPath(to);
    try {
        for (auto it = fs::recursive_directory_iterator(src);
             it != fs::recursive_directory_iterator(); ++it) {
            const fs::directory_entry& entry = *it;
            if (it.depth() == 0 && leftOut.contains(fromPath(entry.path().filename()))) {
                it.disable_recursion_pending();
                continue;
            }
            const fs::path target = dst / entry.path().lexically_relative(src);
            std::error_code ec;
            const fs::file_status status = entry.symlink_status(ec);
            fs::path base;
            if (!ec && fs::is_directory(status)) {
                fs::create_directories(target, ec);
            } else if (!ec && fs::is_regular_file(status)) {
                std::error_code none;
                // Copied (or left out) with the file it belongs to.
                if (isCompanionOf(entry.path(), &base) &&
                    fs::is_regular_file(fs::symlink_status(base, none)))
                    continue;
                fs::create_directories(target.parent_path(), ec);
                if (!ec) copyWithCompanions(entry.path(), target, ec);
            } else if (!ec) {
                continue;  // links, sockets, devices
            }
            if (ec && onEntryFailure == EntryFailure::Stop)
                throw DataError(QStringLiteral("Cannot copy ") + fromPath(entry.path()) +
                                QStringLiteral(": ") + QString::fromStdString(ec.message()));
        }
    } catch (const fs::filesystem_error& e) {
        throw DataError(QString::fromLocal8Bit(e.what()));
    }
}

}  // namespace orvanta
