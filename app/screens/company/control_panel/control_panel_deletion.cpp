// The control panel's deletes: a company with all its years, or one year; and closing a year
// left open.
#include "screens/company/control_panel/control_panel_state.h"
#include "screens/company/control_panel/control_panel_state_p.h"

#include <QtCore/QDate>
#include <QtCore/QDebug>

#include <algorithm>
#include <set>

#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/db/company_books.h"
#include "services/eservices/e_service_credential_repository.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_delete_helper.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/company_gst_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

namespace {

// Gives the company's window slot back when the tool ends, unless a window held it before.
struct ToolLockRelease {
    CompanyRegister& companies;
    QString id;
    bool heldBefore;
    // Runs on each way out of the coroutine that holds it, early returns and exceptions included.
    // It must be created only after lockForTool has succeeded, or a refused lock would be given
    // back.
    ~ToolLockRelease() {
        if (!heldBefore) companies.releaseLock(id);
    }
};

}  // namespace

// ---- deleting a company --------------------------------------------------------------------

QCoro::Task<> ControlPanelState::deleteFromList(CompanyRow row) {
    // The check comes before any dialog, so the user is not led through questions about a company
    // that another window has open. The lock itself is taken later, in runDeletion or
    // deleteSingleFY.
    auto self = shared_from_this();
    if (companies().openElsewhere(row.value(QStringLiteral("id")))) {
        sayOpenElsewhere();
        co_return;
    }
    co_await startDelete(row);
}

// Chooses between deleting one year and the whole company. Nothing is deleted in this method
// itself.
QCoro::Task<> ControlPanelState::startDelete(CompanyRow row) {
    auto self = shared_from_this();
    const QString id = row.value(QStringLiteral("id"));
    const QString name = row.value(QStringLiteral("name"));
    if (!mounted()) co_return;
    // A company with one year skips the question, because deleteSingleFY refuses fewer than two
    // years. With two or more, closing the dialog without an answer ends the whole action.
    if (existingFYsOf(row).size() >= 2) {
        const std::optional<DeleteKind> kind = co_await host_->askDeleteKind(name);
        if (!kind || !mounted()) co_return;
        if (*kind == DeleteKind::single) {
            co_await deleteSingleFY(row);
            co_return;
        }
    }
    co_await host_->showConfirmDelete(id, name);
}

QCoro::Task<> ControlPanelState::confirmDeleteOf(CompanyRow row) {
    auto self = shared_from_this();
    if (!mounted()) co_return;
    co_await host_->showConfirmDelete(row.value(QStringLiteral("id")),
                                      row.value(QStringLiteral("name")));
}

