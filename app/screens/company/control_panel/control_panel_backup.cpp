// The control panel's drive backup card.
#include "screens/company/control_panel/control_panel_state.h"
#include "screens/company/control_panel/control_panel_state_p.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>

#include <algorithm>
#include <set>

#include "language/app_strings.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/company_books.h"
#include "utils/data_error.h"

namespace orvanta {

// ---- the backup card -----------------------------------------------------------------------

BackupCardView ControlPanelState::backupCard() const {
    BackupCardView v;
    v.linking = linking_;
    // While a check runs, both texts say so and nothing else is read: the linked, stop and pending
    // fields are refilled together with this flag in refreshDriveSyncStatus.
    if (driveChecking_) {
        v.driveText = uiText("cp_checking");
        v.syncText = uiText("cp_checking");
        return v;
    }
    v.driveText = driveLinked_ ? uiText("cp_linked") : uiText("cp_not_linked");
    // A link whose saves do not go up is no success: no green for it, and the reason beside.
    const bool stopped = driveLinked_ && driveStop_ != DriveSyncStop::none;
    v.driveGreen = driveLinked_ && !stopped;
    // With a stop and pending_ at 0 the text says the drive stopped; with 3 it gives the count.
    // The warning tone is set in both cases, so an empty queue is not taken for a good backup.
    if (stopped) {
        v.syncText = pending_ < 1 ? uiText("cp_drive_stopped")
                                  : fill("cp_pending_count_template",
                                         {{QStringLiteral("count"), QString::number(pending_)}});
        v.syncTone = PanelTone::warning;
        // The reason decides which way out the card offers: taking over, linking again, or text
        // alone for a full drive.
        switch (driveStop_) {
            case DriveSyncStop::otherComputer:
                v.holdText = uiText("cp_drive_other_computer");
                v.showTakeOverButton = true;
                v.takingOver = takingOver_;
                break;
            case DriveSyncStop::otherCompany:
                v.holdText = uiText("cp_drive_other_company");
                // Linking works on the active company, and linkDriveAccount returns at once
                // without one, so the button needs an id.
                v.showLinkButton = !activeCompanyId_.isEmpty();
                break;
            case DriveSyncStop::driveFull: v.holdText = uiText("cp_drive_full"); break;
            case DriveSyncStop::signInRefused:
                v.holdText = uiText("cp_drive_signin_refused");
                v.showLinkButton = !activeCompanyId_.isEmpty();
                break;
            case DriveSyncStop::none: break;
        }
    } else if (driveLinked_) {
        if (pending_ < 1) {
            v.syncText = uiText("cp_up_to_date");
            v.syncTone = PanelTone::success;
        } else {
            v.syncText = fill("cp_pending_count_template",
                              {{QStringLiteral("count"), QString::number(pending_)}});
            v.syncTone = PanelTone::warning;
        }
    } else {
        v.syncText = QStringLiteral("—");
        v.showLinkButton = !activeCompanyId_.isEmpty();
    }
    return v;
}

// Asks the drive service for the company's status and copies the answer into the fields that
// backupCard reads. A throw is only logged: the default-constructed status is then stored, so the
// card still leaves its checking state.
QCoro::Task<> ControlPanelState::refreshDriveSyncStatus() {
    // Holds the state alive across the awaits. The screen can still go meanwhile, hence the
    // mounted() test after each one before host_ is used.
    auto self = shared_from_this();
    // A copy, because the member may name another company by the time the await resumes.
    const QString id = activeCompanyId_;
    if (id.isEmpty()) {
        if (mounted()) {
            driveChecking_ = false;
            host_->changed();
        }
        co_return;
    }
    DriveSyncStatus status;
    try {
        DriveSyncService& drive = this->drive();
        auto ask = [&drive, &id]() { return drive.getStatus(id); };
        status = co_await carriedOnBooks(books(), id, ask);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: drive status unreadable: ") + errorText(e));
    }
    if (!mounted()) co_return;
    driveLinked_ = status.linked;
    pending_ = status.pending;
    // An unlinked drive keeps no stop, since takeOverDriveBackup tests driveStop_ without asking
    // whether the drive is linked.
    driveStop_ = status.linked ? status.stop : DriveSyncStop::none;
    driveChecking_ = false;
    host_->changed();
}

// Links the account, uploads a first full snapshot, then reads the status again. A failed snapshot
// is only logged and does not undo the link.
QCoro::Task<> ControlPanelState::linkDriveAccount() {
    auto self = shared_from_this();
    const QString id = activeCompanyId_;
    if (id.isEmpty() || linking_) co_return;
    if (mounted()) {
        linking_ = true;
        host_->changed();
    }
    // Stays empty both when the service gives no address and when it throws, so the two failures
    // share the branch below.
    std::optional<QString> email;
    try {
        DriveSyncService& drive = this->drive();
        auto link = [&drive, &id]() { return drive.linkAccountForCompany(id); };
        email = co_await carriedOnBooks(books(), id, link);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: link failed: ") + errorText(e));
    }
    if (!mounted()) {
        // The flag is cleared on this early exit too; left true, it would turn away every later
        // call at the top.
        linking_ = false;
        co_return;
    }
    if (!email) {
        linking_ = false;
        host_->changed();
        QString reason = drive().lastLinkError();
        if (reason.isEmpty()) reason = QStringLiteral("Unknown error");
        co_await host_->showLinkFailed(reason);
        co_return;
    }
    try {
        DriveSyncService& drive = this->drive();
        auto upload = [&drive, &id]() {
            return drive.uploadFullSnapshot(id, QStringLiteral("first_link"));
        };
        co_await carriedOnBooks(books(), id, upload);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: first snapshot failed: ") + errorText(e));
    }
    if (!mounted()) {
        linking_ = false;
        co_return;
    }
    // Cleared before the refresh, so that the redraw made there no longer shows the card as
    // linking.
    linking_ = false;
    co_await refreshDriveSyncStatus();
    if (mounted()) host_->notice(uiText("csetup_google_linked"), PanelTone::success);
}

// Makes this computer the one that backs the company up, and only out of the otherComputer stop
// found by the last status check.
QCoro::Task<> ControlPanelState::takeOverDriveBackup() {
    auto self = shared_from_this();
    const QString id = activeCompanyId_;
    if (id.isEmpty() || takingOver_ || driveStop_ != DriveSyncStop::otherComputer) co_return;
    // Nothing suspends between the test above and this line, so a second click cannot start a
    // second run.
    takingOver_ = true;
    if (mounted()) host_->changed();
    // A throw and a plain refusal both leave this false and end in the same notice.
    bool done = false;
    try {
        DriveSyncService& drive = this->drive();
        auto takeOver = [&drive, &id]() { return drive.takeOverBackup(id); };
        done = co_await carriedOnBooks(books(), id, takeOver);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: taking over the backup failed: ") + errorText(e));
    }
    takingOver_ = false;
    if (!mounted()) co_return;
    // The status is read again after success and failure alike; success has no notice of its own,
    // as the card shows the new state.
    co_await refreshDriveSyncStatus();
    if (mounted() && !done) host_->notice(uiText("cp_drive_take_over_failed"), PanelTone::error);
}

}  // namespace orvanta
