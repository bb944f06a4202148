// The company set-up's dialogs and actions: TDS mode, proprietor, bill series, logo, the Google
// account, the GSTIN check, and the PIN code and IFSC look-ups.
#include "screens/company/setup/company_setup_state.h"
#include "screens/company/setup/company_setup_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "language/app_strings.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sync_log_helper.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/gst/company_gst_helper.h"
#include "services/tax/tax_id_lock_helper.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/money.h"
#include "utils/text/udyam_number_input_formatter.h"

namespace orvanta {

// ---- dialogs and actions --------------------------------------------------------------

QCoro::Task<> CompanySetupState::_pickTdsMode(bool dismissible) {
    if (!dialogs_) co_return;
    // The form can be closed while a dialog or a request is pending. The watch, taken before the
    // first await, tells afterwards whether this object still exists, and it must be checked
    // before any member is touched.
    const Lifeline::Watch alive = alive_.watch();
    const std::optional<QString> choice = co_await dialogs_->pickTdsMode(dismissible, _tdsMode);
    // Dismissing the dialog gives no choice and leaves the mode as it was.
    if (alive.expired() || !choice || !isMounted()) co_return;
    try {
        // The id and mode are copied into the closure, so the write uses the values chosen here
        // whatever the form does meanwhile.
        auto write = [&prefs = prefs(), id = _companyId, mode = *choice](SqliteDatabase& db) {
            CompanyTdsHelper::setMode(db, prefs, id, mode);
            return 0;
        };
        co_await _onBooks(write);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("TDS mode save error: ") + messageOf(e));
    }
    // Checked after the try block, because the object may have gone during the write whether that
    // succeeded or threw.
    if (alive.expired()) co_return;
    _tdsMode = *choice;
    _changed();
    if (*choice == QStringLiteral("DYNAMIC") && onNotice)
        onNotice(uiText("csetup_tds_mode_dynamic_msg"), NoticeKind::green);
}

// Offers the signatory dialog once the company has an id, a name and a valid PAN of 10 characters.
// Until then it returns without setting the flag, so later calls try again.
void CompanySetupState::_maybeShowProprietorPopup() {
    if (_proprietorPromptDone || _companyId.isEmpty()) return;
    const QString pan = _panController.trimmed().toUpper();
    if (pan.size() != 10 || !isValidPan(pan) || _nameController.trimmed().isEmpty()) return;
    // Set before the stored name is looked at, so a company that already has a "father_name" is
    // not checked again either.
    _proprietorPromptDone = true;
    if (pref(QStringLiteral("father_name")).isEmpty() && isMounted() && dialogs_)
        dialogs_->openSignatoryDialog();
}

QCoro::Task<> CompanySetupState::_openBillSeries(bool openNew) {
    if (!dialogs_) co_return;
    const Lifeline::Watch alive = alive_.watch();
    co_await dialogs_->openBillSeries(_companyId, openNew);
    if (alive.expired()) co_return;
    // The dialog may have added or removed series, so the count is read again.
    _loadSeriesCount();
}

QCoro::Task<> CompanySetupState::_uploadLogo() {
    if (!dialogs_) co_return;
    const Lifeline::Watch alive = alive_.watch();
    const std::optional<QString> path = co_await dialogs_->pickLogo();
    // A cancelled choice and an empty path both keep the present logo.
    if (alive.expired() || !path || path->isEmpty()) co_return;
    _logoPath = *path;
    _changed();
}