// Deletes a company in a fixed order: user check, drive copy, folder, preference keys, portal
// logins. True means that the folder and keys are gone, even if logins were left or the screen has
// closed. False does not mean that nothing changed, since the drive copy may already be gone when
// the folder step throws.
QCoro::Task<bool> ControlPanelState::runDeletion(QString companyId, QString name,
                                                 std::function<bool()> confirmationAlive,
                                                 std::function<void()> dismiss) {
    auto self = shared_from_this();
    if (!mounted()) co_return false;
    // Fetched now because host_ may be gone by the last step, where the shell must still hear of
    // the deletion.
    const std::shared_ptr<PanelShellLink> shell = host_->shell();
    // Takes the name by reference from the coroutine's frame, and stays silent once the screen has
    // gone.
    auto failed = [this, &name](const QString& error) {
        if (mounted())
            host_->notice(fill("cp_delete_failed_template",
                               {{QStringLiteral("name"), name}, {QStringLiteral("error"), error}}),
                          PanelTone::error);
    };
    bool heldBefore = false;
    if (!lockForTool(companyId, heldBefore)) co_return false;
    // Declared after the lock is won, and lives to the end of the coroutine, so the slot is held
    // through all the steps below.
    const ToolLockRelease release{companies(), companyId, heldBefore};

    // 1. The company's user.
    bool passed = false;
    try {
        const QString reason = uiText("cp_delete_auth_prompt");
        passed = co_await host_->confirmUser(companyId, reason);
    } catch (const std::exception& e) {
        failed(errorText(e));
        co_return false;
    }
    // A refusal gets a warning, whereas a check that threw has already reported its own error
    // above.
    if (!passed) {
        if (mounted()) host_->notice(uiText("cp_delete_auth_failed"), PanelTone::warning);
        co_return false;
    }

    // 2. The drive backup, with the company's own database naming its account.
    DriveDeleteResult drive = DriveDeleteResult::failed;
    // The result starts as failed, so a throw here is treated like a drive that kept its copy and
    // leads to the question in step 3. This step must precede the folder's removal, as it reads
    // the company's database.
    try {
        DriveSyncService& service = this->drive();
        auto remove = [&service, &companyId]() { return service.deleteCompanyBackup(companyId); };
        drive = co_await carriedOnBooks(books(), companyId, remove);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: drive step failed: ") + errorText(e));
    }
    // A save's timer must not upload, nor recreate the folder, whatever the drive said.
    this->drive().cancelSync(companyId);

    // 3. A drive that kept its copy: here only, or nothing.
    if (drive == DriveDeleteResult::failed || drive == DriveDeleteResult::shared) {
        // Closing the confirmation while the drive was at work counts as a cancel. A caller that
        // passes no confirmationAlive has no dialog to close, so the deletion goes on.
        if (!mounted() || (confirmationAlive && !confirmationAlive())) co_return false;
        const bool localOnly =
            co_await host_->askDeleteFromThisComputer(drive == DriveDeleteResult::shared);
        if (!localOnly) co_return false;
    }

    // 4. The folder, whole or not at all; nothing else goes when it stays.
    PreferenceStore& prefs = this->prefs();
    try {
        // The other identifiers guard their keys. With companies "a1" and "a1_b", the key "a1_b_x"
        // also begins with "a1_" but belongs to the second.
        QStringList others = companies().folderIds();
        others.removeAll(companyId);
        // Comes first in the block: if it throws, the keys and the active company are left as they
        // were.
        companies().deleteCompany(companyId, prefs);
        // 5. Its keys: "<id>_..." less those of another company whose identifier begins so.
        for (const QString& key : CompanyDataStore::_prefKeys(companyId, prefs, others))
            prefs.remove(key);
        // 6. The open-company keys when they name it.
        if (ActiveCompany::id(prefs) == companyId) {
            // The stored name goes with the id, and only when this company is the active one;
            // otherwise both describe another company.
            ActiveCompany::clear(prefs);
            prefs.remove(nameKey());
        }
    } catch (const std::exception& e) {
        failed(errorText(e));
        // The list is read afresh because a throw may have come after the folder was already
        // deleted.
        reloadInBackground();
        co_return false;
    }
    // 7. The portal logins.
    const bool loginsGone = co_await EServiceCredentialRepository::clearAllForCompany(companyId);

    // 8. The screen work.
    if (!confirmationAlive || confirmationAlive()) {
        // The confirmation is closed before the shell is told, and only if it is still open.
        if (dismiss) dismiss();
    }
    if (shell && shell->alive()) co_await shell->companyDeleted(companyId);
    // From here the outcome is true whatever the screen does, because the company no longer exists
    // on this computer.
    if (!mounted()) co_return true;
    reloadInBackground();
    // Logins left behind are reported as an error, yet the result stays true.
    if (loginsGone)
        host_->notice(fill("cp_delete_success_template", {{QStringLiteral("name"), name}}),
                      PanelTone::success);
    else
        failed(uiText("cp_delete_logins_left"));
    co_return true;
}

// ---- single years --------------------------------------------------------------------------

QCoro::Task<> ControlPanelState::deleteSingleFY(CompanyRow row) {
    // Deletes the first or last year of a company: question, lock, user check, removal, reload,
    // report. Years in the middle cannot be chosen.
    auto self = shared_from_this();
    const QString id = row.value(QStringLiteral("id"));
    const QString name = row.value(QStringLiteral("name"));
    const std::vector<int> years = existingFYsOf(row);
    if (!mounted()) co_return;
    // Tested here as well as in startDelete, so the rule holds for any caller: the only year
    // cannot go by itself.
    if (years.size() < 2) {
        const QString text = uiText("cp_delete_fy_only_one");
        co_await host_->showMessage(text);
        co_return;
    }
    const std::optional<int> answer = co_await host_->askSingleYear(singleYearQuestion(row));
    if (!answer || !mounted()) co_return;

    // The lock is taken after the question is answered, so the slot is not held while the user is
    // still deciding.
    bool heldBefore = false;
    if (!lockForTool(id, heldBefore)) co_return;
    const ToolLockRelease release{companies(), id, heldBefore};

    bool passed = false;
    // Unlike in runDeletion, a throw here is only logged. It leaves passed false and ends in the
    // same notice as a refusal.
    try {
        const QString reason = uiText("cp_delete_auth_prompt");
        passed = co_await host_->confirmUser(id, reason);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: user check failed: ") + errorText(e));
    }
    if (!mounted()) co_return;
    if (!passed) {
        host_->notice(uiText("cp_delete_auth_failed"), PanelTone::warning);
        co_return;
    }

    // The progress line while the year goes; an open of the company's file on the way that
    // builds the ledger indexes of large books says so in it.
    struct ProgressLine {
        // Keeps the state alive for the destructor, which has to reach it after the removal.
        std::shared_ptr<ControlPanelState> state;
        explicit ProgressLine(std::shared_ptr<ControlPanelState> s) : state(std::move(s)) {
            state->showProgress(uiText("cp_delete_fy_progress"));
            // The callback is stored outside this object, so it holds the state weakly; a strong
            // pointer there would keep the state alive for as long as the callback stayed
            // registered.
            const std::weak_ptr<ControlPanelState> weak = state;
            state->companies().reportPreparingBooks(
                [weak](int built, int missing) {
                    if (const auto st = weak.lock())
                        st->showProgress(fill("cp_preparing_books_template",
                                              {{QStringLiteral("built"), QString::number(built)},
                                               {QStringLiteral("missing"),
                                                QString::number(missing)}}));
                });
        }
        ~ProgressLine() {
            // Unregisters the callback before the line is emptied, so no late report can fill it
            // again.
            state->companies().reportPreparingBooks({});
            state->showProgress(QString());
        }
    };
    FyDeleteResult result;
    // The text is carried out of the handler because co_await is not allowed inside a catch block,
    // and showing the message needs one.
    std::optional<QString> error;
    try {
        // Scoped to the try block, so the progress line is gone before either the error or the
        // result is shown.
        const ProgressLine progress(self);
        // The answer is 0 for the first year and 1 for the last, as askSingleYear returns it.
        const bool first = *answer == 0;
        auto remove = [&id, first]() {
            return first ? FyDeleteHelper::deleteFirstYear(id) : FyDeleteHelper::deleteLastYear(id);
        };
        result = co_await carriedOnBooks(books(), id, remove);
    } catch (const std::exception& e) {
        error = errorText(e);
    }
    if (error) {
        if (mounted()) {
            const QString text =
                fill("cp_delete_fy_failed_template", {{QStringLiteral("error"), *error}});
            co_await host_->showMessage(text);
        }
        co_return;
    }
    if (!mounted()) co_return;
    // The year is gone: a list that cannot be reloaded does not make that untrue.
    co_await _reloadQuietly();
    if (!mounted()) co_return;
    const QString text = yearDeletedText(result);
    co_await host_->showMessage(text);
}

