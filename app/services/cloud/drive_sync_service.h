#pragma once
// The cloud-drive sync of a company's books. Until a company has been linked to a drive account
// there is nothing to sync: this base service answers "not linked" for every company and never
// uploads. The service that talks to the drive replaces it through setInstance().
#include <QtCore/QString>

#include <memory>

#include <qcoro/qcorotask.h>

#include "services/cloud/drive_sync_status.h"

namespace orvanta {

class DriveSyncService {
public:
    virtual ~DriveSyncService() = default;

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
};

}  // namespace orvanta
