#include "drive_sync_service.h"

namespace orvanta {

namespace {
std::unique_ptr<DriveSyncService>& installed() {
    static std::unique_ptr<DriveSyncService> service;
    return service;
}
}  // namespace

DriveSyncService& DriveSyncService::instance() {
    auto& service = installed();
    if (!service) service = std::make_unique<DriveSyncService>();
    return *service;
}

void DriveSyncService::setInstance(std::unique_ptr<DriveSyncService> service) {
    installed() = std::move(service);
}

QCoro::Task<DriveSyncStatus> DriveSyncService::getStatus(QString /*companyId*/) {
    co_return DriveSyncStatus{};
}

QCoro::Task<bool> DriveSyncService::uploadFullSnapshot(QString /*companyId*/, QString /*reason*/) {
    co_return false;
}

}  // namespace orvanta
