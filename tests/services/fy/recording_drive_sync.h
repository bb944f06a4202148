#pragma once
// A cloud-drive sync that says whether a company is linked as told and records every call.
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "services/cloud/drive_sync_service.h"

namespace orvanta::test {

class RecordingDriveSync : public DriveSyncService {
public:
    struct Log {
        QStringList statusAsked;  // company ids
        QStringList uploads;      // "company id|reason"
    };

    RecordingDriveSync(Log& log, bool linked, bool failUpload = false)
        : log_(log), linked_(linked), failUpload_(failUpload) {}

    QCoro::Task<DriveSyncStatus> getStatus(QString companyId) override {
        log_.statusAsked << companyId;
        co_return DriveSyncStatus{linked_};
    }
    QCoro::Task<bool> uploadFullSnapshot(QString companyId, QString reason) override {
        log_.uploads << companyId + QStringLiteral("|") + reason;
        if (failUpload_) throw std::runtime_error("drive unreachable");
        co_return true;
    }

private:
    Log& log_;
    bool linked_;
    bool failUpload_;
};

}  // namespace orvanta::test