// Stores the line even without a screen and redraws only with one. An empty string ends the
// progress display.
void ControlPanelState::showProgress(const QString& line) {
    progressLine_ = line;
    if (mounted()) host_->changed();
}

// Builds the report from the done line, which names the year, voucher count and backup path, and
// adds a paragraph for each list that is not empty. Codes "A" and "B" are shown as "A, B", while
// bills get a line each.
QString ControlPanelState::yearDeletedText(const FyDeleteResult& result) {
    QString text = fill("cp_delete_fy_done_template",
                        {{QStringLiteral("fy"), fyLabel(result.fyStartYear)},
                         {QStringLiteral("count"), QString::number(result.voucherCount)},
                         {QStringLiteral("path"), result.backupPath}});
    if (!result.ledgersMade.isEmpty())
        text += QStringLiteral("\n\n") +
                fill("cp_delete_fy_ledgers_made_template",
                     {{QStringLiteral("codes"), result.ledgersMade.join(QStringLiteral(", "))}});
    if (!result.billsSettledEarly.isEmpty())
        text += QStringLiteral("\n\n") +
                fill("cp_delete_fy_settled_early_template",
                     {{QStringLiteral("bills"),
                       result.billsSettledEarly.join(QLatin1Char('\n'))}});
    return text;
}

// Closes one year of a company that need not be the active one, under the same lock and user check
// as the deletes.
QCoro::Task<> ControlPanelState::closeFYNow(QString companyId, int startYear) {
    auto self = shared_from_this();
    if (!mounted()) co_return;
    bool heldBefore = false;
    if (!lockForTool(companyId, heldBefore)) co_return;
    const ToolLockRelease release{companies(), companyId, heldBefore};
    const QString fy = fyLabel(startYear);
    bool passed = false;
    try {
        const QString reason =
            fill("cp_close_fy_reason",
                 {{QStringLiteral("fy"), fy}, {QStringLiteral("name"), nameOf(companyId)}});
        passed = co_await host_->confirmUser(companyId, reason);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("ControlPanel: user check failed: ") + errorText(e));
    }
    // Ends without a notice, for a refusal and for a check that threw.
    if (!passed) co_return;
    FyClosingResult result;
    try {
        // The closing gets the open database from runOnBooks, and its captures live in this
        // coroutine's frame until the await is over.
        auto close = [&companyId, startYear](SqliteDatabase& db) {
            return FinancialYearHelper::closeFinancialYear(db, companyId, startYear);
        };
        result = co_await runOnBooks(books(), companyId, close);
    } catch (const std::exception& e) {
        if (mounted())
            host_->notice(
                fill("cp_close_fy_failed_template",
                     {{QStringLiteral("fy"), fy}, {QStringLiteral("error"), errorText(e)}}),
                PanelTone::error);
        co_return;
    }
    if (!mounted()) co_return;
    // The list is reloaded even when the year was already closed, so a stale row that still
    // offered the closing is refreshed. A summary is shown only for a closing done now.
    reloadInBackground();
    if (!result.alreadyClosed) co_await host_->showClosingSummary(result);
}


}  // namespace orvanta
