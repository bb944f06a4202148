#pragma once
// The cloud-drive sync of a company's books. Until a company has been linked to a drive account
// there is nothing to sync: this base service answers "not linked" for every company and never
// uploads. The service that talks to the drive replaces it through setInstance().
#include <QtCore/QString>

#include <chrono>
#include <map>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_sync_status.h"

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

    // Whether the company is linked to a drive account. Never fails: any error means not linked.
    virtual QCoro::Task<DriveSyncStatus> getStatus(QString companyId);

    // Replaces the company's cloud copy with a full snapshot of its books, `reason` naming why
    // ("fy_delete" after a year was deleted). True on success; false when it could not be done.
    // Never fails.
    virtual QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason);

    // Asks for an upload of the company's pending changes after a save has committed. Returns at
    // once and never reports: each call restarts the company's one single-shot timer (5 s), so
    // a burst of saves uploads once. When the timer fires, inside a unit of work on the company,
    // the pending sync_log rows are uploaded if the company is linked.
    virtual void scheduleSync(const QString& companyId);
    // Whether the company's timer is running.
    bool isSyncPending(const QString& companyId) const;
    // The timer's interval (tests shorten it).
    void setSyncDelay(std::chrono::milliseconds delay) { syncDelay_ = delay; }

    // Signs in to a drive account for the company and stores the account's e-mail in its
    // `companies` row; the e-mail on success. Nothing on cancel or failure, with the reason in
    // lastLinkError(). The base service has no drive: it always gives nothing and says so.
    virtual QCoro::Task<std::optional<QString>> linkAccountForCompany(QString companyId);
    // The reason the last link gave nothing (empty after a success).
    const QString& lastLinkError() const { return lastLinkError_; }

    // Rebuilds the company from the drive account's snapshot; skipped when the company already
    // has its `companies` row here or the drive holds nothing for it. The base service skips.
    virtual QCoro::Task<RestoreResult> restoreFromDrive(QString companyId, QString accountEmail);

  protected:
    QString lastLinkError_;

    // Uploads the company's pending sync_log rows; runs inside a unit of work on the company
    // and only when it is linked. The base service has no drive and uploads nothing.
    virtual QCoro::Task<void> uploadPendingChanges(QString companyId);

  private:
    QCoro::Task<void> _runSync(QString companyId);

    std::chrono::milliseconds syncDelay_{5000};
    std::map<QString, std::unique_ptr<QTimer>> timers_;
};

}  // namespace orvanta
