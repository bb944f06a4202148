#pragma once
// The bytes of every file under a folder, sub-folders included and symbolic links not followed
// (a link counts nothing). Another window may be writing meanwhile: a file that vanishes
// between listing and measuring (a SQLite journal) counts 0; any other failure RAISES
// std::runtime_error with the system's text.
#include <QtCore/QString>

#include <functional>

namespace orvanta {

struct DataFolderSize {
    // Called with each file's path just before it is measured (tests remove files here).
    using BeforeMeasure = std::function<void(const QString& path)>;
    // 0 when `root` does not exist.
    static qint64 bytes(const QString& root, const BeforeMeasure& beforeMeasure = {});
};

}  // namespace orvanta
