#pragma once
// The drive sync service that talks to the company's cloud drive: linking a company to its
// drive account through the browser sign-in, rebuilding a company from its backup, telling
// whether it is linked, and deleting its backup.
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_sync_service.h"

namespace orvanta {

class DriveClient;
class DriveManifest;
class DriveOutbox;
struct DriveOutboxRecord;
class SqliteDatabase;

class DriveBackupService : public DriveSyncService {
  public:
    // What a restore runs on the company's books inside its transaction, before it answers:
    // the totals the reads keep ahead of the books brought up to date (KeptTotalsAhead, which
    // this room cannot reach), so that the first report after a restore derives nothing.
    using BringTotalsUpToDate = std::function<void(SqliteDatabase& db, const QString& companyId)>;
    DriveBackupService() = default;
    explicit DriveBackupService(BringTotalsUpToDate bringTotalsUpToDate)
        : bringTotalsUpToDate_(std::move(bringTotalsUpToDate)) {}

    QCoro::Task<DriveSyncStatus> getStatus(QString companyId) override;
    // Signs in, then, for a company that already has its row, refuses an account whose backup
    // names another company; on success writes the address into the company's row (a row that
    // does not exist is not made; the change is not logged for sync).
    QCoro::Task<std::optional<QString>> linkAccountForCompany(QString companyId) override;
    // Everything is fetched and checked before the first write, and written in one
    // transaction. A listed batch that is missing or does not decode ends the list there: what
    // came before it is written and the answer is failed. Rows or deletions refused as not the
    // company's also answer failed (the rest is written). Books restored under a new
    // identifier are a copy of their own: one full snapshot of them, naming the company and
    // this computer, replaces the backup (failing that, the next upload takes it first).
    // Restored under their own identifier from a backup another computer writes, nothing
    // is sent until the user takes it over.
    QCoro::Task<RestoreResult> restoreFromDrive(QString companyId, QString accountEmail) override;
    // Reads the manifest first: a backup that names another company, or that another computer
    // writes, answers shared.
    QCoro::Task<DriveDeleteResult> deleteCompanyBackup(QString companyId) override;
    // uploadFullSnapshot with the reason "take_over": its manifest is written whoever wrote
    // the one before, and names this computer and the company.
    QCoro::Task<bool> takeOverBackup(QString companyId) override;

    // This computer's identifier as a backup's writer: a random one, made once and kept in
    // the preferences (a test gives each service its own).
    QString computerId() const;
    void setComputerIdForTests(QString id) { computerId_ = std::move(id); }

    // Puts one full snapshot of the company (the database in force) on the drive and makes the
    // manifest name it alone; true once the manifest does. Outbox batches written before it
    // are dropped unlisted, their rows marked by the snapshot. False at once, changing
    // nothing, while an upload or a snapshot of the company runs (a "periodic" one only waits
    // for nothing: its guard has marked it). Never fails.
    QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason) override;

    // Test seam: called at the steps of an upload where a process may end: "session" (the
    // upload session is recorded), "sent" (the drive answered the last chunk), "checked" (the
    // manifest was read again and found this computer's to write, nothing written yet),
    // "listed" (the manifest was written, not yet read back) and "marking" (inside the
    // transaction that marks the rows).
    using StepHook = std::function<void(const char* step)>;
    static void setStepHookForTests(StepHook hook);

    // How long after a snapshot is listed the files it replaces may go (10 min): longer than
    // any manifest write of another computer, checked before ours, can still be on its way.
    // Until then they stay, and the run after it deletes them. Tests shorten it.
    static void setOldFilesGraceForTests(std::chrono::milliseconds grace);

    // Whether the company may use its drive account now: the stored sign-in's address equals
    // `linkedEmail` (or the company's recorded address); interactive, a browser sign-in is
    // tried when it does not.
    static QCoro::Task<bool> _ensureAccountForCompany(QString companyId, bool interactive,
                                                      std::optional<QString> linkedEmail);
    // The drive's files for the company, or nothing when it may not use its account.
    static QCoro::Task<std::unique_ptr<DriveClient>> _driveApiForCompany(
        QString companyId, bool interactive, std::optional<QString> linkedEmail);
    // Whether another company folder here records the same drive address.
    static QCoro::Task<bool> _accountUsedByOtherCompany(QString companyId, QString email);

  protected:
    // The pending-row upload: finishes the outbox, then sends every pending row as one batch
    // file, lists it in the manifest and marks the rows; on failure with rows waiting the
    // timer is armed again. Starts a periodic snapshot when one is due.
    QCoro::Task<void> uploadPendingChanges(QString companyId) override;

  private:
    struct RunOutcome {
        bool done = false;          // the rows read went up (or there were none)
        bool retry = false;         // failed with rows waiting
        bool snapshotDue = false;
    };
    // Who may write the manifest: the company and this computer; a backup still under the
    // identifier the books were restored from is theirs, whoever wrote it, until a snapshot
    // has replaced it; a claim writes whoever wrote before.
    struct BackupOwner {
        QString companyId;
        QString writer;
        QString restoredFrom;
        bool claim = false;
    };
    BackupOwner _ownerFor(const QString& companyId, bool claim = false) const;
    // Why `manifest` is not the owner's to write: another computer writes it, or it names
    // another company; none when it is.
    static DriveSyncStop _heldBy(const DriveManifest& manifest, const BackupOwner& owner);
    // The identifier the company's books were restored from while its backup still carries it;
    // empty when none.
    static QString _restoredFrom(const QString& companyId);
    static void _setRestoredFrom(const QString& companyId, const QString& from);
    // Touches nothing of the service; returns after a co_await at which `watch` is gone.
    QCoro::Task<RunOutcome> _runPendingSync(QString companyId, std::shared_ptr<SqliteDatabase> db,
                                            QString account, Lifeline::Watch watch);
    QCoro::Task<void> _runPeriodicSnapshotGuarded(QString companyId);
    // A snapshot for "take_over" claims the manifest (see BackupOwner).
    QCoro::Task<bool> _snapshot(QString companyId, QString reason);
    // Finishes every outbox record in order (a snapshot first drops the records before it).
    // RAISES on the first failure: what is left stays in the outbox.
    static QCoro::Task<void> _finishOutbox(DriveClient& client, DriveOutbox& outbox,
                                           DriveManifest& manifest, SqliteDatabase& db,
                                           BackupOwner owner, QString account);
    static QCoro::Task<void> _sendRecord(DriveClient& client, DriveOutbox& outbox,
                                         DriveOutboxRecord& record);
    // Reads the manifest again and, unless the owner claims it, RAISES a DriveAccessError
    // without writing when another computer or company holds it now. The drive has no
    // conditional write: what it holds is read back after the write, and RAISES the same when
    // another computer's write has landed since (a DriveAccessError when it is only changed).
    static QCoro::Task<void> _writeManifest(DriveClient& client, DriveManifest& manifest,
                                            BackupOwner owner);
    // Deletes the files a listed snapshot replaced that the manifest, read now, no longer
    // names. RAISES a DriveAccessError, deleting nothing, when another computer or company
    // holds the manifest now; failures to delete are only written to the debug output.
    static QCoro::Task<void> _removeReplaced(DriveClient& client, const DriveOutboxRecord& record,
                                             BackupOwner owner);

    QString computerId_;
    BringTotalsUpToDate bringTotalsUpToDate_;
};

}  // namespace orvanta