QCoro::Task<> CompanySetupState::_linkGoogleAccount() {
    // One link at a time: the flag stays up through both the sign-in and the restore, and each
    // path on which the object survives lowers it.
    if (_linking) co_return;
    const Lifeline::Watch alive = alive_.watch();
    _linking = true;
    _changed();
    DriveSyncService& drive = sources_.common.drive();
    const std::optional<QString> email = co_await drive.linkAccountForCompany(_companyId);
    if (alive.expired()) co_return;
    if (!email) {
        _linking = false;
        _changed();
        const QString reason = drive.lastLinkError().isEmpty() ? QStringLiteral("Unknown error")
                                                               : drive.lastLinkError();
        if (dialogs_ && isMounted()) co_await dialogs_->showLinkFailed(reason);
        co_return;
    }
    // The linked address also replaces whatever the form's e-mail field held.
    _linkedEmail = *email;
    _emailController = *email;
    _changed();
    const RestoreResult result = co_await drive.restoreFromDrive(_companyId, *email);
    if (alive.expired()) co_return;
    DesktopGoogleAuth::log(QStringLiteral("link ok email=") + *email +
                           QStringLiteral(", restore=") + restoreResultName(result) +
                           QStringLiteral(", mounted=") +
                           (isMounted() ? QStringLiteral("true") : QStringLiteral("false")));
    _linking = false;
    _changed();
    // Being alive is not being mounted: the object can outlast its screen, and then there is
    // nobody to show a result to.
    if (!isMounted()) co_return;
    if (result == RestoreResult::success) {
        // A company restored on a new computer has its profile in its row only: the form
        // reads the preferences, so they take the row's values first.
        try {
            co_await CompanyDataStore::_seedPrefsFromDb(_companyId, prefs());
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("Restored profile not read: ") +
                                      QString::fromUtf8(e.what());
        }
        if (alive.expired()) co_return;
        // Reloads the form from the preferences. If seeding them failed, this still runs and shows
        // what they hold.
        co_await _loadSavedDataForCompany();
        if (alive.expired()) co_return;
        if (onNotice) onNotice(uiText("csetup_google_linked_restored"), NoticeKind::green);
    } else if (result == RestoreResult::failed) {
        if (dialogs_) co_await dialogs_->showRestoreIncomplete();
    } else if (onNotice) {
        // Remaining results are neither a restore nor a failure, so the notice speaks of the link
        // alone.
        onNotice(uiText("csetup_google_linked"), NoticeKind::green);
    }
}

// Looks the GSTIN up through the dialogs and uses the answer to fill blanks; a name, street or PIN
// the user has typed is kept.
QCoro::Task<> CompanySetupState::_verifyGstin() {
    if (!_gstinValid) {
        if (onNotice) onNotice(uiText("gstv_enter_valid"), NoticeKind::red);
        co_return;
    }
    if (!dialogs_) co_return;
    const Lifeline::Watch alive = alive_.watch();
    const std::optional<GstTaxpayer> tp =
        co_await dialogs_->verifyGstin(_gstinController.trimmed().toUpper());
    if (alive.expired() || !tp || !isMounted()) co_return;
    // Worked out now and kept, because the PIN field is filled below and would no longer be empty
    // when the look-up is decided on.
    const bool fillPin = _pincodeController.trimmed().isEmpty() && !tp->pincode.isEmpty();
    // An inactive registration clears any earlier verified mark.
    _verifiedGstin = tp->isActive() ? tp->gstin : QString();
    if (_nameController.trimmed().isEmpty()) setName(tp->displayName().toUpper());
    if (_streetController.trimmed().isEmpty()) setStreet(tp->addressLine);
    // City, district and state are filled only together with the PIN, so they are not mixed with a
    // PIN the user entered.
    if (fillPin) {
        if (_areaController.trimmed().isEmpty() && !tp->city().isEmpty())
            _areaController = tp->city();
        if (_districtController.trimmed().isEmpty() && !tp->district.isEmpty())
            _districtController = tp->district;
        if (_stateController.trimmed().isEmpty() && !tp->state.isEmpty())
            _stateController = tp->state;
        _pincodeController = tp->pincode;
        _pinError.reset();
    }
    _changed();
    // Not awaited, so the result dialog opens while the look-up runs. It must follow the filling
    // of the PIN field, since an answer for a PIN the field does not hold is dropped.
    if (fillPin) _startLeftRunning(_fetchPincode(tp->pincode, true));
    co_await dialogs_->showVerifyResult(*tp);
    if (alive.expired()) co_return;
    // The name may just have been filled in, which can complete the conditions for this prompt; it
    // waits until the result dialog is closed.
    _maybeShowProprietorPopup();
}

