#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>

#include <algorithm>

#include "company_data_store.h"
#include "company_data_store_detail.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/locks/company_window_lock.h"
#include "services/paths/company_folders.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

using namespace company_detail;

namespace {
// A settings file counts as changed elsewhere when its "saved_at" is not the text this store
// last wrote or read for the company (a missing stamp differs from every text).
bool changedElsewhere(const QString& companyId, const PreferenceStore& prefs,
                      const Json& settings) {
    const std::optional<QString> stamp = prefs.getString(CompanyDataStore::_stampKey(companyId));
    return !stamp || *stamp != memberText(settings, "saved_at");
}

// A folder holding nothing but the database may go when the company was never saved; anything
// else in it (a backup, a logo) is the user's and keeps the folder.
bool holdsOnlyDatabase(const QString& folder) {
    const QStringList entries = folderEntries(folder);
    return std::all_of(entries.begin(), entries.end(), isDatabaseFile);
}

// A folder that a company set-up made when it opened and never saved, left behind when its
// process ended (in the middle of a restore, say): no window holds it, no preference names it,
// nothing but the database is in it, and the database has no company row. The next new
// company takes its identifier.
bool leftUnsaved(const QString& companyId, const PreferenceStore& prefs,
                 const QStringList& allIds) {
    if (CompanyWindowLock::isHeldHere(companyId) || CompanyWindowLock::isOpenElsewhere(companyId))
        return false;
    if (!CompanyDataStore::_prefKeys(companyId, prefs, allIds).isEmpty()) return false;
    if (!holdsOnlyDatabase(CompanyDataStore::folderPath(companyId))) return false;
    try {
        SqliteDatabase books(CompanyDataStore::folderPath(companyId) +
                             QStringLiteral("/company.db"));
        return !books.scalar(QStringLiteral("SELECT 1 FROM companies LIMIT 1")).has_value();
    } catch (const std::exception&) {
        return false;  // not books of ours, or unreadable: kept as they are
    }
}
}  // namespace

QStringList CompanyDataStore::folderIds() { return CompanyFolders::ids(); }

QString CompanyDataStore::nextCompanyId(const PreferenceStore& prefs) {
    const QStringList ids = folderIds();
    QHash<QString, QString> taken;  // by lower-case form
    for (const QString& id : ids) taken.insert(id.toLower(), id);
    for (qint64 n = 1;; ++n) {
        const QString candidate =
            QStringLiteral("OVCOMP") + QString::number(n).rightJustified(3, QLatin1Char('0'));
        // A name left in the preferences would give a new company another one's profile.
        if (prefs.contains(candidate + QStringLiteral("_name"))) continue;
        const auto folder = taken.constFind(candidate.toLower());
        if (folder == taken.constEnd()) return candidate;
        if (*folder == candidate && leftUnsaved(candidate, prefs, ids)) return candidate;
    }
}

QCoro::Task<QStringList> CompanyDataStore::companyIds(PreferenceStore& prefs) {
    const QStringList ids = folderIds();
    QStringList listed;
    for (const QString& id : ids) {
        if (CompanyWindowLock::isOpenElsewhere(id)) {
            listed << id;
            continue;
        }
        try {
            if (co_await _syncFolder(id, prefs, ids)) listed << id;
        } catch (const std::exception& e) {
            debugLine(QStringLiteral("CompanyDataStore: \"") + id +
                      QStringLiteral("\" folder padha nahi gaya: ") + messageOf(e));
        }
    }
    co_return listed;
}

QCoro::Task<bool> CompanyDataStore::_syncFolder(const QString& companyId, PreferenceStore& prefs,
                                                const QStringList& allIds) {
    const std::optional<Json> settings = _readSettings(companyId);
    if (!settings || memberString(*settings, "company_id") != companyId) {
        const bool hasRow = co_await _ensureIdentity(companyId);
        if (!hasRow && !settings && _prefKeys(companyId, prefs, allIds).isEmpty()) {
            // A company that was never saved. Its folder goes only when nothing but the
            // database is in it.
            if (holdsOnlyDatabase(folderPath(companyId))) deleteCompany(companyId, prefs);
            co_return false;
        }
    }
    if (settings) {
        if (changedElsewhere(companyId, prefs, *settings))
            _import(companyId, prefs, allIds, *settings);
    } else if (_prefKeys(companyId, prefs, allIds).isEmpty()) {
        co_await _seedPrefsFromDb(companyId, prefs);
    }
    _syncLogo(companyId, prefs);
    _export(companyId, prefs, allIds);
    co_return true;
}

void CompanyDataStore::flush(const QString& companyId, PreferenceStore* prefs) {
    try {
        PreferenceStore& store = prefs ? *prefs : PreferenceStore::instance();
        const QStringList ids = folderIds();
        for (const QString& id : ids) {
            if (!companyId.isEmpty() && id != companyId) continue;
            const std::optional<Json> settings = _readSettings(id);
            if (settings && changedElsewhere(id, store, *settings)) continue;
            _export(id, store, ids);
        }
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("CompanyDataStore.flush error: ") + messageOf(e));
    }
}

void CompanyDataStore::deleteCompany(const QString& companyId, PreferenceStore& prefs) {
    DatabaseHelper::instance().releaseCompany(companyId);
    const QString folder = folderPath(companyId);
    if (QFileInfo(folder).isDir()) {
        // One rename takes the whole folder (the database with its -wal and -shm, logos,
        // backups) out of the listing at once; deleting in place could stop half-way and leave
        // a company without its books.
        const QString trash = QDir(root()).filePath(QString::fromLatin1(kTrashFolder));
        if (!QDir().mkpath(trash) || !QFileInfo(trash).isDir())
            throw DataError(QStringLiteral("Cannot make the folder ") + trash);
        QString target = QDir(trash).filePath(companyId + QLatin1Char('_') +
                                              QString::number(Clock::epochMillis()));
        for (int n = 1; QFileInfo::exists(target); ++n)
            target = QDir(trash).filePath(companyId + QLatin1Char('_') +
                                          QString::number(Clock::epochMillis()) + QLatin1Char('_') +
                                          QString::number(n));
        if (!QDir().rename(folder, target))
            throw DataError(QStringLiteral("Cannot delete the company folder ") + folder);
        if (!QDir(target).removeRecursively())
            debugLine(QStringLiteral("CompanyDataStore.deleteCompany: left behind ") + target);
    }
    prefs.remove(_stampKey(companyId));
}

}  // namespace orvanta
