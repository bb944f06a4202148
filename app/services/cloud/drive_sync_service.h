#pragma once
// The cloud-drive sync of a company's books. Until a company has been linked to a drive account
// there is nothing to sync: this base service answers "not linked" for every company and never
// uploads. The service that talks to the drive replaces it through setInstance().
#include <QtCore/QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_delete_result.h"
#include "services/cloud/drive_sync_status.h"
#include "utils/lifeline.h"

class QTimer;

namespace orvanta {

// How a restore from the drive ended.
enum class RestoreResult { success, failed, skipped };

// Its name as the sign-in log writes it: "success", "failed" or "skipped".
QString restoreResultName(RestoreResult result);

class DriveSyncService {
  public:
    DriveSyncService();
    virtual ~DriveSyncService();
    DriveSyncService(const DriveSyncService&) = delete;
    DriveSyncService& operator=(const DriveSyncService&) = delete;

    // The process-wide service.
    static DriveSyncService& instance();
    // Makes `service` the process-wide one (nullptr: back to the base service).
    static void setInstance(std::unique_ptr<DriveSyncService> service);
    static void resetForTests() { setInstance(nullptr); }

    // Whether the company is linked to a drive account, and how many of its sync_log rows in the
    // database in force wait for upload ("PENDING"), and for a linked company why its saves
    // stopped going up, as the latest try recorded it. Never opens a sign-in and never fails:
    // any error means not linked, and 0 pending. The base service links no company.
    virtual QCoro::Task<DriveSyncStatus> getStatus(QString companyId);

    // Signs in to a drive account in the browser and records its address as the company's
    // account in the database in force; answers the address, or nothing when the sign-in was
    // cancelled or failed (lastLinkError() then says why). Each call clears the previous reason
    // first. Never fails. The base service has no drive: nothing, with a reason.
    virtual QCoro::Task<std::optional<QString>> linkAccountForCompany(QString companyId);
    // The reason the latest link gave nothing; empty when it gave none.
    const QString& lastLinkError() const { return lastLinkError_; }

    // Removes the company's files from its drive account (the account comes from the database
    // in force). notLinked without an account; shared, touching nothing, when another company
    // folder names the same account; failed when the drive cannot be reached or refuses.
    // Never fails. The base service reaches no drive: failed for a company with an account.
    virtual QCoro::Task<DriveDeleteResult> deleteCompanyBackup(QString companyId);

    // Replaces the company's cloud copy with a full snapshot of its books, `reason` naming why
    // ("fy_delete" after a year was deleted). True on success; false when it could not be done.
    // Never fails.
    virtual QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason);

    // Makes this computer the one that writes the company's backup, at the user's choice: a
    // full snapshot of the books here replaces the backup, whichever computer wrote it before;
    // that computer's next try stops and says so. True once the manifest names this computer.
    // Runs with the company's database in force; false at once while an upload or a snapshot
    // of the company runs. Never fails. The base service has no drive: false.
    virtual QCoro::Task<bool> takeOverBackup(QString companyId);

    // Asks for an upload of the company's pending changes after a save has committed. Returns at
    // once and never reports: each call restarts the company's one single-shot timer (5 s), so
    // a burst of saves uploads once. When the timer fires, inside a unit of work on the company,
    // the pending sync_log rows are uploaded if the company is linked.
    virtual void scheduleSync(const QString& companyId);
    // Stops the company's upload timer, so that no upload starts for it.
    void cancelSync(const QString& companyId);
    // Whether the company's timer is running.
    bool isSyncPending(const QString& companyId) const;
    // The timer's interval (tests shorten it).
    void setSyncDelay(std::chrono::milliseconds delay) { syncDelay_ = delay; }
    // After a failed upload with rows left waiting the timer is armed again, first after
    // `first`, each next time twice as long, never longer than `longest` (1 min and 30 min;
    // tests shorten them). A successful upload starts the series again.
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    // The delay the company's next failed upload re-arms its timer with.
    std::chrono::milliseconds nextRetryDelay(const QString& companyId) const;
    // The network is back (any kind but "offline"): every waiting timer fires now.
    void networkChanged(const QString& kind);

    // Rebuilds the company from the drive account's snapshot; skipped when the company already
    // has its `companies` row here or the drive holds nothing for it. The base service skips.
    virtual QCoro::Task<RestoreResult> restoreFromDrive(QString companyId, QString accountEmail);

  protected:
    // What a task of the service left running holds: after each co_await it returns at once,
    // touching nothing of the service, once the service has gone (tests replace it often).
    Lifeline::Watch _watch() const { return lifeline_.watch(); }

    // Per company, whether its pending-row upload or its full snapshot runs. An upload does not
    // start while either runs; a timer that fires meanwhile runs once the work has ended.
    std::set<QString> _syncingCompanies;
    std::set<QString> _snapshottingCompanies;
    bool _isBusy(const QString& companyId) const {
        return _syncingCompanies.count(companyId) > 0 || _snapshottingCompanies.count(companyId) > 0;
    }
    // Subclasses call this when an upload or a snapshot of the company has ended (and left the
    // sets): a timer that fired meanwhile runs now.
    void _workEnded(const QString& companyId);
    // An upload failed and rows wait: the company's timer is armed with the next retry delay.
    void _armRetry(const QString& companyId);
    // An upload went through: the next failure waits the first retry delay again.
    void _clearRetry(const QString& companyId) { retryDelays_.erase(companyId); }

    // The reason of the latest link; subclasses set it.
    void setLastLinkError(QString reason) { lastLinkError_ = std::move(reason); }
    // The company's drive account in the database in force; empty when none or unreadable.
    static QString _accountOf(const QString& companyId);
    // The sync_log rows of the company waiting in the database in force; 0 on any error.
    static int _pendingCount(const QString& companyId);
    // Why the company's saves stopped going up, as its latest try recorded it (kept in the
    // preferences, so that it holds after a restart); none when nothing is recorded or the
    // preferences cannot be read.
    static DriveSyncStop _recordedStop(const QString& companyId);
    // Records the latest try's reason; a failure to store it only goes to the debug output.
    static void _recordStop(const QString& companyId, DriveSyncStop stop);

    // Uploads the company's pending sync_log rows; runs inside a unit of work on the company
    // and only when it is linked. The base service has no drive and uploads nothing.
    virtual QCoro::Task<void> uploadPendingChanges(QString companyId);

  private:
    QCoro::Task<void> _runSync(QString companyId);
    QTimer& timerOf(const QString& companyId);

    QString lastLinkError_;
    std::chrono::milliseconds syncDelay_{5000};
    std::chrono::milliseconds firstRetry_{60000};
    std::chrono::milliseconds longestRetry_{30 * 60000};
    std::map<QString, std::unique_ptr<QTimer>> timers_;
    // Per company, the delay of its next retry (absent: the first).
    std::map<QString, std::chrono::milliseconds> retryDelays_;
    // Companies whose timer fired while they were busy.
    std::set<QString> deferred_;
    Lifeline lifeline_;
};

}  // namespace orvanta
