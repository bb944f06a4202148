#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <chrono>
#include <memory>

#include <qcoro/qcorotimer.h>

#include "company_data_store.h"
#include "company_data_store_detail.h"
#include "services/db/derived_tables.h"
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/locks/file_lock.h"

namespace orvanta {

using namespace company_detail;

namespace {

CompanyDataStore::SplitCopyHook& splitCopyHook() {
    static CompanyDataStore::SplitCopyHook hook;
    return hook;
}

// Rows that belong to a parent row rather than to a company: after the company's rows went,
// the lines of the other companies' vouchers go too.
struct ChildTable {
    const char* child;
    const char* parentColumn;
    const char* parent;
};
constexpr ChildTable kChildTables[] = {
    {"invoice_item_entries", "invoice_id", "invoice_master"},
    {"invoice_extra_charges", "invoice_id", "invoice_master"},
    {"journal_entries", "journal_id", "journal_master"},
    {"payment_clearance_entries", "payment_voucher_id", "payment_voucher_master"},
    {"payment_voucher_extra_lines", "payment_voucher_id", "payment_voucher_master"},
};

QString q(const char* identifier) {
    return quoteIdentifier(QString::fromLatin1(identifier));
}

const QString kSplitError = QStringLiteral("CompanyDataStore.splitLegacyDatabaseIfNeeded error: ");

// Another window may be splitting; it holds this lock until it is done.
constexpr auto kSplitLockWait = std::chrono::seconds(120);
constexpr auto kSplitLockPoll = std::chrono::milliseconds(100);

QString splitLockPath() {
    const QString dir = QDir(CompanyDataStore::root()).filePath(QStringLiteral(".locks"));
    if (!QDir().mkpath(dir)) throw DataError(QStringLiteral("Cannot create folder ") + dir);
    return QDir(dir).filePath(QStringLiteral("legacy_split.lock"));
}

QString markPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(CompanyDataStore::kUnfinishedSplitMark));
}

// Takes out of a folder what a split put there (the database with its side files, the settings
// file, the mark) and the folder itself when that leaves it empty. Files the split did not
// write stay. Answers false when something could not be removed.
bool removeSplitFiles(const QString& folder) {
    QDir dir(folder);
    if (!dir.exists()) return true;
    bool removed = true;
    for (const QString& name : folderEntries(folder)) {
        if (isDatabaseFile(name) || name == QLatin1String("settings.json"))
            removed = QFile::remove(dir.filePath(name)) && removed;
    }
    // The mark goes last: a folder that still holds the database must stay marked.
    if (!removed) return false;
    if (QFileInfo::exists(markPath(folder)) && !QFile::remove(markPath(folder))) return false;
    if (folderEntries(folder).isEmpty()) QDir().rmdir(folder);
    return true;
}

// Folders left marked by a split that did not finish (a crash, or a clean-up that failed).
void removeUnfinishedFolders() {
    const QDir rootDir(CompanyDataStore::root());
    for (const QString& name :
         rootDir.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString folder = rootDir.filePath(name);
        if (!QFileInfo::exists(markPath(folder))) continue;
        if (!removeSplitFiles(folder))
            throw DataError(QStringLiteral("Cannot remove the unfinished company folder ") +
                            folder);
    }
}

void writeMark(const QString& folder) {
    QFile mark(markPath(folder));
    if (!mark.open(QIODevice::WriteOnly))
        throw DataError(QStringLiteral("Cannot write ") + mark.fileName());
}

// One company's copy of the legacy file, holding only its own rows.
void splitOne(const QString& legacyPath, const QString& companyId, const QString& target,
              PreferenceStore& prefs, const QStringList& allIds) {
    // The target's -wal and -shm go with it: a log of other books would be replayed into the
    // copy.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const QString file = target + QString::fromLatin1(suffix);
        if (QFile::exists(file) && !QFile::remove(file))
            throw DataError(QStringLiteral("Cannot replace ") + file);
    }
    if (!QFile::copy(legacyPath, target))
        throw DataError(QStringLiteral("Cannot copy ") + legacyPath + QStringLiteral(" to ") +
                        target);
    auto copy = std::make_unique<SqliteDatabase>(target);
    try {
        if (splitCopyHook()) splitCopyHook()(*copy, companyId);
        {
            SqlTransaction txn(*copy);
            for (const QString& table : CompanyDataStore::_tablesWithCompanyId(*copy))
                copy->execute(
                    QStringLiteral("DELETE FROM ") + quoteIdentifier(table) +
                        QStringLiteral(" WHERE company_id IS NOT NULL AND company_id != ?"),
                    {companyId});
            copy->execute(QStringLiteral("DELETE FROM companies WHERE id != ?"), {companyId});
            txn.commit();
        }
        for (const ChildTable& t : kChildTables) {
            try {
                copy->execute(QStringLiteral("DELETE FROM ") + q(t.child) +
                              QStringLiteral(" WHERE ") + q(t.parentColumn) +
                              QStringLiteral(" NOT IN (SELECT id FROM ") + q(t.parent) +
                              QLatin1Char(')'));
            } catch (const DataError&) {
                // A table older books never had; the next one is cleaned all the same.
            }
        }
        copy->executeScript(QStringLiteral("VACUUM"));
        copy->close();
        CompanyDataStore::_export(companyId, prefs, allIds);
    } catch (...) {
        copy->close();
        throw;
    }
}

