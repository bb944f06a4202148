#pragma once
// A cloud-drive sync that records each sync request with whether its database had committed.
#include <QtCore/QStringList>

#include <functional>

#include "services/cloud/drive_sync_service.h"

namespace orvanta::test {

class CountingDriveSync : public DriveSyncService {
  public:
    struct Log {
        QStringList requests;  // company ids
        // Called at each request; a test checks there what the request may see.
        std::function<void(const QString&)> onRequest;
    };
    explicit CountingDriveSync(Log& log) : log_(log) {}
    void scheduleSync(const QString& companyId) override {
        log_.requests << companyId;
        if (log_.onRequest) log_.onRequest(companyId);
    }

  private:
    Log& log_;
};

}  // namespace orvanta::test
