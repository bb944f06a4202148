#include "drive_sync_service.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include "services/db/database_helper.h"

namespace orvanta {

namespace {
std::unique_ptr<DriveSyncService>& installed() {
    static std::unique_ptr<DriveSyncService> service;
    return service;
}
}  // namespace

DriveSyncService::DriveSyncService() = default;
DriveSyncService::~DriveSyncService() = default;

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

QString restoreResultName(RestoreResult result) {
    switch (result) {
        case RestoreResult::success: return QStringLiteral("success");
        case RestoreResult::failed: return QStringLiteral("failed");
        case RestoreResult::skipped: break;
    }
    return QStringLiteral("skipped");
}

QCoro::Task<std::optional<QString>> DriveSyncService::linkAccountForCompany(
    QString /*companyId*/) {
    lastLinkError_ = QStringLiteral("No cloud drive is set up in this program.");
    co_return std::nullopt;
}

QCoro::Task<RestoreResult> DriveSyncService::restoreFromDrive(QString /*companyId*/,
                                                             QString /*accountEmail*/) {
    co_return RestoreResult::skipped;
}

QCoro::Task<void> DriveSyncService::uploadPendingChanges(QString /*companyId*/) {
    co_return;
}

void DriveSyncService::scheduleSync(const QString& companyId) {
    auto& timer = timers_[companyId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, companyId] {
            // Started and left to finish on its own; it catches its own errors.
            _runSync(companyId);
        });
    }
    timer->start(syncDelay_);
}

bool DriveSyncService::isSyncPending(const QString& companyId) const {
    const auto it = timers_.find(companyId);
    return it != timers_.end() && it->second->isActive();
}

QCoro::Task<void> DriveSyncService::_runSync(QString companyId) {
    // Background work never interrupts the user: every failure ends here.
    try {
        co_await DatabaseHelper::instance().runWithCompany(
            companyId, [this, companyId](CompanyLease& lease) -> QCoro::Task<void> {
                const DriveSyncStatus status = co_await lease.carry(getStatus(companyId));
                if (status.linked) co_await lease.carry(uploadPendingChanges(companyId));
            });
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Drive sync error: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace orvanta
