#include "drive_sync_service.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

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

QCoro::Task<DriveSyncStatus> DriveSyncService::getStatus(QString companyId) {
    DriveSyncStatus status;
    status.pending = _pendingCount(companyId);
    co_return status;
}

QCoro::Task<std::optional<QString>> DriveSyncService::linkAccountForCompany(QString companyId) {
    setLastLinkError(QStringLiteral("No cloud drive is available in this build."));
    qDebug().noquote() << QStringLiteral("DriveSyncService.linkAccountForCompany error: ") +
                              lastLinkError() + QStringLiteral(" (") + companyId +
                              QStringLiteral(")");
    co_return std::nullopt;
}

QCoro::Task<DriveDeleteResult> DriveSyncService::deleteCompanyBackup(QString companyId) {
    cancelSync(companyId);
    co_return _accountOf(companyId).isEmpty() ? DriveDeleteResult::notLinked
                                              : DriveDeleteResult::failed;
}

QString DriveSyncService::_accountOf(const QString& companyId) {
    try {
        auto db = DatabaseHelper::instance().database();
        const auto email = db->scalar(
            QStringLiteral("SELECT google_account_email FROM companies WHERE id = ?"), {companyId});
        return email ? email->toString().trimmed() : QString();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DriveSyncService: account unreadable: ") +
                                  QString::fromUtf8(e.what());
        return QString();
    }
}

int DriveSyncService::_pendingCount(const QString& companyId) {
    try {
        auto db = DatabaseHelper::instance().database();
        const auto count = db->scalar(
            QStringLiteral(
                "SELECT COUNT(*) FROM sync_log WHERE company_id = ? AND sync_status = 'PENDING'"),
            {companyId});
        return count ? count->toInt() : 0;
    } catch (const std::exception&) {
        return 0;
    }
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

void DriveSyncService::cancelSync(const QString& companyId) {
    const auto it = timers_.find(companyId);
    if (it != timers_.end()) it->second->stop();
}

bool DriveSyncService::isSyncPending(const QString& companyId) const {
    const auto it = timers_.find(companyId);
    return it != timers_.end() && it->second->isActive();
}

QCoro::Task<void> DriveSyncService::_runSync(QString companyId) {
    // Background work never interrupts the user: every failure ends here.
    // A named local, not a closure inside the co_await: GCC 12 destroys such a temporary twice.
    auto body = [this, companyId](CompanyLease& lease) -> QCoro::Task<void> {
        const DriveSyncStatus status = co_await lease.carry(getStatus(companyId));
        if (status.linked) co_await lease.carry(uploadPendingChanges(companyId));
    };
    try {
        co_await DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Drive sync error: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace orvanta
