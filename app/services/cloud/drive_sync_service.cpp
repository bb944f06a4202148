/*
 * Decides when a company's pending changes go to the drive, and gives the answers of a service
 * that has no drive. A save starts the company's timer; when it fires, _runSync asks getStatus
 * inside a unit of work on the company and calls uploadPendingChanges if it is linked. A run that
 * finds the company busy is noted in deferred_ and started by _workEnded, while failed uploads
 * come back through _armRetry with growing delays. Timers, delays and deferred runs live in memory
 * per company id; only the reason a sync stopped is kept in the preferences. Subclasses override
 * the virtual methods and must report the end of their work.
 */
#include "drive_sync_service.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <algorithm>
#include <vector>

#include "platform/message_channel.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "utils/left_running.h"

namespace orvanta {

namespace {
std::unique_ptr<DriveSyncService>& installed() {
    static std::unique_ptr<DriveSyncService> service;
    return service;
}

// The services alive now, which hear the connectivity channel's changes. Never destroyed: the
// process-wide service may outlive any other static at exit.
std::vector<DriveSyncService*>& liveSyncServices() {
    static auto* services = new std::vector<DriveSyncService*>();
    return *services;
}

// The step prefix of the timer's upload in the debug output.
QString runSyncPrefix() { return QStringLiteral("Drive sync"); }

void routeNetworkChange(const QString& event, const Json& payload) {
    if (event != QStringLiteral("networkChanged") || !payload.is_string()) return;
    const QString kind = QString::fromStdString(payload.get<std::string>());
    // A copy: a service may go away while another one handles the change.
    const std::vector<DriveSyncService*> services = liveSyncServices();
    // Each service is looked up again just before its call: if the copy holds A and B and A's
    // handling destroys B, the search no longer finds B and its dead pointer is skipped.
    for (DriveSyncService* service : services)
        if (std::find(liveSyncServices().begin(), liveSyncServices().end(), service) !=
            liveSyncServices().end())
            service->networkChanged(kind);
}
}  // namespace

DriveSyncService::DriveSyncService() {
    liveSyncServices().push_back(this);
    // Set again for every service: the messenger in force may have changed (tests bring their
    // own), and the same router twice does no harm.
    MessageChannel(QStringLiteral("connectivity")).onEvent(routeNetworkChange);
}

DriveSyncService::~DriveSyncService() {
    auto& services = liveSyncServices();
    // Without this the network router would go on calling a service that no longer exists.
    services.erase(std::remove(services.begin(), services.end(), this), services.end());
}

DriveSyncService& DriveSyncService::instance() {
    auto& service = installed();
    // Created on first use and again after setInstance(nullptr), so there is always a service to
    // return.
    if (!service) service = std::make_unique<DriveSyncService>();
    return *service;
}

void DriveSyncService::setInstance(std::unique_ptr<DriveSyncService> service) {
    // The previous service is destroyed here, so a reference obtained earlier from instance() must
    // not be used afterwards.
    installed() = std::move(service);
}

QCoro::Task<DriveSyncStatus> DriveSyncService::getStatus(QString companyId) {
    DriveSyncStatus status;
    // Only the pending count is filled in; the other fields keep the defaults of DriveSyncStatus.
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
    // The waiting timer is stopped first, so that it does not fire an upload of the backup being
    // deleted.
    cancelSync(companyId);
    co_return _accountOf(companyId).isEmpty() ? DriveDeleteResult::notLinked
                                              : DriveDeleteResult::failed;
}

QString DriveSyncService::_accountOf(const QString& companyId) {
    try {
        auto db = DatabaseHelper::instance().database();
        const auto email = db->scalar(
            QStringLiteral("SELECT google_account_email FROM companies WHERE id = ?"), {companyId});
        // A missing row and an address of blanks both come out empty, which callers read as "no
        // account".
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

QCoro::Task<bool> DriveSyncService::takeOverBackup(QString /*companyId*/) { co_return false; }

namespace {

// The key is part of the stored data: company "c1" uses "c1_drive_sync_stop", and another suffix
// would no longer find reasons already recorded.
QString stopKey(const QString& companyId) { return companyId + QStringLiteral("_drive_sync_stop"); }

// Each reason as the preferences keep it.
constexpr std::pair<DriveSyncStop, const char*> kStopNames[] = {
    {DriveSyncStop::otherCompany, "other_company"},
    {DriveSyncStop::otherComputer, "other_computer"},
    {DriveSyncStop::driveFull, "drive_full"},
    {DriveSyncStop::signInRefused, "sign_in_refused"},
};

}  // namespace

DriveSyncStop DriveSyncService::_recordedStop(const QString& companyId) {
    try {
        // No entry, or a text that is not in kStopNames, falls through to `none`.
        const std::optional<QString> name = PreferenceStore::instance().getString(stopKey(companyId));
        if (name)
            for (const auto& [stop, text] : kStopNames)
                if (*name == QLatin1String(text)) return stop;
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DriveSyncService: the sync's state is unreadable: ") +
                                  QString::fromUtf8(e.what());
    }
    return DriveSyncStop::none;
}

void DriveSyncService::_recordStop(const QString& companyId, DriveSyncStop stop) {
    try {
        // An unchanged reason is not written again, so repeated tries with the same outcome leave
        // the preferences alone.
        if (_recordedStop(companyId) == stop) return;
        PreferenceStore& prefs = PreferenceStore::instance();
        if (stop == DriveSyncStop::none) {
            // `none` is stored as the absence of the key, which is why kStopNames has no row for
            // it.
            prefs.remove(stopKey(companyId));
            return;
        }
        // A new DriveSyncStop needs a row in kStopNames; without one this loop stores nothing and
        // the earlier reason stays.
        for (const auto& [known, text] : kStopNames)
            if (known == stop) prefs.setString(stopKey(companyId), QString::fromLatin1(text));
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("DriveSyncService: the sync's state is not stored: ") +
                                  QString::fromUtf8(e.what());
    }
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

// Makes the company's timer on first use. The map holds it by pointer, so the returned reference
// stays good when other companies are added.
QTimer& DriveSyncService::timerOf(const QString& companyId) {
    auto& timer = timers_[companyId];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // The timer is also the connection's context object: it is destroyed with the service, and
        // the lambda holding `this` goes with it. The company id is captured by copy because the
        // parameter is only a reference.
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [this, companyId] {
            // Started and left to finish on its own; it catches its own errors.
            startLeftRunning(_runSync(companyId), runSyncPrefix());
        });
    }
    return *timer;
}

void DriveSyncService::scheduleSync(const QString& companyId) {
    // start() on a running timer begins its wait anew: with 5 s, saves at 0 s and 3 s give one run
    // at 8 s. It also replaces a longer retry wait, so a new save is not held back by earlier
    // failures.
    timerOf(companyId).start(syncDelay_);
}

void DriveSyncService::setRetryDelays(std::chrono::milliseconds first,
                                      std::chrono::milliseconds longest) {
    firstRetry_ = first;
    // The ceiling is never below the first delay: a first of 60 s with a longest of 10 s gives 60
    // s for both. Clearing the map starts each company's series again, while timers already
    // running keep their wait.
    longestRetry_ = std::max(first, longest);
    retryDelays_.clear();
}

std::chrono::milliseconds DriveSyncService::nextRetryDelay(const QString& companyId) const {
    const auto it = retryDelays_.find(companyId);
    return it == retryDelays_.end() ? firstRetry_ : it->second;
}

void DriveSyncService::_armRetry(const QString& companyId) {
    const std::chrono::milliseconds delay = nextRetryDelay(companyId);
    // The next delay is stored before the timer is looked at, so the series advances even when a
    // sooner timer is kept. From 1 min up to 30 min the delays run 1, 2, 4, 8, 16, 30, since 32 is
    // cut to 30.
    retryDelays_[companyId] = std::min(delay * 2, longestRetry_);
    QTimer& timer = timerOf(companyId);
    // A save's own timer that already waits is not put off.
    if (timer.isActive() && timer.remainingTimeAsDuration() <= delay) return;
    // Reached when no timer waits, or when the one waiting would fire later than this delay.
    timer.start(delay);
}

void DriveSyncService::networkChanged(const QString& kind) {
    // Going offline leaves the timers running; their uploads are tried at the usual time.
    if (kind == QStringLiteral("offline")) return;
    // The companies are collected before a run starts, because a run may arm timers again, and
    // those belong to a later pass.
    std::vector<QString> waiting;
    for (const auto& [company, timer] : timers_)
        if (timer->isActive()) waiting.push_back(company);
    for (const QString& company : waiting) {
        // Stopped so that the same wait does not start a second run later. The company's retry
        // delay is left as it was.
        timers_[company]->stop();
        startLeftRunning(_runSync(company), runSyncPrefix());
    }
}

void DriveSyncService::_workEnded(const QString& companyId) {
    // The caller must have taken the company out of its busy set first, otherwise this returns
    // early. The busy test precedes the erase so that the mark survives while the other kind of
    // work still runs.
    if (_isBusy(companyId) || !deferred_.erase(companyId)) return;
    startLeftRunning(_runSync(companyId), runSyncPrefix());
}

void DriveSyncService::cancelSync(const QString& companyId) {
    // Looked up with find, not timerOf, so that cancelling creates no timer for a company that
    // never had one.
    const auto it = timers_.find(companyId);
    if (it != timers_.end()) it->second->stop();
}

bool DriveSyncService::isSyncPending(const QString& companyId) const {
    const auto it = timers_.find(companyId);
    return it != timers_.end() && it->second->isActive();
}

// The id is taken by value because the coroutine can outlive the caller's string, such as the
// local list in networkChanged.
QCoro::Task<void> DriveSyncService::_runSync(QString companyId) {
    // The company's upload or snapshot runs: this one follows when it has ended.
    if (_isBusy(companyId)) {
        // A set, so several timer runs during one long upload lead to a single run afterwards.
        deferred_.insert(companyId);
        co_return;
    }
    // Background work never interrupts the user: every failure ends here.
    // A named local, not a closure inside the co_await: GCC 12 destroys such a temporary twice.
    const Lifeline::Watch watch = _watch();
    auto body = [this, watch, companyId](CompanyLease& lease) -> QCoro::Task<void> {
        const DriveSyncStatus status = co_await lease.carry(getStatus(companyId));
        // The service may have been destroyed while the status was awaited; the next line makes a
        // virtual call on `this`, so the check has to come before it.
        if (watch.expired()) co_return;
        if (status.linked) co_await lease.carry(uploadPendingChanges(companyId));
    };
    try {
        co_await DatabaseHelper::instance().runWithCompany(companyId, std::move(body));
    } catch (const std::exception& e) {
        // Uses no member of the service, so it also works when the service went away during the
        // run.
        qDebug().noquote() << runSyncPrefix() + QStringLiteral(" error: ") + QString::fromUtf8(e.what());
    }
}

}  // namespace orvanta