// The file is copied as it lies on disk, so every save still in its -wal must be in it first:
// a checkpoint that another connection kept from finishing (busy = 1) stops the split, and the
// next start tries again. RAISES DataError.
void checkpointForCopy(SqliteDatabase& legacy) {
    const auto checkpoint = legacy.query(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (checkpoint.empty() || checkpoint.front().value(QStringLiteral("busy")).toInt() != 0)
        throw DataError(QStringLiteral("The legacy database is in use elsewhere; its "
                                       "log could not be written into it"));
}

// The companies of the legacy file, its log written into it for the copies. RAISES DataError.
QStringList legacyIds(const QString& legacyPath) {
    QStringList ids;
    SqliteDatabase legacy(legacyPath);
    for (const auto& row : legacy.query(QStringLiteral("SELECT id FROM companies")))
        ids << row.value(QStringLiteral("id")).toString();
    checkpointForCopy(legacy);
    legacy.close();
    return ids;
}

// The companies an earlier split left in the legacy file. Each is named again; one whose
// identifier can now name a folder, and that has no folder (in any letter case), is split now.
// A company with a folder is never split over: the copy would replace its books. An id no
// longer in the legacy file is forgotten. Never fails.
void splitRecordedSkipped(PreferenceStore& prefs) {
    const QString key = QString::fromLatin1(CompanyDataStore::kSplitSkippedKey);
    const QStringList recorded = prefs.getStringList(key).value_or(QStringList());
    if (recorded.isEmpty()) return;
    QStringList still;
    try {
        const QString legacyPath = DatabaseHelper::instance().legacyDesktopDatabasePath();
        if (!QFileInfo(legacyPath).isFile()) {
            prefs.remove(key);
            return;
        }
        DatabaseHelper::instance().ensureDesktopFactory();
        const QStringList ids = legacyIds(legacyPath);
        QSet<QString> folders;
        for (const QString& folder : CompanyDataStore::folderIds())
            folders.insert(folder.toLower());
        for (const QString& id : recorded) {
            if (!ids.contains(id)) continue;
            std::optional<QString> problem = CompanyDataStore::_checkLegacyId(id);
            if (!problem && folders.contains(id.toLower()))
                problem = QStringLiteral("Company \"") + id +
                          QStringLiteral(
                              "\" was not split: a company folder of that identifier "
                              "exists");
            if (problem) {
                still << id;
                debugLine(kSplitError + *problem);
                continue;
            }
            try {
                const QString target = CompanyDataStore::dbPath(id);
                writeMark(CompanyDataStore::folderPath(id));
                splitOne(legacyPath, id, target, prefs, ids);
                QFile::remove(markPath(CompanyDataStore::folderPath(id)));
                folders.insert(id.toLower());
            } catch (const std::exception& e) {
                try {
                    removeSplitFiles(CompanyDataStore::folderPath(id));
                } catch (const std::exception&) {
                    // The folder keeps its mark; the next start removes it.
                }
                still << id;
                debugLine(kSplitError + messageOf(e));
            }
        }
    } catch (const std::exception& e) {
        still = recorded;
        debugLine(kSplitError + messageOf(e));
    }
    if (still.isEmpty())
        prefs.remove(key);
    else if (still != recorded)
        prefs.setStringList(key, still);
}

}  // namespace

void CompanyDataStore::setSplitCopyHookForTests(SplitCopyHook hook) {
    splitCopyHook() = std::move(hook);
}

std::optional<QString> CompanyDataStore::_checkLegacyId(const QString& companyId) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (allowed.match(companyId).hasMatch() && !device.match(companyId).hasMatch())
        return std::nullopt;
    return QStringLiteral("Company \"") + companyId +
           QStringLiteral("\" was not split: its identifier cannot name a folder");
}

QStringList CompanyDataStore::_tablesWithCompanyId(SqliteDatabase& db) {
    QStringList tables;
    for (const auto& row :
         db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' "
                                 "AND name NOT LIKE 'sqlite_%'"))) {
        const QString name = row.value(QStringLiteral("name")).toString();
        // The month totals follow the vouchers through their triggers.
        if (DerivedTables::isDerived(name)) continue;
        if (db.tableColumns(name).contains(QStringLiteral("company_id"))) tables << name;
    }
    return tables;
}

