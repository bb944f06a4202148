#pragma once
// The master-data files under "assets/data/" and their refreshed copies in the "app_data" cache.
#include <qcoro/qcorotask.h>
#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace orvanta {

class AppDataStore {
  public:
    // The eight updatable files, in the order the daily check lists them.
    static const QStringList& fileNames();

    // The engine's assets folder (the folder that holds "assets/"), set by the application entry
    // (AssetsFolder).
    static void setAssetsFolder(const QString& folder);
    static QString assetsFolder();
    // <application-support folder>/app_data (DataFiles::cacheFolder).
    static QString cacheFolder();

    // The text of a data file given its asset path, the cached copy first (DataFiles::load).
    static QString load(const QString& assetPath);
    // The same choice by file name, as bytes (DataFiles::read).
    static std::optional<QByteArray> readDataFile(const QString& name);

    // Whether `content` received for `name` may replace the file whose shipped text is
    // `shipped`: MasterDataCheck::problem finds nothing (the file's own reader takes every row
    // of it and finds at least one; a CSV keeps the shipped header line exactly).
    static bool isValid(const QString& name, const QString& content, const QString& shipped);

    // The once-a-day refresh through the cloud function "appData". Never throws: a failure is
    // printed as "AppDataStore.dailyCheck: " + error and leaves the day unmarked. A received
    // file that fails isValid leaves the cached copy as it was, with one line naming the file,
    // its version and the problem (file, line, column and reason).
    static QCoro::Task<> dailyCheck();

    // The cache file of `name` (DataFiles::cacheFile).
    static std::optional<QString> _cacheFile(const QString& name);

    // Preference keys.
    static QString checkedOnKey() { return QStringLiteral("app_data_checked_on"); }
    static QString versionKey(const QString& name) { return QStringLiteral("app_data_v_") + name; }
};

}  // namespace orvanta
