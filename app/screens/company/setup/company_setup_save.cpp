// The company set-up's save: the company row with its primary bank ledger, and the profile's
// preferences.
#include "screens/company/setup/company_setup_state.h"
#include "screens/company/setup/company_setup_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "language/app_strings.h"
#include "services/busy_import/busy_importer.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/company/company_setup_store.h"
#include "services/db/database_helper.h"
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

namespace {

// Clears a flag when the scope ends, unless the state is gone.
struct FlagGuard {
    Lifeline::Watch alive;
    // Points into the state itself, which is why the destructor asks the watch before writing
    // through it.
    bool* flag;
    // Runs on each way out of the scope, an early co_return and an exception included, so no exit
    // has to reset the flag by hand.
    ~FlagGuard() {
        if (!alive.expired()) *flag = false;
    }
};

}  // namespace

// ---- save -----------------------------------------------------------------------------

CompanyProfile CompanySetupState::_profileValue(const QString& terms,
                                               const std::optional<QString>& logoPath) const {
    // Gathers the form into the row to be stored. Fields are trimmed and the tax numbers put in
    // capitals, as _writeProfilePrefs() does, so that row and preferences hold the same text.
    const PreferenceStore& prefs = this->prefs();
    const QString tan = _tanController.trimmed().toUpper();
    CompanyProfile p;
    p.id = _companyId;
    p.name = _nameController.trimmed();
    p.gstin = _gstinController.trimmed().toUpper();
    p.pan = _panController.trimmed().toUpper();
    p.tanNo = tan;
    // A TDS mode has no meaning without a TAN, so a blank TAN stores none, whatever was chosen
    // earlier.
    p.tdsMode = tan.isEmpty() ? std::nullopt : _tdsMode;
    p.mobile = _mobileController.trimmed();
    p.email = _emailController.trimmed();
    p.googleAccountEmail = _linkedEmail.value_or(QString());
    p.pincode = _pincodeController.trimmed();
    p.street = _streetController.trimmed();
    p.area = _areaController.trimmed();
    p.district = _districtController.trimmed();
    p.state = _stateController.trimmed();
    p.msmeRegNo = _enteredMsmeNumber();
    p.proprietorName = _proprietorName;
    p.fatherName = _fatherName;
    p.proprietorAddress = _proprietorAddress;
    // Stored as the first moment of the day: 5 April 1990 becomes 1990-04-05T00:00:00.000. Without
    // a date the field keeps its default.
    if (_dob) p.dob = _dob->startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // This value and the two flags read through prefs below come from the stored preferences and
    // not from a field of the form; a flag not stored yet counts as false.
    p.upiId = pref(QStringLiteral("upi_id"));
    p.billTerms = terms;
    p.financialYear = _booksStartYear;
    p.logoPath = logoPath;
    p.isJobWorker = prefs.getBool(key(QStringLiteral("is_job_worker"))).value_or(false);
    p.showBankDetails = _showBankDetails;
    p.showUpiSetup = prefs.getBool(key(QStringLiteral("show_upi_setup"))).value_or(false);
    p.showMsmeNumber = _showMsmeNumber;
    return p;
}

std::optional<CompanyBankAccount> CompanySetupState::_primaryBankValue() const {
    // The bank's name decides whether there is a primary account: an IFSC or an opening typed
    // without a name gives nullopt.
    if (_primaryBank.bankName.trimmed().isEmpty()) return std::nullopt;
    return bankAccountOf(_primaryBank);
}

