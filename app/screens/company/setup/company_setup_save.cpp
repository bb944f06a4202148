// The company set-up's save: the company row with its primary bank ledger, and the profile's
// preferences.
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
#include "utils/data_error.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/lookup/ifsc_lookup.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/state_alpha_code_mapper.h"
#include "services/prefs/active_company.h"
#include "services/prefs/preference_store.h"
#include "services/tax/company_gst_helper.h"
#include "services/tax/company_tds_helper.h"
#include "services/tax/tax_id_lock_helper.h"
#include "services/vouchers/bill_series_store.h"
#include "utils/clock.h"
#include "utils/money.h"
#include "utils/udyam_number_input_formatter.h"

namespace orvanta {

namespace {

// Clears a flag when the scope ends, unless the state is gone.
struct FlagGuard {
    Lifeline::Watch alive;
    bool* flag;
    ~FlagGuard() {
        if (!alive.expired()) *flag = false;
    }
};

}  // namespace

// ---- save -----------------------------------------------------------------------------

QVariantList CompanySetupState::companyRowValues(const QString& terms,
                                                 const std::optional<QString>& logoPath) const {
    const PreferenceStore& prefs = PreferenceStore::instance();
    const auto orNull = [](const std::optional<QString>& v) {
        return v ? QVariant(*v) : QVariant();
    };
    const QString tan = _tanController.trimmed().toUpper();
    return {_companyId,
            _nameController.trimmed(),
            _gstinController.trimmed().toUpper(),
            _panController.trimmed().toUpper(),
            tan,
            tan.isEmpty() ? QVariant() : orNull(_tdsMode),
            _mobileController.trimmed(),
            _emailController.trimmed(),
            _linkedEmail.value_or(QString()),
            _pincodeController.trimmed(),
            _streetController.trimmed(),
            _areaController.trimmed(),
            _districtController.trimmed(),
            _stateController.trimmed(),
            _enteredMsmeNumber(),
            _proprietorName,
            _fatherName,
            _proprietorAddress,
            _dob ? QVariant(_dob->startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
                 : QVariant(),
            pref(QStringLiteral("upi_id")),
            terms,
            _booksStartYear,
            orNull(logoPath),
            prefs.getBool(key(QStringLiteral("is_job_worker"))).value_or(false) ? 1 : 0,
            _showBankDetails ? 1 : 0,
            prefs.getBool(key(QStringLiteral("show_upi_setup"))).value_or(false) ? 1 : 0,
            _showMsmeNumber ? 1 : 0};
}

void CompanySetupState::_writeCompanyAndBank(SqliteDatabase& db, const QString& terms,
                                             const std::optional<QString>& logoPath) {
    const QString batch = SyncLogHelper::newBatchId();
    SqlTransaction txn(db, TransactionMode::Immediate);
    if (!_primaryBank.bankName.trimmed().isEmpty()) {
        const bool exists =
            db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                     "account_code = ?"),
                      {_companyId, kPrimaryBank})
                .has_value();
        if (!exists) {
            const bool anyDefault =
                db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? AND is_default_bank = 1"),
                          {_companyId, kBankAccountsGroup})
                    .has_value();
            db.execute(kInsertBank,
                       bankValues(_companyId, kPrimaryBank, _primaryBank, anyDefault ? 0 : 1));
            SyncLogHelper::logEntry(txn, batch, _companyId, QStringLiteral("INSERT"),
                                    QStringLiteral("ledgers"), std::nullopt, kPrimaryBank);
        } else {
            QVariantList v = bankValues(_companyId, kPrimaryBank, _primaryBank, 0);
            v.removeLast();
            v << _companyId << kPrimaryBank;
            v.removeFirst();
            v.removeFirst();
            db.execute(
                QStringLiteral("UPDATE ledgers SET name_en = ?, name_hi = ?, group_code = ?, "
                               "is_system = ?, is_gst_ledger = ?, opening_balance = ?, "
                               "bank_account_no = ?, bank_ifsc_code = ?, "
                               "bank_branch_address = ? WHERE company_id = ? AND "
                               "account_code = ?"),
                v);
            SyncLogHelper::logEntry(txn, batch, _companyId, QStringLiteral("UPDATE"),
                                    QStringLiteral("ledgers"), std::nullopt, kPrimaryBank);
        }
    }
    const bool rowExists =
        db.scalar(QStringLiteral("SELECT 1 FROM companies WHERE id = ? LIMIT 1"), {_companyId})
            .has_value();
    const QVariantList values = companyRowValues(terms, logoPath);
    static const QStringList columns = {QStringLiteral("id"),
                                        QStringLiteral("name"),
                                        QStringLiteral("gstin"),
                                        QStringLiteral("pan"),
                                        QStringLiteral("tan_no"),
                                        QStringLiteral("tds_mode"),
                                        QStringLiteral("mobile"),
                                        QStringLiteral("email"),
                                        QStringLiteral("google_account_email"),
                                        QStringLiteral("pincode"),
                                        QStringLiteral("street"),
                                        QStringLiteral("area"),
                                        QStringLiteral("district"),
                                        QStringLiteral("state"),
                                        QStringLiteral("msme_reg_no"),
                                        QStringLiteral("proprietor_name"),
                                        QStringLiteral("father_name"),
                                        QStringLiteral("proprietor_address"),
                                        QStringLiteral("dob"),
                                        QStringLiteral("upi_id"),
                                        QStringLiteral("bill_terms"),
                                        QStringLiteral("financial_year"),
                                        QStringLiteral("logo_path"),
                                        QStringLiteral("is_job_worker"),
                                        QStringLiteral("show_bank_details"),
                                        QStringLiteral("show_upi_setup"),
                                        QStringLiteral("show_msme_number")};
    if (!rowExists) {
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        db.execute(QStringLiteral("INSERT INTO companies (") + columns.join(QStringLiteral(", ")) +
                       QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) +
                       QLatin1Char(')'),
                   values);
        SyncLogHelper::logEntry(txn, batch, _companyId, QStringLiteral("INSERT"),
                                QStringLiteral("companies"), std::nullopt, _companyId);
        // A new company is ready for its first voucher: the default groups and ledgers.
        DefaultAccountsData::seedCompany(db, _companyId);
    } else {
        QStringList sets;
        for (int i = 1; i < columns.size(); ++i) sets << columns[i] + QStringLiteral(" = ?");
        QVariantList v = values.mid(1);
        v << _companyId;
        db.execute(QStringLiteral("UPDATE companies SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE id = ?"),
                   v);
        SyncLogHelper::logEntry(txn, batch, _companyId, QStringLiteral("UPDATE"),
                                QStringLiteral("companies"), std::nullopt, _companyId);
    }
    txn.commit();
    if (!rowExists) _companyIsNew = true;
}

