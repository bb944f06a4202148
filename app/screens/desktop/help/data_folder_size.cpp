/*
 * Adds up the sizes of the regular files below a folder, neither counting nor following the
 * symbolic links found inside it.
 */
#include "screens/desktop/help/data_folder_size.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace orvanta {

namespace fs = std::filesystem;

qint64 DataFolderSize::bytes(const QString& root, const BeforeMeasure& beforeMeasure) {
    const fs::path top = fs::path(root.toStdString());
    std::error_code ec;
    // A missing folder counts as 0 bytes instead of raising an error.
    if (!fs::exists(fs::symlink_status(top, ec))) return 0;
    qint64 total = 0;
    try {
        for (auto it = fs::recursive_directory_iterator(top, fs::directory_options::none);
             it != fs::recursive_directory_iterator(); ++it) {
            const fs::file_status status = it->symlink_status();
            if (fs::is_symlink(status) || !fs::is_regular_file(status)) continue;
            if (beforeMeasure) beforeMeasure(QString::fromStdString(it->path().string()));
            const std::uintmax_t size = fs::file_size(it->path(), ec);
            // A file may vanish between being listed and being measured, for instance during
            // beforeMeasure; it adds nothing and the walk goes on, while another error ends the
            // whole count.
            if (ec == std::errc::no_such_file_or_directory) continue;
            if (ec) throw std::runtime_error(it->path().string() + ": " + ec.message());
            total += static_cast<qint64>(size);
        }
    } catch (const fs::filesystem_error& e) {
        throw std::runtime_error(e.what());
    }
    return total;
}

}  // namespace orvanta