// Besides writing the preferences it clears the TDS fields of the state when the TAN is blank, so
// it is more than a plain copy of the form.
void CompanySetupState::_writeProfilePrefs(const QString& terms,
                                           const std::optional<QString>& logoPath) {
    PreferenceStore& p = prefs();
    const auto put = [&](const char* suffix, const QString& value) {
        p.setString(key(QString::fromLatin1(suffix)), value);
    };
    p.setBool(key(QStringLiteral("show_bank_details")), _showBankDetails);
    p.setBool(key(QStringLiteral("show_msme_number")), _showMsmeNumber);
    put("name", _nameController.trimmed());
    put("street", _streetController.trimmed());
    put("pincode", _pincodeController.trimmed());
    put("area", _areaController.trimmed());
    put("district", _districtController.trimmed());
    put("state", _stateController.trimmed());
    const QString gstin = _gstinController.trimmed().toUpper();
    put("gstin", gstin);
    // The mark is the verified number itself and is kept just while it equals the GSTIN being
    // saved. Editing one character after the check stores an empty mark.
    put("gstin_verified",
        !_verifiedGstin.isEmpty() && _verifiedGstin == gstin ? _verifiedGstin : QString());
    put("pan", _panController.trimmed().toUpper());
    put("tan", _tanController.trimmed().toUpper());
    // The stored mode, the mode in memory and the remembered TAN go together, so no mode outlives
    // its TAN; _profileValue() leaves it out of the row in the same case.
    if (_tanController.trimmed().isEmpty()) {
        p.remove(key(QStringLiteral("tds_mode")));
        _tdsMode.reset();
        _lastAskedTan.clear();
    }
    put("cin", _cinController.trimmed().toUpper());
    put("msme", _enteredMsmeNumber());
    put("email", _emailController.trimmed());
    put("mobile", _mobileController.trimmed());
    (void)terms;
    (void)logoPath;
}

