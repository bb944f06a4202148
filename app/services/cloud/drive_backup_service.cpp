#include "drive_backup_service.h"

#include <QtCore/QDebug>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUuid>

#include <optional>

#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_backup_file.h"
#include "services/cloud/drive_client.h"
#include "services/cloud/drive_http.h"
#include "services/cloud/drive_outbox.h"
#include "services/company/company_data_store.h"
#include "utils/data_error.h"
#include "services/db/company_data_exchange.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "utils/json.h"

namespace orvanta {

namespace {

QString backupTextOf(const Json& object, const char* key) {
    if (!object.is_object()) return QString();
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// What the writing of a restore came to.
struct RestoreWriteTally {
    int refused = 0;  // rows and deletions not taken
};

// Applies one batch file's entries of company `backupId`. Upserts are gathered and written
// together until a deletion, so that the order of changes to one row is kept.
void applyBatchFile(SqlTransaction& txn, const Json& file, const QString& backupId,
                    RestoreWriteTally& tally) {
    if (!file.is_object()) throw DataError(QStringLiteral("a batch file is not an object"));
    const auto batches = file.find("batches");
    if (batches == file.end() || batches->is_null()) return;
    if (!batches->is_array()) throw DataError(QStringLiteral("a batch file's batches are not a list"));
    DatabaseHelper& helper = DatabaseHelper::instance();
    Json upserts = Json::object();
    const auto flush = [&]() {
        if (upserts.empty()) return;
        tally.refused += helper.importCompanyRows(txn, upserts, backupId);
        upserts = Json::object();
    };
    for (const Json& batch : *batches) {
        if (!batch.is_object()) continue;
        const auto entries = batch.find("entries");
        if (entries == batch.end() || !entries->is_array()) continue;
        for (const Json& entry : *entries) {
            if (!entry.is_object()) continue;
            // Entries of another company are no part of this backup.
            if (backupTextOf(entry, "companyId") != backupId) continue;
            const QString operation = backupTextOf(entry, "operation");
            const QString table = backupTextOf(entry, "table");
            if (operation == QStringLiteral("DELETE_COMPANY")) {
                flush();
                helper.deleteAllCompanyData(txn, backupId);
                continue;
            }
            if (operation == QStringLiteral("DELETE")) {
                const auto recordId = entry.find("recordId");
                const QString recordKey = backupTextOf(entry, "recordKey");
                const bool hasId = recordId != entry.end() && recordId->is_number_integer();
                if (!hasId && recordKey.isEmpty()) continue;
                flush();
                if (!hasId && table == QStringLiteral("ledgers")) {
                    txn.database().execute(
                        QStringLiteral("DELETE FROM ledgers WHERE company_id = ? AND account_code = ?"),
                        {backupId, recordKey});
                    continue;
                }
                const QVariant key = hasId ? QVariant(recordId->get<qint64>()) : QVariant(recordKey);
                if (!CompanyDataExchange::deleteCompanyRow(txn, table, key, backupId)) {
                    ++tally.refused;
                    qDebug().noquote() << QStringLiteral("Restore deletion refused for table ") +
                                              table.left(64);
                }
                continue;
            }
            const auto data = entry.find("data");
            if (data == entry.end() || !data->is_object()) continue;
            Json& rows = upserts[table.toStdString()];
            if (!rows.is_array()) rows = Json::array();
            rows.push_back(*data);
        }
    }
    flush();
}

// Rewrites a restored backup's identifier to the company's, as the company folders' own
// identity repair does: every company-scoped table and the profile row.
void adoptIdentity(SqliteDatabase& db, const QString& from, const QString& to) {
    if (from == to) return;
    for (const QString& table : CompanyDataStore::_tablesWithCompanyId(db))
        db.execute(QStringLiteral("UPDATE ") + quoteIdentifier(table) +
                       QStringLiteral(" SET company_id = ? WHERE company_id = ?"),
                   {to, from});
    db.execute(QStringLiteral("UPDATE companies SET id = ? WHERE id = ?"), {to, from});
}

}  // namespace

// ---- whose backup --------------------------------------------------------------------------

namespace {

const QString& computerIdKey() {
    static const QString key = QStringLiteral("drive_computer_id");
    return key;
}

QString restoredFromKey(const QString& companyId) { return companyId + QStringLiteral("_drive_restored_from"); }

}  // namespace

QString DriveBackupService::computerId() const {
    if (!computerId_.isEmpty()) return computerId_;
    PreferenceStore& prefs = PreferenceStore::instance();
    std::optional<QString> kept = prefs.getString(computerIdKey());
    if (!kept || kept->isEmpty()) {
        // Another window may have made it since this one read the store.
        prefs.reload();
        kept = prefs.getString(computerIdKey());
    }
    if (kept && !kept->isEmpty()) return *kept;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    prefs.setString(computerIdKey(), made);
    return made;
}

DriveBackupService::BackupOwner DriveBackupService::_ownerFor(const QString& companyId, bool claim) const {
    BackupOwner owner;
    owner.companyId = companyId;
    owner.writer = computerId();
    owner.restoredFrom = _restoredFrom(companyId);
    owner.claim = claim;
    return owner;
}

DriveSyncStop DriveBackupService::_heldBy(const DriveManifest& manifest, const BackupOwner& owner) {
    const QString company = manifest.companyId().value_or(QString());
    // Books restored here under a new identifier are a copy of their own: it replaces the
    // backup it came from, whoever wrote that.
    if (!owner.restoredFrom.isEmpty() && (company.isEmpty() || company == owner.restoredFrom))
        return DriveSyncStop::none;
    // A manifest written before the writer was named is anyone's: the first write names one.
    const std::optional<QString> writer = manifest.writerId();
    if (writer && !writer->isEmpty() && *writer != owner.writer) return DriveSyncStop::otherComputer;
    if (!company.isEmpty() && company != owner.companyId) return DriveSyncStop::otherCompany;
    return DriveSyncStop::none;
}

QString DriveBackupService::_restoredFrom(const QString& companyId) {
    return PreferenceStore::instance().getString(restoredFromKey(companyId)).value_or(QString());
}

void DriveBackupService::_setRestoredFrom(const QString& companyId, const QString& from) {
    PreferenceStore& prefs = PreferenceStore::instance();
    if (from.isEmpty()) {
        if (prefs.contains(restoredFromKey(companyId))) prefs.remove(restoredFromKey(companyId));
    } else {
        prefs.setString(restoredFromKey(companyId), from);
    }
}

// ---- account ------------------------------------------------------------------------------

QCoro::Task<bool> DriveBackupService::_ensureAccountForCompany(QString companyId, bool interactive,
                                                               std::optional<QString> linkedEmail) {
    const QString expected = linkedEmail ? linkedEmail->trimmed() : _accountOf(companyId);
    if (expected.isEmpty()) co_return false;
    const std::optional<QString> saved = co_await DesktopGoogleAuth::savedEmail(companyId);
    if (saved && *saved == expected) co_return true;
    if (!interactive) co_return false;
    const std::optional<QString> signedIn = co_await DesktopGoogleAuth::signIn(companyId);
    co_return signedIn && *signedIn == expected;
}

QCoro::Task<std::unique_ptr<DriveClient>> DriveBackupService::_driveApiForCompany(
    QString companyId, bool interactive, std::optional<QString> linkedEmail) {
    const bool allowed = co_await _ensureAccountForCompany(companyId, interactive, linkedEmail);
    if (!allowed) co_return std::unique_ptr<DriveClient>();
    std::shared_ptr<DriveAuthorisedClient> client = co_await DesktopGoogleAuth::clientFor(companyId);
    if (!client) co_return std::unique_ptr<DriveClient>();
    co_return std::make_unique<DriveClient>(std::move(client));
}

QCoro::Task<bool> DriveBackupService::_accountUsedByOtherCompany(QString companyId, QString email) {
    const QStringList ids = CompanyDataStore::folderIds();
    for (const QString& other : ids) {
        if (other == companyId) continue;
        auto body = [other](CompanyLease&) -> QCoro::Task<QString> { co_return _accountOf(other); };
        const QString address = co_await DatabaseHelper::instance().runWithCompany(other, std::move(body));
        if (address == email) co_return true;
    }
    co_return false;
}

// ---- status ---------------------------------------------------------------------------------

QCoro::Task<DriveSyncStatus> DriveBackupService::getStatus(QString companyId) {
    DriveSyncStatus status;
    status.pending = _pendingCount(companyId);
    try {
        const std::optional<QString> recorded;
        status.linked = co_await _ensureAccountForCompany(companyId, false, recorded);
    } catch (const std::exception&) {
        status.linked = false;
    }
    if (status.linked) status.stop = _recordedStop(companyId);
    co_return status;
}

// ---- link -----------------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> DriveBackupService::linkAccountForCompany(QString companyId) {
    setLastLinkError(QString());
    const Lifeline::Watch watch = _watch();
    try {
        std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
        const std::optional<QString> email = co_await DesktopGoogleAuth::signIn(companyId);
        if (!email) {
            if (!watch.expired()) setLastLinkError(DesktopGoogleAuth::lastError());
            co_return std::nullopt;
        }
        const bool exists =
            db->scalar(QStringLiteral("SELECT 1 FROM companies WHERE id = ?"), {companyId}).has_value();
        if (exists) {
            // The drive holds one company's backup; an account that keeps another's is not ours.
            std::shared_ptr<DriveAuthorisedClient> client =
                co_await DesktopGoogleAuth::clientFor(companyId);
            if (!client) throw DriveAccessError(QStringLiteral("The new sign-in could not be read back"));
            DriveClient files(client);
            const DriveManifest manifest = co_await files.readManifest();
            const QString owner = manifest.companyId().value_or(QString());
            if (!owner.isEmpty() && owner != companyId)
                throw DriveAccessError(
                    QStringLiteral("This drive account holds the backup of another company (") +
                    owner.left(64) + QStringLiteral(")"));
        }
        db->execute(QStringLiteral("UPDATE companies SET google_account_email = ? WHERE id = ?"),
                    {*email, companyId});
        // The new sign-in replaces one the drive refused.
        if (_recordedStop(companyId) == DriveSyncStop::signInRefused)
            _recordStop(companyId, DriveSyncStop::none);
        co_return email;
    } catch (const std::exception& e) {
        const QString reason = QString::fromUtf8(e.what());
        qDebug().noquote() << QStringLiteral("DriveSyncService.linkAccountForCompany error: ") + reason;
        if (!watch.expired()) setLastLinkError(reason);
        DesktopGoogleAuth::setLastError(reason);
        DesktopGoogleAuth::log(QStringLiteral("linkAccountForCompany ERROR ") + reason);
    }
    co_return std::nullopt;
}

// ---- restore --------------------------------------------------------------------------------

QCoro::Task<RestoreResult> DriveBackupService::restoreFromDrive(QString companyId,
                                                                QString accountEmail) {
    // A service gone while this waits is not touched again: the restore ends there, and what
    // was not committed is not written.
    const Lifeline::Watch watch = _watch();
    try {
        std::shared_ptr<SqliteDatabase> db = DatabaseHelper::instance().database();
        if (db->scalar(QStringLiteral("SELECT 1 FROM companies WHERE id = ?"), {companyId}))
            co_return RestoreResult::skipped;
        const std::optional<QString> linked(accountEmail);
        std::unique_ptr<DriveClient> files = co_await _driveApiForCompany(companyId, true, linked);
        if (watch.expired()) co_return RestoreResult::failed;
        if (!files) co_return RestoreResult::failed;

        const DriveManifest stored = co_await files->readManifest();
        if (watch.expired()) co_return RestoreResult::failed;
        const Json& manifest = stored.json();
        const auto snapshotEntry = manifest.find("lastFullSnapshotFile");
        if (snapshotEntry == manifest.end() || snapshotEntry->is_null()) co_return RestoreResult::skipped;
        const QString snapshotName = backupTextOf(manifest, "lastFullSnapshotFile");
        QStringList batchNames;
        const auto listed = manifest.find("incrementalFiles");
        if (listed != manifest.end() && !listed->is_null()) {
            if (!listed->is_array()) throw DriveAccessError(QStringLiteral("the manifest's batch list is not a list"));
            for (const Json& name : *listed) batchNames << (name.is_string() ? QString::fromStdString(name.get<std::string>()) : QString());
        }
        // Names come from the drive: only the backup's own forms are ever put into a query.
        if (!DriveClient::isSnapshotName(snapshotName))
            throw DriveAccessError(QStringLiteral("the manifest names an unknown snapshot file"));
        for (const QString& name : batchNames)
            if (!DriveClient::isBatchName(name))
                throw DriveAccessError(QStringLiteral("the manifest names an unknown batch file"));

        // Everything is fetched and checked before the first write.
        QTemporaryDir folder;
        if (!folder.isValid()) throw DriveAccessError(QStringLiteral("no temporary folder for the restore"));
        const std::optional<QString> snapshotId = co_await files->find(snapshotName);
        if (watch.expired()) co_return RestoreResult::failed;
        if (!snapshotId) {
            qDebug().noquote() << QStringLiteral("DriveSyncService.restoreFromDrive: snapshot \"") +
                                      snapshotName + QStringLiteral("\" Drive par nahi mila");
            co_return RestoreResult::failed;
        }
        const QString snapshotPath = folder.filePath(snapshotName);
        co_await files->download(*snapshotId, snapshotPath);
        if (watch.expired()) co_return RestoreResult::failed;
        // The snapshot is read as it streams, a row at a time: the books of years never lie in
        // memory whole. Its outline is its check: one JSON map of tables, nested no deeper
        // than any outside file may be.
        std::optional<CompanyDataExchange::MapFile> snapshot;
        try {
            snapshot.emplace(snapshotPath);
        } catch (const DataError& e) {
            throw DriveAccessError(QStringLiteral("the snapshot does not decode: ") + e.message());
        }
        QStringList batchPaths;
        bool aborted = false;
        for (const QString& name : batchNames) {
            const std::optional<QString> id = co_await files->find(name);
            if (watch.expired()) co_return RestoreResult::failed;
            const QString path = folder.filePath(name);
            if (id) co_await files->download(*id, path);
            if (watch.expired()) co_return RestoreResult::failed;
            if (!id || !DriveBackupFile::decodes(path, DriveBackupFile::Kind::batch)) {
                qDebug().noquote()
                    << QStringLiteral("DriveSyncService.restoreFromDrive: incremental file \"") + name +
                           (id ? QStringLiteral("\" padha nahi gaya") : QStringLiteral("\" Drive par nahi mila")) +
                           QStringLiteral(" — restore ABORT (chronological "
                                          "order ke bina aage badhna galat data de sakta hai)");
                aborted = true;
                break;
            }
            batchPaths << path;
        }

        // All of it in one transaction, under the backup's own identifier first.
        RestoreWriteTally tally;
        QString backupId;
        {
            SqlTransaction txn(*db);
            // The company's own log rows are those there before: every row written below
            // takes a higher id.
            const std::optional<QVariant> lastBefore =
                db->scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM sync_log"));
            const qint64 ownUpTo = lastBefore ? lastBefore->toLongLong() : 0;
            backupId = backupTextOf(manifest, "companyId");
            if (backupId.isEmpty()) backupId = snapshot->firstCompanyId();
            if (backupId.isEmpty()) backupId = companyId;
            // Without batches to apply under the backup's identifier, a snapshot written in
            // bulk takes the company's before its indexes are made again.
            bool moved = false;
            const auto move = [&db, &backupId, &companyId] {
                adoptIdentity(*db, backupId, companyId);
            };
            tally.refused += CompanyDataExchange::importRows(
                txn, *snapshot, backupId,
                batchPaths.isEmpty() && backupId != companyId ? companyId : QString(), move, moved);
            for (const QString& path : batchPaths) {
                const Json batchFile = DriveBackupFile::read(path, DriveBackupFile::Kind::batch);
                applyBatchFile(txn, batchFile, backupId, tally);
            }
            if (!moved) adoptIdentity(*db, backupId, companyId);
            if (bringTotalsUpToDate_) bringTotalsUpToDate_(*db, companyId);
            // What came from the drive is on the drive already.
            db->execute(QStringLiteral(
                            "UPDATE sync_log SET sync_status = 'SYNCED' WHERE company_id = ? AND "
                            "sync_status = 'PENDING' AND id > ?"),
                        {companyId, ownUpTo});
            txn.commit();
        }
        // One writer per backup: the same books restored here under the identifier they have
        // are another computer's backup until the user here takes it over; under a new
        // identifier they are a copy of their own, written from here (below).
        const bool renamed = backupId != companyId;
        const bool writtenElsewhere =
            !renamed && _heldBy(stored, _ownerFor(companyId)) == DriveSyncStop::otherComputer;
        if (writtenElsewhere) _recordStop(companyId, DriveSyncStop::otherComputer);
        if (aborted) co_return RestoreResult::failed;
        if (tally.refused > 0) {
            qDebug().noquote() << QStringLiteral("DriveSyncService.restoreFromDrive: ") +
                                      QString::number(tally.refused) +
                                      QStringLiteral(" rows or deletions not restored");
            DesktopGoogleAuth::log(QStringLiteral("restore incomplete: ") + QString::number(tally.refused) +
                                   QStringLiteral(" rows or deletions not restored"));
            co_return RestoreResult::failed;
        }
        if (renamed) {
            // The rows carry the company's identifier now, the backup still the one it was
            // restored from: a snapshot of the books as restored replaces it, so that the
            // manifest and every file name the company as it is. Until one has, the backup's
            // old identifier counts as the company's and the next upload takes the snapshot.
            _setRestoredFrom(companyId, backupId);
            // The awaits above came back without the caller's unit: the snapshot gets its own.
            auto rebase = [this, companyId, watch](CompanyLease& lease) -> QCoro::Task<bool> {
                if (watch.expired()) co_return false;
                const QString reason = QStringLiteral("restore");
                co_return co_await lease.carry(uploadFullSnapshot(companyId, reason));
            };
            const bool rebased = co_await DatabaseHelper::instance().runWithCompany(companyId, std::move(rebase));
            if (!rebased)
                qDebug().noquote() << QStringLiteral("DriveSyncService.restoreFromDrive: the backup keeps the "
                                                     "identifier ") + backupId.left(64) +
                                          QStringLiteral(" until the next upload replaces it");
        }
        co_return RestoreResult::success;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DriveSyncService.restoreFromDrive error: ") +
                                  QString::fromUtf8(e.what());
    }
    co_return RestoreResult::failed;
}

// ---- deletion -------------------------------------------------------------------------------

QCoro::Task<DriveDeleteResult> DriveBackupService::deleteCompanyBackup(QString companyId) {
    try {
        const QString email = _accountOf(companyId);
        if (email.isEmpty()) co_return DriveDeleteResult::notLinked;
        const Lifeline::Watch watch = _watch();
        if (co_await _accountUsedByOtherCompany(companyId, email)) co_return DriveDeleteResult::shared;
        if (!watch.expired()) cancelSync(companyId);
        const std::optional<QString> recorded;
        std::unique_ptr<DriveClient> files = co_await _driveApiForCompany(companyId, false, recorded);
        if (!files) co_return DriveDeleteResult::failed;
        const DriveManifest manifest = co_await files->readManifest();
        if (watch.expired()) co_return DriveDeleteResult::failed;
        if (_heldBy(manifest, _ownerFor(companyId)) != DriveSyncStop::none) co_return DriveDeleteResult::shared;
        QString pageToken;
        do {
            const DriveFilePage page = co_await files->listPage(pageToken);
            for (const DriveFileEntry& f : page.files) {
                if (f.id.isEmpty()) continue;
                if (f.name == DriveClient::manifestName() || f.name.startsWith(QStringLiteral("full_snapshot_")) ||
                    f.name.startsWith(QStringLiteral("batch_")))
                    co_await files->remove(f.id);
            }
            pageToken = page.nextPageToken;
        } while (!pageToken.isEmpty());
        // What waited to go up belongs to the backup just deleted.
        DriveOutbox(companyId).clear();
        if (!co_await DesktopGoogleAuth::signOut(companyId))
            throw DriveAccessError(QStringLiteral("the stored sign-in could not be removed"));
        co_return DriveDeleteResult::deleted;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DriveSyncService.deleteCompanyBackup error: ") +
                                  QString::fromUtf8(e.what());
    }
    co_return DriveDeleteResult::failed;
}

}  // namespace orvanta
