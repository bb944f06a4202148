#pragma once
// The cloud-drive sync of a company's books. Until a company has been linked to a drive account
// there is nothing to sync: this base service answers "not linked" for every company and never
// uploads. The service that talks to the drive replaces it through setInstance().
#include <QtCore/QString>

#include <chrono>
#include <map>
#include <memory>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_sync_status.h"

class QTimer;

namespace orvanta {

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

  protected:
    // Uploads the company's pending sync_log rows; runs inside a unit of work on the company
    // and only when it is linked. The base service has no drive and uploads nothing.
    virtual QCoro::Task<void> uploadPendingChanges(QString companyId);

  private:
    QCoro::Task<void> _runSync(QString companyId);

    std::chrono::milliseconds syncDelay_{5000};
    std::map<QString, std::unique_ptr<QTimer>> timers_;
};

}  // namespace orvanta