// Checks the form, commits the rows, moves the logo, writes the preferences and then runs the
// follow-up dialogs. Each refusal or error returns early and leaves the page open; onClose comes
// at the very end.
QCoro::Task<> CompanySetupState::_saveData() {
    // A second click while a save is still waiting on the books or a dialog does nothing.
    if (_saving) co_return;
    _saving = true;
    const Lifeline::Watch alive = alive_.watch();
    FlagGuard saving{alive, &_saving};
    if (!isMounted()) co_return;

    // The PIN's state must be the GSTIN's.
    const std::optional<QString> gstState = _gstStateName(_gstinController);
    // Compared when the GSTIN yields a state and the state field is filled. Both names are
    // normalised first, so a mere difference in spelling that _normalizeStateName() evens out is
    // no mismatch.
    if (gstState && !_stateController.trimmed().isEmpty() &&
        _normalizeStateName(*gstState) != _normalizeStateName(_stateController)) {
        _pinError = uiText("csetup_gstin_pin_state_mismatch");
        _fieldErrors = validateForm();
        _changed();
        co_return;
    }
    // Under a lock a number that was loaded may not change, and blanking it counts as a change.
    // One that was empty when loaded may still be filled in for the first time.
    const bool gstBroken =
        _locks.gstLocked &&
        ((!_loadedGstin.isEmpty() && _gstinController.trimmed().toUpper() != _loadedGstin) ||
         (!_loadedPan.isEmpty() && _panController.trimmed().toUpper() != _loadedPan));
    const bool tdsBroken = _locks.tdsLocked && !_loadedTan.isEmpty() &&
                           _tanController.trimmed().toUpper() != _loadedTan;
    // When both locks are broken the GST notice is the one shown.
    if (gstBroken || tdsBroken) {
        if (onNotice)
            onNotice(gstBroken ? uiText("csetup_gst_locked_fy") : uiText("csetup_tan_locked_fy"),
                     NoticeKind::orange);
        co_return;
    }
    _fieldErrors = validateForm();
    _changed();
    if (!_fieldErrors.isEmpty() || _companyId.isEmpty()) co_return;
    // The names are fetched again just before the comparison, so the check does not rest on a list
    // read when the page opened.
    co_await _loadOtherCompanyNames();
    if (alive.expired()) co_return;
    if (_isDuplicateName()) {
        if (onFocusName) onFocusName();
        if (onNotice) onNotice(uiText("csetup_duplicate_company_name"), NoticeKind::red);
        co_return;
    }
    const QString terms = renumberTerms(_billTermsController);
    // The renumbered text goes back into the form, so the box shows what is stored.
    _billTermsController = terms;
    _showMsmeNumber = !_enteredMsmeNumber().isEmpty();

    // The rows first, in one transaction: a refusal of the database leaves nothing written.
    const std::optional<QString> logoTarget =
        _logoPath ? std::optional<QString>(CompanyDataStore::logoTarget(_companyId, *_logoPath))
                  : std::nullopt;
    try {
        // Profile and bank are built here, as the lambda is made, and travel as copies. The
        // profile already names the logo's target path, though the file is moved after the commit.
        auto write = [profile = _profileValue(terms, logoTarget),
                      bank = _primaryBankValue()](SqliteDatabase& db) {
            return CompanySetupStore::save(db, profile, bank);
        };
        const bool isNew = co_await _onBooks(write);
        // Set to true here but not back to false: if the preferences fail after the first commit,
        // the next save still leads to the security dialog.
        if (isNew && !alive.expired()) _companyIsNew = true;
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Company table upsert error: ") + messageOf(e));
        if (onNotice)
            onNotice(AppStrings::template_(QStringLiteral("csetup_save_failed_template"),
                                           {{QStringLiteral("error"), messageOf(e)}}),
                     NoticeKind::red);
        _changed();
        co_return;
    }
    if (alive.expired()) co_return;

    // The logo file only after the commit: adopting it deletes the former logo.
    if (_logoPath) {
        // A path equal to the present one means nothing moved, and the screen is not told.
        const QString adopted = CompanyDataStore::adoptLogo(_companyId, *_logoPath);
        if (adopted != *_logoPath) {
            _logoPath = adopted;
            if (onLogoMoved) onLogoMoved();
        }
    }
    try {
        _writeProfilePrefs(terms, _logoPath);
        // Must follow the commit, as it reads the default account back from the database,
        // including a primary bank saved a moment ago.
        co_await _refreshLetterheadPrefsFromDefaultBank();
        if (alive.expired()) co_return;
        PreferenceStore& p = prefs();
        p.setString(key(QStringLiteral("bill_terms")), terms);
        if (_logoPath) p.setString(key(QStringLiteral("logo_path")), *_logoPath);
        p.setString(key(QStringLiteral("financial_year")), _booksStartYear);
        ActiveCompany::setId(_companyId, p);
        p.setString(QStringLiteral("active_company_name"), _nameController.trimmed());
    } catch (const std::exception& e) {
        // The rows are committed by now, so a failure from here on leaves the company stored with
        // its preferences incomplete; saving again repeats both.
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Company preferences save error: ") + messageOf(e));
        if (onNotice)
            onNotice(AppStrings::template_(QStringLiteral("csetup_save_failed_template"),
                                           {{QStringLiteral("error"), messageOf(e)}}),
                     NoticeKind::red);
        co_return;
    }
    CompanyGstHelper::refreshNotifier(prefs());
    // The saved numbers become the new baseline for the lock checks above, trimmed and in capitals
    // as those checks compare them.
    _loadedGstin = _gstinController.trimmed().toUpper();
    _loadedPan = _panController.trimmed().toUpper();
    _loadedTan = _tanController.trimmed().toUpper();
    _changed();
    if (!isMounted()) co_return;
    if (onNotice) onNotice(uiText("csetup_profile_saved"), NoticeKind::green);
    if (_companyIsNew) {
        // Cleared before the dialog opens, so a later save does not ask again even if this one
        // ends during the wait.
        _companyIsNew = false;
        if (dialogs_) co_await dialogs_->setUpSecurity(_companyId);
        // The state may be gone or the page no longer shown after a dialog; then neither the next
        // dialog nor onClose may run.
        if (alive.expired() || !isMounted()) co_return;
    }
    if (_importData && _companyHasNoVouchers && dialogs_) {
        QCoro::Task<bool> importing = dialogs_->importBusyData(_companyId);
        co_await std::move(importing);
        if (alive.expired() || !isMounted()) co_return;
    }
    if (_addBillSeries) {
        co_await _openBillSeries(true);
        if (alive.expired() || !isMounted()) co_return;
    }
    if (onClose) onClose();
}

}  // namespace orvanta