// Fills area, district, state and the jurisdiction term from a PIN. With keepAddress, address
// fields that already have text win over the answer. The PIN is taken by value because the
// coroutine outlives the call that started it.
QCoro::Task<> CompanySetupState::_fetchPincode(QString pin, bool keepAddress) {
    if (pin.size() != 6 || !PincodeLookup::isAskable(pin)) co_return;
    const Lifeline::Watch alive = alive_.watch();
    pinAsking_.insert(pin);
    _changed();
    QCoro::Task<PincodeLookup::Answer> asking = sources_.common.pincodes().lookUp(pin);
    const PincodeLookup::Answer a = co_await std::move(asking);
    if (alive.expired()) co_return;
    // The mark is removed before the answer is judged, so a failed or outdated look-up does not
    // leave the PIN marked as being asked.
    pinAsking_.erase(pinAsking_.find(pin));
    // Only the answer for what the field holds now is applied: an older PIN's answer would
    // overwrite the newer one's area and state.
    if (a.outcome != PincodeLookup::Outcome::found || _pincodeController != pin || !isMounted()) {
        _changed();
        co_return;
    }
    const QString district = a.district;
    const QString state = a.state;
    // The state in the GSTIN overrules the PIN's: when they differ, the address is emptied and the
    // error names both, even with keepAddress. Names are compared in normalized form, and a GSTIN
    // that gives no state skips the test.
    if (const auto gst = _gstStateName(_gstinController);
        gst && _normalizeStateName(*gst) != _normalizeStateName(state)) {
        _areaController.clear();
        _districtController.clear();
        _stateController.clear();
        _pinError = AppStrings::template_(
            QStringLiteral("csetup_pin_gstin_state_mismatch_template"),
            {{QStringLiteral("pinState"), state}, {QStringLiteral("gstState"), *gst}});
        _changed();
        co_return;
    }
    // Decided before the fields are written, as the jurisdiction must name the district the form
    // will end up with.
    const bool keepDistrict = keepAddress && !_districtController.trimmed().isEmpty();
    // A union territory is named by its state name, other places by district: for "Ludhiana" the
    // line becomes "Subject to LUDHIANA Jurisdiction ONLY."
    const QString jurisdiction = _isUnionTerritory(state)
                                     ? state
                                     : (keepDistrict ? _districtController.trimmed() : district);
    _pinError.reset();
    if (!(keepAddress && !_areaController.trimmed().isEmpty())) _areaController = a.officeName;
    if (!keepDistrict) _districtController = district;
    if (!(keepAddress && !_stateController.trimmed().isEmpty())) _stateController = state;
    _resolveMsmeAlphaCode(state);
    if (!jurisdiction.trimmed().isEmpty()) {
        QStringList lines = termLines(_billTermsController, true);
        lines << QStringLiteral("Subject to ") + jurisdiction.trimmed().toUpper() +
                     QStringLiteral(" Jurisdiction ONLY.");
        _billTermsController = numbered(lines);
    }
    _changed();
}

void CompanySetupState::_resolveMsmeAlphaCode(const QString& state) {
    const std::optional<QString> code = sources_.stateCodes().getAlphaCode(state);
    // An unknown state leaves the present code and number untouched.
    if (!code || !isMounted()) return;
    _msmeStateCode = *code;
    _applyMsmePrefixToController(code);
}

// Swaps the state part of the Udyam number and keeps its digits. For "UDYAM-PB-1234567" the
// captured "1234567" becomes "12-34567" behind the new prefix. Text that does not match the
// pattern leaves the prefix alone.
void CompanySetupState::_applyMsmePrefixToController(const std::optional<QString>& code) {
    static const QRegularExpression digitsRe(QStringLiteral("^UDYAM-[A-Z]{2}-(\\d{2}-?\\d{0,7})$"));
    const QString prefix = buildUdyamPrefix(code);
    const auto m = digitsRe.match(_msmeController);
    QString digits = m.hasMatch() ? m.captured(1).remove(QLatin1Char('-')) : QString();
    // The hyphen was removed first, so input with and without it ends up in the same form. Exactly
    // two digits get no trailing hyphen.
    if (digits.size() > 2) digits.insert(2, QLatin1Char('-'));
    _msmeController = prefix + digits;
    _changed();
}

QCoro::Task<> CompanySetupState::_fetchIFSC(QString ifsc) {
    if (ifsc.size() != 11 || !IfscLookup::isAskable(ifsc)) co_return;
    const Lifeline::Watch alive = alive_.watch();
    ifscAsking_.insert(ifsc);
    _changed();
    QCoro::Task<IfscLookup::Answer> asking = sources_.ifscs().lookUp(ifsc);
    const IfscLookup::Answer a = co_await std::move(asking);
    if (alive.expired()) co_return;
    ifscAsking_.erase(ifscAsking_.find(ifsc));
    // The bank is filled only if the field still holds the code that was asked; a late answer for
    // an earlier code, or one not found, changes nothing.
    if (a.found && _primaryBank.ifsc == ifsc && isMounted()) {
        _primaryBank.bankName = a.bank;
        _primaryBank.branch = a.branch + QStringLiteral(", ") + a.city;
    }
    _changed();
}

}  // namespace orvanta
