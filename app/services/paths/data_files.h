#pragma once
// The master-data files: shipped under "assets/data/" of the assets folder, and refreshed copies
// kept in the "app_data" cache of the application-support folder, the copy read first.
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class DataFiles {
  public:
    // <application-support folder>/app_data; empty when there is no application-support folder.
    static QString cacheFolder();
    // <cache folder>/<name> for a plain file name; nullopt for a name holding a path separator,
    // "." or "..", and when there is no cache folder.
    static std::optional<QString> cacheFile(const QString& name);

    // The text of a data file given its asset path ("assets/data/state_master.csv"): the cached
    // copy of that file name when it exists, reads as UTF-8 and is not blank, else the shipped
    // asset. RAISES DataError when the shipped asset cannot be read.
    static QString load(const QString& assetPath);
    // The same choice by file name ("hsn_sac.csv"), as bytes; nullopt when neither can be read.
    static std::optional<QByteArray> read(const QString& name);
    // The shipped text of an asset path. RAISES DataError when it cannot be read.
    static QString shipped(const QString& assetPath);
};

}  // namespace orvanta
