#pragma once
// A company is a folder of the data root that holds its database "company.db"; its settings live
// in the preference store under keys "<company id>_<field>" and are mirrored into the folder's
// "settings.json", so that a company copied to another window or machine keeps its set-up.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/paths/company_folders.h"
#include "services/prefs/preference_store.h"
#include "utils/json.h"

namespace orvanta {

class SqliteDatabase;

class CompanyDataStore {
  public:
    // Flag preference: true once the legacy single database was split into company folders (or
    // found not to need it).
    static constexpr const char* kFoldersMarkerKey = CompanyFolders::kMarkerKey;
    // String-list preference: the legacy companies a split left in the legacy file because
    // their identifiers could not name a folder. Reported at every start; one that has become
    // valid and has no folder is split then.
    static constexpr const char* kSplitSkippedKey = "desktop_company_split_skipped";
    // File written into a folder the split is making; it goes once the split is marked done.
    static constexpr const char* kUnfinishedSplitMark = ".split_unfinished";
    // Folder of the data root into which deleted company folders are moved before they go.
    static constexpr const char* kTrashFolder = ".trash";

    // ---- paths -------------------------------------------------------------------------------

    // The data root (CompanyFolders::root).
    static QString root();
    // <root>/<company id> (CompanyFolders::folderPath).
    static QString folderPath(const QString& companyId);
    // <root>/<company id>/company.db, the folder made (CompanyFolders::dbPath).
    static QString dbPath(const QString& companyId);
    // Forgets the data root and the test seams (tests).
    static void resetForTests();

    // ---- folders and identifiers -------------------------------------------------------------

    // Names of the folders of the data root that hold "company.db" (CompanyFolders::ids).
    static QStringList folderIds();
    // The first of OVCOMP001, OVCOMP002, ... (past 999 simply longer) whose "<id>_name"
    // preference is absent and that is, without regard to case, not a folderIds() name, or is
    // the name of a folder a set-up left unsaved (no window holds it, no preference names it,
    // nothing but a database without a company row is in it). RAISES as folderIds().
    static QString nextCompanyId(const PreferenceStore& prefs = PreferenceStore::instance());
    // Brings every company folder that no other window holds into step with the preferences
    // (_syncFolder) and answers the identifiers that stay listed, in folderIds() order. A
    // company open elsewhere is listed untouched; a folder that fails is left out with the
    // debug line "CompanyDataStore: "<id>" folder padha nahi gaya: <error>".
    static QCoro::Task<QStringList> companyIds(PreferenceStore& prefs);
    // Writes the settings file of `companyId` (exact match), or of every company when empty,
    // from the preferences (`prefs`, else the process's store), skipping a file changed
    // elsewhere. Never fails: the first error ends the run with
    // "CompanyDataStore.flush error: <error>".
    static void flush(const QString& companyId = QString(), PreferenceStore* prefs = nullptr);
    // Closes the company's database, moves its folder whole into <root>/.trash under
    // "<id>_<epoch ms>" and deletes it there (what cannot be deleted stays in the trash with a
    // debug line), then removes its settings stamp; its preference keys stay.
    // RAISES DataError, with the folder and the stamp untouched, when the folder cannot be moved.
    static void deleteCompany(const QString& companyId,
                              PreferenceStore& prefs = PreferenceStore::instance());
    // Copies a chosen image into the company folder as its only logo file ("logo" + the
    // source's lower-case extension when it is a logo extension, else "logo.png") and answers
    // its path. A missing source, or one already in the company folder, is answered unchanged.
    // Never fails: an error prints "CompanyDataStore.adoptLogo error: <error>" and answers the
    // source path.
    static QString adoptLogo(const QString& companyId, const QString& sourcePath);
    // The path adoptLogo gives for `sourcePath` when its copy succeeds; touches nothing.
    static QString logoTarget(const QString& companyId, const QString& sourcePath);

    // ---- legacy single database --------------------------------------------------------------

    // Splits the legacy single database into one folder per company, once per installation.
    // Windows starting together take turns. Never fails: an error prints
    // "CompanyDataStore.splitLegacyDatabaseIfNeeded error: <error>", removes what this run made
    // and leaves the marker unset, so the next start tries again.
    static QCoro::Task<void> splitLegacyDatabaseIfNeeded();
    // Makes the company's database agree with its folder name: when no `companies` row has the
    // identifier, the first row's id is rewritten to it in that row and in every company-scoped
    // table, in one transaction. Answers false when `companies` has no row.
    // RAISES DataError when the database cannot be read or written.
    static QCoro::Task<bool> _ensureIdentity(const QString& companyId);
    // Tables of `db` (SQLite's own left out) that have a column named exactly "company_id", in
    // catalogue order.
    static QStringList _tablesWithCompanyId(SqliteDatabase& db);
    // The split's message when a legacy identifier cannot name a folder and a lock file:
    // allowed are 1 to 64 ASCII letters, digits, "_" and "-", and no Windows device name
    // (CON, PRN, AUX, NUL, COM1-9, LPT1-9). Nothing when it can.
    static std::optional<QString> _checkLegacyId(const QString& companyId);

    // ---- the steps of a listing --------------------------------------------------------------

    // One company not open elsewhere; answers whether it stays listed.
    static QCoro::Task<bool> _syncFolder(const QString& companyId, PreferenceStore& prefs,
                                         const QStringList& allIds);
    // The decoded settings file; nothing when it is missing, unreadable, not a JSON object, or
    // holds no non-empty "prefs" object (such a file says nothing about the preferences).
    // A file over 8 MB or nested deeper than OutsideJson allows gives nothing and a debug line.
    static std::optional<Json> _readSettings(const QString& companyId);
    // Replaces the company's preference keys with the file's "prefs" and records its
    // "saved_at" as the stamp; a file of another company is rewritten under this identifier.
    static void _import(const QString& companyId, PreferenceStore& prefs, const QStringList& allIds,
                        const Json& settings);
    // Writes the settings file from the preferences when they are not empty and differ from
    // the file's "prefs" (or the file belongs to another company).
    static void _export(const QString& companyId, PreferenceStore& prefs,
                        const QStringList& allIds);
    // Replaces "settings.json" (temp file + rename; the folder must exist) and stores
    // `savedAt` as the stamp. RAISES DataError when the file cannot be written.
    static void _writeSettings(const QString& companyId, PreferenceStore& prefs,
                               const Json& prefsObject, const QString& savedAt);
    // "company_settings_stamp." + identifier.
    static QString _stampKey(const QString& companyId);
    // Seeds the profile preferences from the company's `companies` row.
    static QCoro::Task<void> _seedPrefsFromDb(const QString& companyId, PreferenceStore& prefs);
    // Keeps the logo path preference on the folder's logo file, adopting the named file when
    // the folder holds none.
    static void _syncLogo(const QString& companyId, PreferenceStore& prefs);
    // The first logo file ("logo" in any case with a logo extension) in the company folder.
    static std::optional<QString> _logoFile(const QString& companyId);
    // The keys of the company: those beginning "<id>_", less those of any other identifier of
    // `allIds` that itself begins "<id>_".
    static QStringList _prefKeys(const QString& companyId, const PreferenceStore& prefs,
                                 const QStringList& allIds);

    // "saved_at" text of a moment: UTC, ISO 8601 with milliseconds and "Z".
    static QString _savedAtText(const QDateTime& moment);

    // Test seam: called with each company copy the split opens, before it changes the copy.
    using SplitCopyHook = std::function<void(SqliteDatabase& copy, const QString& companyId)>;
    static void setSplitCopyHookForTests(SplitCopyHook hook);
};

}  // namespace orvanta