QCoro::Task<bool> CompanyDataStore::_ensureIdentity(const QString& companyId) {
    co_return co_await DatabaseHelper::instance().runWithCompany(
        companyId, [&](CompanyLease& lease) -> QCoro::Task<bool> {
            const std::shared_ptr<SqliteDatabase> db = lease.database();
            const auto rows = db->query(QStringLiteral("SELECT id FROM companies"));
            if (rows.empty()) co_return false;
            for (const auto& row : rows) {
                if (row.value(QStringLiteral("id")).toString() == companyId) co_return true;
            }
            const QString oldId = rows.front().value(QStringLiteral("id")).toString();
            SqlTransaction txn(*db);
            for (const QString& table : _tablesWithCompanyId(*db))
                db->execute(QStringLiteral("UPDATE ") + quoteIdentifier(table) +
                                QStringLiteral(" SET company_id = ? WHERE company_id = ?"),
                            {companyId, oldId});
            db->execute(QStringLiteral("UPDATE companies SET id = ? WHERE id = ?"),
                        {companyId, oldId});
            txn.commit();
            co_return true;
        });
}

QCoro::Task<void> CompanyDataStore::splitLegacyDatabaseIfNeeded() {
    const QString markerKey = QString::fromLatin1(kFoldersMarkerKey);
    std::unique_ptr<FileLock> lock;
    QStringList made;  // folders made by this run
    try {
        PreferenceStore& prefs = PreferenceStore::instance();
        const QString skippedKey = QString::fromLatin1(kSplitSkippedKey);
        if (prefs.getBool(markerKey) == true &&
            prefs.getStringList(skippedKey).value_or(QStringList()).isEmpty())
            co_return;

        const QString lockPath = splitLockPath();
        const auto giveUp = std::chrono::steady_clock::now() + kSplitLockWait;
        while (!(lock = FileLock::tryLock(lockPath))) {
            if (std::chrono::steady_clock::now() >= giveUp)
                throw DataError(QStringLiteral("Another window kept the company split locked"));
            co_await QCoro::sleepFor(kSplitLockPoll);
        }
        // The window that held the lock may have finished the split meanwhile.
        prefs.reload();
        if (prefs.getBool(markerKey) == true) {
            splitRecordedSkipped(prefs);
            co_return;
        }

        removeUnfinishedFolders();
        DatabaseHelper& helper = DatabaseHelper::instance();
        const QString legacyPath = helper.legacyDesktopDatabasePath();
        if (!folderIds().isEmpty() || !QFileInfo(legacyPath).isFile()) {
            prefs.setBool(markerKey, true);
            splitRecordedSkipped(prefs);
            co_return;
        }

        helper.ensureDesktopFactory();
        QStringList ids;
        {
            SqliteDatabase legacy(legacyPath);
            for (const auto& row : legacy.query(QStringLiteral("SELECT id FROM companies")))
                ids << row.value(QStringLiteral("id")).toString();
            checkpointForCopy(legacy);
            legacy.close();
        }

        QStringList skipped;
        QStringList skippedIds;
        QSet<QString> seen;  // folder names, as a Windows file system compares them
        for (const QString& id : ids) {
            std::optional<QString> problem = _checkLegacyId(id);
            if (!problem && seen.contains(id.toLower()))
                problem = QStringLiteral("Company \"") + id +
                          QStringLiteral(
                              "\" was not split: another company has the same "
                              "identifier in other letter case");
            if (problem) {
                skipped << *problem;
                if (!skippedIds.contains(id)) skippedIds << id;
                continue;
            }
            seen.insert(id.toLower());
            const QString target = dbPath(id);
            made << id;
            writeMark(folderPath(id));
            splitOne(legacyPath, id, target, prefs, ids);
        }

        if (skipped.isEmpty()) {
            prefs.remove(skippedKey);
            prefs.setBool(markerKey, true);
        } else {
            // Recorded, so that every later start names them again, also once the marker is
            // set, and splits one that can be split then.
            prefs.setStringList(skippedKey, skippedIds);
            // The marker stays unset and each company left in the legacy file is named. The
            // folders made are complete, so they lose their marks like those of a finished split.
            for (const QString& problem : skipped) debugLine(kSplitError + problem);
        }
        for (const QString& id : made) QFile::remove(markPath(folderPath(id)));
    } catch (const std::exception& e) {
        for (const QString& id : made) {
            try {
                removeSplitFiles(folderPath(id));
            } catch (const std::exception&) {
                // The folder keeps its mark; the next start removes it.
            }
        }
        debugLine(kSplitError + messageOf(e));
    }
}

}  // namespace orvanta
