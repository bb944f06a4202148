#pragma once
#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

// The master-data files under "assets/data/" and their refreshed copies.
class AppDataStore {
public:
    // The engine's assets folder (the folder that holds "assets/"), set by the application entry.
    static void setAssetsFolder(const QString& folder);
    static QString assetsFolder();
    // The bytes of a master-data file ("hsn_sac.csv"): the refreshed copy in the "app_data"
    // cache when one exists, else the shipped file; nullopt when neither can be read.
    static std::optional<QByteArray> readDataFile(const QString& name);
    // <application-support folder>/app_data
    static QString cacheFolder();
};

}  // namespace orvanta
