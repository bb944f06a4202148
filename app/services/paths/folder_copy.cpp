#include "folder_copy.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <filesystem>
#include <system_error>

#include "services/data_error.h"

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

void copyFolderTree(const QString& from, const QString& to, EntryFailure onEntryFailure) {
    // A target inside the source would be walked while it grows.
    if (isInside(to, from))
        throw DataError(QStringLiteral("Cannot copy ") + from + QStringLiteral(" into ") + to);
    const fs::path src = toPath(from);
    const fs::path dst = toPath(to);
    try {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(src)) {
            const fs::path target = dst / entry.path().lexically_relative(src);
            std::error_code ec;
            const fs::file_status status = entry.symlink_status(ec);
            if (!ec && fs::is_directory(status)) {
                fs::create_directories(target, ec);
            } else if (!ec && fs::is_regular_file(status)) {
                fs::create_directories(target.parent_path(), ec);
                if (!ec)
                    fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing, ec);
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
