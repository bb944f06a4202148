/*
 * Refreshes the master-data files once a day: dailyCheck() sends the held version of each file to
 * a cloud function, screens the reply with MasterDataCheck and writes accepted text to the cache
 * folder. Versions and the day of the last completed check live in the preference store, so a file
 * is written before its version, and the day is marked after the whole reply is handled. Reading
 * and locating files is passed on to DataFiles and AssetsFolder.
 */
#include "app_data_store.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

#include <cmath>
#include <limits>

#include "services/cloud/functions/cloud_function_client.h"
#include "services/cloud/functions/cloud_function_error.h"
#include "utils/data_error.h"
#include "services/master_data/master_data_check.h"
#include "services/paths/assets_folder.h"
#include "services/paths/data_files.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/json.h"

namespace orvanta {

namespace {
QString todayText() {
    // Month and day get no leading zero: 7 March 2026 gives "2026-3-7". dailyCheck() compares this
    // text for equality, so a changed format would make a checked day count as unchecked.
    const QDate d = Clock::today();
    return QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
}

// The "version" of a received file: a number with its fraction dropped, 0 when absent.
qint64 receivedVersion(const QString& name, const Json& entry) {
    const auto it = entry.find("version");
    if (it == entry.end() || it->is_null()) return 0;
    if (it->is_number_integer()) return it->get<qint64>();
    if (it->is_number_unsigned()) {
        const auto v = it->get<quint64>();
        if (v > quint64(std::numeric_limits<qint64>::max()))
            throw DataError(QStringLiteral("version of ") + name +
                            QStringLiteral(" is out of range"));
        return qint64(v);
    }
    if (it->is_number_float()) {
        // trunc() cuts towards zero, 3.9 to 3. The bound 9.2e18 lies just under the largest
        // qint64, about 9.223e18, so the cast stays in range; infinity and NaN are refused as
        // well.
        const double v = std::trunc(it->get<double>());
        if (!std::isfinite(v) || std::fabs(v) >= 9.2e18)
            throw DataError(QStringLiteral("version of ") + name +
                            QStringLiteral(" is out of range"));
        return qint64(v);
    }
    throw DataError(QStringLiteral("version of ") + name + QStringLiteral(" is not a number"));
}

QString receivedContent(const Json& entry) {
    const auto it = entry.find("content");
    if (it == entry.end() || it->is_null()) return QString();
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    // Content sent as a JSON value rather than a string becomes JSON text again. The empty string
    // given above for absent content is refused later by MasterDataCheck.
    return QString::fromStdString(it->dump());
}

// Writes through a temporary file renamed into place, so a reader sees the old or the new text
// whole. RAISES DataError when the folder or the file cannot be written.
void replaceFile(const QString& path, const QString& content) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) throw DataError(QStringLiteral("Cannot create ") + folder);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) throw DataError(f.errorString());
    const QByteArray bytes = content.toUtf8();
    if (f.write(bytes) != bytes.size()) throw DataError(f.errorString());
    // Only commit() renames the temporary file over the target; a throw before it discards the
    // temporary file and leaves the old copy in place.
    if (!f.commit()) throw DataError(f.errorString());
}
}  // namespace

const QStringList& AppDataStore::fileNames() {
    // Both the request and the filter on the reply use this list, while MasterDataCheck refuses a
    // name it has no reader for, so a new file needs an entry in both places.
    static const QStringList names{
        QStringLiteral("hsn_sac.csv"),
        QStringLiteral("tax_master_2026.csv"),
        QStringLiteral("final_sme_tds_master_2025.csv"),
        QStringLiteral("income_tax_depreciation_rates_india.csv"),
        QStringLiteral("state_master.csv"),
        QStringLiteral("unit_master.csv"),
        QStringLiteral("eway_bill_state_thresholds.csv"),
        QStringLiteral("screensaver_quotes.json"),
    };
    return names;
}

void AppDataStore::setAssetsFolder(const QString& folder) { AssetsFolder::set(folder); }

QString AppDataStore::assetsFolder() { return AssetsFolder::path(); }

QString AppDataStore::cacheFolder() { return DataFiles::cacheFolder(); }

std::optional<QString> AppDataStore::_cacheFile(const QString& name) {
    return DataFiles::cacheFile(name);
}

QString AppDataStore::load(const QString& assetPath) { return DataFiles::load(assetPath); }

std::optional<QByteArray> AppDataStore::readDataFile(const QString& name) {
    return DataFiles::read(name);
}

bool AppDataStore::isValid(const QString& name, const QString& content, const QString& shipped) {
    return !MasterDataCheck::problem(name, content, shipped);
}

QCoro::Task<> AppDataStore::dailyCheck() {
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        const QString today = todayText();
        if (prefs.getString(checkedOnKey()) == today) co_return;

        Json have = Json::object();
        for (const QString& file : fileNames()) {
            const QVariant stored = prefs.get(versionKey(file));
            qint64 version = 0;
            if (stored.isValid()) {
                // A version stored under another type ends the whole check before the cloud call,
                // so no file is refreshed.
                if (stored.typeId() != QMetaType::LongLong)
                    throw DataError(versionKey(file) + QStringLiteral(" is not an integer"));
                version = stored.toLongLong();
            }
            have[file.toStdString()] = version;
        }
        Json payload = Json::object();
        payload["have"] = have;

        const Json result = co_await CloudFunctionClient::instance().callPublicFunction(payload);
        // A reply with "files" absent or null means nothing to replace: the loop does nothing and
        // the day is still marked.
        Json files = Json::object();
        if (const auto it = result.find("files"); it != result.end() && !it->is_null()) {
            if (!it->is_object()) throw DataError(QStringLiteral("\"files\" is not an object"));
            files = *it;
        }

        for (const auto& [key, entry] : files.items()) {
            const QString name = QString::fromStdString(key);
            // Only listed names go on to form a cache path and a preference key; other entries are
            // dropped without failing the check.
            if (!fileNames().contains(name) || !entry.is_object()) continue;
            const QString content = receivedContent(entry);
            // An unusable version throws out of the loop: files already replaced keep their new
            // text and version, and the day stays unmarked.
            const qint64 version = receivedVersion(name, entry);
            const QString shipped = DataFiles::shipped(QStringLiteral("assets/data/") + name);
            if (const auto problem = MasterDataCheck::problem(name, content, shipped)) {
                qDebug().noquote() << (QStringLiteral("AppDataStore: ") + name +
                                       QStringLiteral(" v") + QString::number(version) +
                                       QStringLiteral(" galat hai — chhoda: ") + *problem);
            } else {
                const auto path = _cacheFile(name);
                if (!path) continue;
                // The file goes first: if writing fails, the old version stays recorded and is
                // what the next request reports. The other order could record a version whose text
                // never reached the disk.
                replaceFile(*path, content);
                prefs.setInt(versionKey(name), version);
            }
        }
        // Reached even when single files were refused, so those wait for another day. `today` was
        // taken before the await, so a reply after midnight marks the day the check began.
        prefs.setString(checkedOnKey(), today);
    } catch (const CloudFunctionError& e) {
        qDebug().noquote() << (QStringLiteral("AppDataStore.dailyCheck: ") + e.text());
    } catch (const DataError& e) {
        qDebug().noquote() << (QStringLiteral("AppDataStore.dailyCheck: ") + e.message());
    } catch (const std::exception& e) {
        qDebug().noquote() << (QStringLiteral("AppDataStore.dailyCheck: ") +
                               QString::fromUtf8(e.what()));
    }
}

}  // namespace orvanta