void CompanySetupState::_writeProfilePrefs(const QString& terms,
                                           const std::optional<QString>& logoPath) {
    PreferenceStore& p = PreferenceStore::instance();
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
    put("gstin_verified",
        !_verifiedGstin.isEmpty() && _verifiedGstin == gstin ? _verifiedGstin : QString());
    put("pan", _panController.trimmed().toUpper());
    put("tan", _tanController.trimmed().toUpper());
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

QCoro::Task<> CompanySetupState::_saveData() {
    if (_saving) co_return;
    _saving = true;
    const Lifeline::Watch alive = alive_.watch();
    FlagGuard saving{alive, &_saving};
    if (!isMounted()) co_return;

    // The PIN's state must be the GSTIN's.
    const std::optional<QString> gstState = _gstStateName(_gstinController);
    if (gstState && !_stateController.trimmed().isEmpty() &&
        _normalizeStateName(*gstState) != _normalizeStateName(_stateController)) {
        _pinError = uiText("csetup_gstin_pin_state_mismatch");
        _fieldErrors = validateForm();
        _changed();
        co_return;
    }
    const bool gstBroken =
        _locks.gstLocked &&
        ((!_loadedGstin.isEmpty() && _gstinController.trimmed().toUpper() != _loadedGstin) ||
         (!_loadedPan.isEmpty() && _panController.trimmed().toUpper() != _loadedPan));
    const bool tdsBroken = _locks.tdsLocked && !_loadedTan.isEmpty() &&
                           _tanController.trimmed().toUpper() != _loadedTan;
    if (gstBroken || tdsBroken) {
        if (onNotice)
            onNotice(gstBroken ? uiText("csetup_gst_locked_fy") : uiText("csetup_tan_locked_fy"),
                     NoticeKind::orange);
        co_return;
    }
    _fieldErrors = validateForm();
    _changed();
    if (!_fieldErrors.isEmpty() || _companyId.isEmpty()) co_return;
    co_await _loadOtherCompanyNames();
    if (alive.expired()) co_return;
    if (_isDuplicateName()) {
        if (onFocusName) onFocusName();
        if (onNotice) onNotice(uiText("csetup_duplicate_company_name"), NoticeKind::red);
        co_return;
    }
    const QString terms = renumberTerms(_billTermsController);
    _billTermsController = terms;
    _showMsmeNumber = !_enteredMsmeNumber().isEmpty();

    // The rows first, in one transaction: a refusal of the database leaves nothing written.
    const std::optional<QString> logoTarget =
        _logoPath ? std::optional<QString>(CompanyDataStore::logoTarget(_companyId, *_logoPath))
                  : std::nullopt;
    try {
        auto write = [this, &terms, &logoTarget](SqliteDatabase& db) {
            _writeCompanyAndBank(db, terms, logoTarget);
            return 0;
        };
        co_await runOnCompanyDatabase(_companyId, write);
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
        const QString adopted = CompanyDataStore::adoptLogo(_companyId, *_logoPath);
        if (adopted != *_logoPath) {
            _logoPath = adopted;
            if (onLogoMoved) onLogoMoved();
        }
    }
    try {
        _writeProfilePrefs(terms, _logoPath);
        co_await _refreshLetterheadPrefsFromDefaultBank();
        if (alive.expired()) co_return;
        PreferenceStore& p = PreferenceStore::instance();
        p.setString(key(QStringLiteral("bill_terms")), terms);
        if (_logoPath) p.setString(key(QStringLiteral("logo_path")), *_logoPath);
        p.setString(key(QStringLiteral("financial_year")), _booksStartYear);
        ActiveCompany::setId(_companyId, p);
        p.setString(QStringLiteral("active_company_name"), _nameController.trimmed());
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Company preferences save error: ") + messageOf(e));
        if (onNotice)
            onNotice(AppStrings::template_(QStringLiteral("csetup_save_failed_template"),
                                           {{QStringLiteral("error"), messageOf(e)}}),
                     NoticeKind::red);
        co_return;
    }
    CompanyGstHelper::refreshNotifier();
    _loadedGstin = _gstinController.trimmed().toUpper();
    _loadedPan = _panController.trimmed().toUpper();
    _loadedTan = _tanController.trimmed().toUpper();
    _changed();
    if (!isMounted()) co_return;
    if (onNotice) onNotice(uiText("csetup_profile_saved"), NoticeKind::green);
    if (_companyIsNew) {
        _companyIsNew = false;
        if (dialogs_) co_await dialogs_->setUpSecurity(_companyId);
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
