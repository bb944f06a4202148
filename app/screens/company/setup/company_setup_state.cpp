#include "screens/company/setup/company_setup_state.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include "language/app_strings.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/cloud/desktop_google_auth.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/data_error.h"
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

const QString kBankAccountsGroup = QStringLiteral("GRP_BANK_ACCOUNTS");
const QString kPrimaryBank = QStringLiteral("ACC_PRIMARY_BANK");
const QString kDefaultTerms = QStringLiteral("1. Goods once sold will not be taken back.");

QString setupValue(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

void debugLine(const QString& line) {
    qDebug().noquote() << line;
}

// Clears a flag when the scope ends, unless the state is gone.
struct FlagGuard {
    std::weak_ptr<int> alive;
    bool* flag;
    ~FlagGuard() {
        if (!alive.expired()) *flag = false;
    }
};

const QRegularExpression& udyamFull() {
    static const QRegularExpression re(QStringLiteral("^UDYAM-[A-Z]{2}-\\d{2}-\\d{7}$"));
    return re;
}

// The bank ledger row of a form, in the column order of insertBankSql.
QVariantList bankValues(const QString& companyId, const QString& code, const BankEntryForm& f,
                        int isDefault) {
    const QString name = f.bankName.trimmed();
    return {companyId,
            code,
            name,
            name,
            kBankAccountsGroup,
            QStringLiteral("N"),
            0,
            CompanySetupState::signedOpening(f),
            f.accountNo.trimmed(),
            f.ifsc.trimmed().toUpper(),
            f.branch.trimmed(),
            isDefault};
}

const QString kInsertBank = QStringLiteral(
    "INSERT INTO ledgers (company_id, account_code, name_en, name_hi, group_code, is_system, "
    "is_gst_ledger, opening_balance, bank_account_no, bank_ifsc_code, bank_branch_address, "
    "is_default_bank) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

}  // namespace

// ---- construction ---------------------------------------------------------------------

CompanySetupState::CompanySetupState(const QVariant& routeArgument, CompanySetupDialogs* dialogs)
    : dialogs_(dialogs) {
    if (routeArgument.typeId() == QMetaType::QString) _companyId = routeArgument.toString();
    _booksStartYear = QString::number(Clock::today().year());
    _billTermsController = kDefaultTerms;
}

CompanySetupState::~CompanySetupState() = default;

void CompanySetupState::open() {
    if (_companyId.isEmpty()) return;
    DatabaseHelper::instance().selectCompany(_companyId);
    _loadSavedDataForCompany();
    _checkCanImportData();
}

void CompanySetupState::_changed() const {
    if (onChanged) onChanged();
}

QString CompanySetupState::key(const QString& suffix) const {
    return _companyId + QLatin1Char('_') + suffix;
}

QString CompanySetupState::pref(const QString& suffix) const {
    return PreferenceStore::instance().getString(key(suffix)).value_or(QString());
}

// ---- field listeners ------------------------------------------------------------------

void CompanySetupState::setName(const QString& value) {
    _nameController = value.toUpper();
    _changed();
}

void CompanySetupState::setStreet(const QString& value) {
    _streetController = _capitalizeWords(value);
    _changed();
}

void CompanySetupState::setGstin(const QString& value) {
    _gstinController = value.toUpper().left(15);
    _validateGstFormat();
    _changed();
}

void CompanySetupState::_validateGstFormat() {
    _gstinValid = isValidGstin(_gstinController);
    if (_gstinValid) _panController = _gstinController.trimmed().toUpper().mid(2, 10);
    _validatePanFormat();
}

void CompanySetupState::setPan(const QString& value) {
    if (_gstinValid) return;  // the PAN is the GSTIN's while that is valid
    _panController = value.toUpper().left(10);
    _validatePanFormat();
    _maybeShowProprietorPopup();
    _changed();
}

void CompanySetupState::_validatePanFormat() {
    _panValid = isValidPan(_panController);
}

QCoro::Task<> CompanySetupState::setTan(QString value) {
    _tanController = value.toUpper().left(10);
    _changed();
    const QString tan = _tanController.trimmed().toUpper();
    if (!isValidTan(tan) || tan == _lastAskedTan) co_return;
    if (tan == _loadedTan && _tdsMode) co_return;
    _lastAskedTan = tan;
    co_await _pickTdsMode(false);
}

void CompanySetupState::setPincode(const QString& value) {
    QString digits;
    for (const QChar c : value)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    _pincodeController = digits.left(6);
    _pinError.reset();
    _fieldErrors.remove(QStringLiteral("pincode"));
    _changed();
    if (_pincodeController.size() == 6) _fetchPincode(_pincodeController);
}

void CompanySetupState::setMobile(const QString& value) {
    QString digits;
    for (const QChar c : value)
        if (c.isDigit() && c.unicode() < 128) digits += c;
    _mobileController = digits.left(10);
    _changed();
}

void CompanySetupState::setMsme(const QString& value) {
    _msmeController = value.left(19);
    _changed();
}

void CompanySetupState::setPrimaryIfsc(const QString& value) {
    _primaryBank.ifsc = value.toUpper().left(11);
    _changed();
    if (_primaryBank.ifsc.size() == 11) _fetchIFSC(_primaryBank.ifsc);
}

bool CompanySetupState::pincodeLoading() const {
    return pinAsking_.count(_pincodeController) > 0;
}

bool CompanySetupState::ifscLoading() const {
    return ifscAsking_.count(_primaryBank.ifsc) > 0;
}

// ---- rules ----------------------------------------------------------------------------

QString CompanySetupState::_normCompanyName(const QString& value) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return value.trimmed().toLower().replace(blanks, QStringLiteral(" "));
}

bool CompanySetupState::_isDuplicateName() const {
    const QString n = _normCompanyName(_nameController);
    return !n.isEmpty() && _otherCompanyNames.count(n) > 0;
}

QString CompanySetupState::_enteredMsmeNumber() const {
    const QString v = _msmeController.trimmed();
    return v.size() == 19 && udyamFull().match(v).hasMatch() ? v : QString();
}

std::optional<QString> CompanySetupState::_gstStateName(const QString& gstin) {
    static const QMap<QString, QString> states = {
        {QStringLiteral("01"), QStringLiteral("Jammu and Kashmir")},
        {QStringLiteral("02"), QStringLiteral("Himachal Pradesh")},
        {QStringLiteral("03"), QStringLiteral("Punjab")},
        {QStringLiteral("04"), QStringLiteral("Chandigarh")},
        {QStringLiteral("05"), QStringLiteral("Uttarakhand")},
        {QStringLiteral("06"), QStringLiteral("Haryana")},
        {QStringLiteral("07"), QStringLiteral("Delhi")},
        {QStringLiteral("08"), QStringLiteral("Rajasthan")},
        {QStringLiteral("09"), QStringLiteral("Uttar Pradesh")},
        {QStringLiteral("10"), QStringLiteral("Bihar")},
        {QStringLiteral("11"), QStringLiteral("Sikkim")},
        {QStringLiteral("12"), QStringLiteral("Arunachal Pradesh")},
        {QStringLiteral("13"), QStringLiteral("Nagaland")},
        {QStringLiteral("14"), QStringLiteral("Manipur")},
        {QStringLiteral("15"), QStringLiteral("Mizoram")},
        {QStringLiteral("16"), QStringLiteral("Tripura")},
        {QStringLiteral("17"), QStringLiteral("Meghalaya")},
        {QStringLiteral("18"), QStringLiteral("Assam")},
        {QStringLiteral("19"), QStringLiteral("West Bengal")},
        {QStringLiteral("20"), QStringLiteral("Jharkhand")},
        {QStringLiteral("21"), QStringLiteral("Odisha")},
        {QStringLiteral("22"), QStringLiteral("Chhattisgarh")},
        {QStringLiteral("23"), QStringLiteral("Madhya Pradesh")},
        {QStringLiteral("24"), QStringLiteral("Gujarat")},
        {QStringLiteral("26"), QStringLiteral("Dadra and Nagar Haveli and Daman and Diu")},
        {QStringLiteral("27"), QStringLiteral("Maharashtra")},
        {QStringLiteral("29"), QStringLiteral("Karnataka")},
        {QStringLiteral("30"), QStringLiteral("Goa")},
        {QStringLiteral("31"), QStringLiteral("Lakshadweep")},
        {QStringLiteral("32"), QStringLiteral("Kerala")},
        {QStringLiteral("33"), QStringLiteral("Tamil Nadu")},
        {QStringLiteral("34"), QStringLiteral("Puducherry")},
        {QStringLiteral("35"), QStringLiteral("Andaman and Nicobar Islands")},
        {QStringLiteral("36"), QStringLiteral("Telangana")},
        {QStringLiteral("37"), QStringLiteral("Andhra Pradesh")},
        {QStringLiteral("38"), QStringLiteral("Ladakh")},
    };
    const QString g = gstin.trimmed().toUpper();
    if (g.size() < 2) return std::nullopt;
    const auto it = states.find(g.left(2));
    if (it == states.end()) return std::nullopt;
    return *it;
}

QString CompanySetupState::_normalizeStateName(const QString& name) {
    QString lower = name.toLower();
    lower.replace(QLatin1Char('&'), QStringLiteral("and"));
    QString out;
    for (const QChar c : lower)
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) out += c;
    return out;
}

bool CompanySetupState::_isUnionTerritory(const QString& state) {
    static const QStringList names = {
        QStringLiteral("delhi"),
        QStringLiteral("chandigarh"),
        QStringLiteral("puducherry"),
        QStringLiteral("ladakh"),
        QStringLiteral("jammu & kashmir"),
        QStringLiteral("jammu and kashmir"),
        QStringLiteral("andaman & nicobar islands"),
        QStringLiteral("andaman and nicobar islands"),
        QStringLiteral("lakshadweep"),
        QStringLiteral("dadra and nagar haveli and daman and diu"),
        QStringLiteral("dadra & nagar haveli and daman & diu"),
    };
    return names.contains(state.trimmed().toLower());
}

bool CompanySetupState::isValidGstin(const QString& value) {
    static const QRegularExpression re(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$"));
    const QString g = value.trimmed().toUpper();
    return g.size() == 15 && re.match(g).hasMatch();
}

bool CompanySetupState::isValidPan(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]{1}$"));
    return re.match(value.trimmed().toUpper()).hasMatch();
}

bool CompanySetupState::isValidTan(const QString& value) {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{4}[0-9]{5}[A-Z]{1}$"));
    return re.match(value.trimmed().toUpper()).hasMatch();
}

namespace {
// The kept lines of a terms text, without their numbers.
QStringList termLines(const QString& terms, bool dropJurisdiction) {
    static const QRegularExpression number(QStringLiteral("^\\d+\\.\\s*"));
    QStringList kept;
    for (const QString& line : terms.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) continue;
        if (dropJurisdiction && line.contains(QStringLiteral("jurisdiction"), Qt::CaseInsensitive))
            continue;
        QString body = line.trimmed();
        body.remove(number);
        body = body.trimmed();
        if (!body.isEmpty()) kept << body;
    }
    return kept;
}

QString numbered(const QStringList& lines) {
    QStringList out;
    for (int i = 0; i < lines.size(); ++i)
        out << QString::number(i + 1) + QStringLiteral(". ") + lines[i];
    return out.join(QLatin1Char('\n'));
}
}  // namespace

QString CompanySetupState::renumberTerms(const QString& terms) {
    return numbered(termLines(terms, false));
}

QString CompanySetupState::_capitalizeWords(const QString& value) {
    QString out = value;
    bool start = true;
    for (QChar& c : out) {
        if (start) c = c.toUpper();
        start = c == u' ' || c == u',' || c == u'\n' || c == u'-' || c == u'/';
    }
    return out;
}

QString CompanySetupState::_formatBankOpening(double magnitude) {
    const qint64 paise = money::toPaise(magnitude);
    if (paise % 100 == 0) return QString::number(paise / 100);
    return QString::number(money::fromPaise(paise), 'f', 2);
}

QStringList CompanySetupState::_getYearList() {
    const int year = Clock::today().year();
    QStringList years;
    for (int y = year - 1; y <= year + 3; ++y) years << QString::number(y);
    return years;
}

QString CompanySetupState::pickerYear() const {
    return _getYearList().contains(_booksStartYear) ? _booksStartYear
                                                    : QString::number(Clock::today().year());
}

QString CompanySetupState::holderType() const {
    const QString pan = _panController.trimmed().toUpper();
    return pan.size() == 10 ? pan.mid(3, 1) : QString();
}

QMap<QString, QString> CompanySetupState::validateForm() const {
    QMap<QString, QString> e;
    if (_nameController.trimmed().isEmpty()) e[QStringLiteral("name")] = uiText("csetup_required");
    if (!_gstinValid) {
        if (_panController.trimmed().isEmpty())
            e[QStringLiteral("pan")] = uiText("csetup_required");
        else if (!isValidPan(_panController))
            e[QStringLiteral("pan")] = uiText("csetup_invalid_pan_format");
    }
    if (!_tanController.trimmed().isEmpty() && !isValidTan(_tanController))
        e[QStringLiteral("tan")] = uiText("csetup_invalid_tan_format");
    if (_streetController.trimmed().isEmpty()) e[QStringLiteral("street")] = uiText("csetup_required");
    if (_pincodeController.trimmed().isEmpty())
        e[QStringLiteral("pincode")] = uiText("csetup_required");
    else if (_pinError)
        e[QStringLiteral("pincode")] = *_pinError;
    const QString msme = _msmeController.trimmed();
    static const QRegularExpression prefixOnly(QStringLiteral("^UDYAM-[A-Z]{2}-?$"));
    const bool passes =
        _enteredMsmeNumber().isEmpty() && (msme.isEmpty() || prefixOnly.match(msme).hasMatch());
    if (!passes) {
        if (!_msmeStateCode)
            e[QStringLiteral("msme")] = uiText("csetup_enter_valid_pin_first");
        else if (!(msme.size() == 19 && udyamFull().match(msme).hasMatch()))
            e[QStringLiteral("msme")] = uiText("csetup_invalid_udyam_number");
    }
    const QString mobile = _mobileController.trimmed();
    if (mobile.isEmpty())
        e[QStringLiteral("mobile")] = uiText("csetup_required");
    else if (mobile.size() != 10)
        e[QStringLiteral("mobile")] = uiText("csetup_enter_valid_10_digit");
    return e;
}

// ---- load -----------------------------------------------------------------------------

QCoro::Task<> CompanySetupState::_loadSavedDataForCompany() {
    if (_companyId.isEmpty()) co_return;
    const std::weak_ptr<int> alive = alive_;
    const QString email = pref(QStringLiteral("email"));
    const QString mobile = pref(QStringLiteral("mobile"));
    std::optional<QString> linked;
    try {
        auto readLinked = [id = _companyId](SqliteDatabase& db) {
            return db.scalar(QStringLiteral("SELECT google_account_email FROM companies WHERE "
                                            "id = ? LIMIT 1"),
                             {id});
        };
        const auto v = co_await runOnCompanyDatabase(_companyId, readLinked);
        if (v && !v->isNull()) linked = v->toString();
    } catch (const std::exception&) {
    }
    if (alive.expired()) co_return;
    TaxIdLocks locks;
    try {
        auto readLocks = [id = _companyId](SqliteDatabase& db) {
            return TaxIdLockHelper::getLocks(db, id);
        };
        locks = co_await runOnCompanyDatabase(_companyId, readLocks);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Tax-ID lock check error: ") + messageOf(e));
    }
    if (alive.expired()) co_return;

    const PreferenceStore& prefs = PreferenceStore::instance();
    _locks = locks;
    setName(pref(QStringLiteral("name")));
    setStreet(pref(QStringLiteral("street")));
    _pincodeController = pref(QStringLiteral("pincode"));
    _areaController = pref(QStringLiteral("area"));
    _districtController = pref(QStringLiteral("district"));
    _stateController = pref(QStringLiteral("state"));
    _panController = pref(QStringLiteral("pan")).toUpper();
    _gstinController = pref(QStringLiteral("gstin")).toUpper();
    _verifiedGstin = pref(QStringLiteral("gstin_verified"));
    _tanController = pref(QStringLiteral("tan")).toUpper();
    const QString mode = pref(QStringLiteral("tds_mode"));
    _tdsMode = mode.isEmpty() ? std::nullopt : std::optional<QString>(mode);
    _cinController = pref(QStringLiteral("cin"));
    _msmeController = pref(QStringLiteral("msme"));
    _showMsmeNumber = prefs.getBool(key(QStringLiteral("show_msme_number"))).value_or(false);
    _showBankDetails = prefs.getBool(key(QStringLiteral("show_bank_details"))).value_or(true);
    _primaryBank.bankName = pref(QStringLiteral("bank_name"));
    _primaryBank.accountNo = pref(QStringLiteral("account_no"));
    _primaryBank.ifsc = pref(QStringLiteral("ifsc_code"));
    _primaryBank.branch = pref(QStringLiteral("branch_address"));
    _billTermsController = prefs.contains(key(QStringLiteral("bill_terms")))
                               ? pref(QStringLiteral("bill_terms"))
                               : kDefaultTerms;
    const QString logo = pref(QStringLiteral("logo_path"));
    _logoPath = logo.isEmpty() ? std::nullopt : std::optional<QString>(logo);
    _proprietorName = pref(QStringLiteral("proprietor_name"));
    _fatherName = pref(QStringLiteral("father_name"));
    _proprietorAddress = pref(QStringLiteral("proprietor_address"));
    _dpin = pref(QStringLiteral("dpin"));
    _din = pref(QStringLiteral("din"));
    _signatoryDetailsPresent = !_fatherName.isEmpty();
    const QString dob = pref(QStringLiteral("dob"));
    if (!dob.isEmpty()) {
        const QDate d = QDate::fromString(dob.left(10), Qt::ISODate);
        _dob = d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    if (prefs.contains(key(QStringLiteral("designation"))))
        _designation = pref(QStringLiteral("designation"));
    _validateGstFormat();  // a valid GSTIN gives the PAN
    _loadedGstin = _gstinController.trimmed().toUpper();
    _loadedPan = _panController.trimmed().toUpper();
    _loadedTan = _tanController.trimmed().toUpper();
    _maybeShowProprietorPopup();
    static const QRegularExpression letters(QStringLiteral("^UDYAM-([A-Z]{2})-"));
    const auto m = letters.match(_msmeController);
    if (m.hasMatch()) _msmeStateCode = m.captured(1);
    _emailController = email;
    _mobileController = mobile;
    _linkedEmail = linked;
    if (_emailController.isEmpty() && linked) _emailController = *linked;
    const QString year = pref(QStringLiteral("financial_year"));
    _booksStartYear = year.isEmpty() ? QString::number(Clock::today().year()) : year;
    _changed();

    co_await _loadBankAccountsList();
    if (alive.expired()) co_return;
    co_await _loadPrimaryBankOpening();
    if (alive.expired()) co_return;
    co_await _loadOtherCompanyNames();
}

QCoro::Task<> CompanySetupState::_loadOtherCompanyNames() {
    std::set<QString> names;
    try {
        for (const QString& id : CompanyDataStore::folderIds()) {
            if (id == _companyId) continue;
            const QString n = _normCompanyName(PreferenceStore::instance()
                                                   .getString(id + QStringLiteral("_name"))
                                                   .value_or(QString()));
            if (!n.isEmpty()) names.insert(n);
        }
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Company names load error: ") + messageOf(e));
    }
    _otherCompanyNames = std::move(names);
    _changed();
    co_return;
}

void CompanySetupState::_loadSeriesCount() {
    _seriesCount = static_cast<int>(BillSeriesStore::loadAll(_companyId).size());
    _changed();
}

QCoro::Task<> CompanySetupState::_checkCanImportData() {
    if (_companyId.isEmpty()) co_return;
    const std::weak_ptr<int> alive = alive_;
    _loadSeriesCount();
    try {
        auto empty = [id = _companyId](SqliteDatabase& db) {
            return BusyImporter::isCompanyEmpty(db, id);
        };
        const bool noVouchers = co_await runOnCompanyDatabase(_companyId, empty);
        if (alive.expired()) co_return;
        _companyHasNoVouchers = noVouchers;
        _changed();
    } catch (const std::exception&) {
    }
}

QCoro::Task<> CompanySetupState::_loadBankAccountsList() {
    if (_companyId.isEmpty()) co_return;
    const std::weak_ptr<int> alive = alive_;
    try {
        auto read = [id = _companyId](SqliteDatabase&) {
            return DatabaseHelper::instance().getBankAccounts(id);
        };
        const auto rows = co_await runOnCompanyDatabase(_companyId, read);
        if (alive.expired()) co_return;
        _extraBankAccounts.clear();
        _primaryIsDefault = false;
        for (const QVariantMap& row : rows) {
            if (setupValue(row.value(QStringLiteral("account_code"))) == kPrimaryBank)
                _primaryIsDefault = row.value(QStringLiteral("is_default_bank")).toInt() == 1;
            else
                _extraBankAccounts.push_back(row);
        }
        _changed();
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Bank accounts load error: ") + messageOf(e));
    }
}

QCoro::Task<> CompanySetupState::_loadPrimaryBankOpening() {
    if (_companyId.isEmpty()) co_return;
    const std::weak_ptr<int> alive = alive_;
    try {
        auto read = [id = _companyId](SqliteDatabase& db) {
            return db.scalar(QStringLiteral("SELECT opening_balance FROM ledgers WHERE "
                                            "company_id = ? AND account_code = ? LIMIT 1"),
                             {id, kPrimaryBank});
        };
        const auto v = co_await runOnCompanyDatabase(_companyId, read);
        if (alive.expired()) co_return;
        const double opening = v && !v->isNull() ? v->toDouble() : 0.0;
        const qint64 paise = money::toPaise(opening);
        _primaryBank.side = paise >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
        _primaryBank.openingAmount =
            paise == 0 ? QString()
                       : _formatBankOpening(money::fromPaise(paise < 0 ? -paise : paise));
        _changed();
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Primary bank opening load error: ") + messageOf(e));
    }
}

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
    const std::weak_ptr<int> alive = alive_;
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
    if (_addBillSeries) {
        co_await _openBillSeries(true);
        if (alive.expired() || !isMounted()) co_return;
    }
    if (onClose) onClose();
}

// ---- dialogs and actions --------------------------------------------------------------

QCoro::Task<> CompanySetupState::_pickTdsMode(bool dismissible) {
    if (!dialogs_) co_return;
    const std::weak_ptr<int> alive = alive_;
    const std::optional<QString> choice = co_await dialogs_->pickTdsMode(dismissible, _tdsMode);
    if (alive.expired() || !choice || !isMounted()) co_return;
    try {
        auto write = [id = _companyId, mode = *choice](SqliteDatabase& db) {
            CompanyTdsHelper::setMode(db, id, mode);
            return 0;
        };
        co_await runOnCompanyDatabase(_companyId, write);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("TDS mode save error: ") + messageOf(e));
    }
    if (alive.expired()) co_return;
    _tdsMode = *choice;
    _changed();
    if (*choice == QStringLiteral("DYNAMIC") && onNotice)
        onNotice(uiText("csetup_tds_mode_dynamic_msg"), NoticeKind::green);
}

void CompanySetupState::_maybeShowProprietorPopup() {
    if (_proprietorPromptDone || _companyId.isEmpty()) return;
    const QString pan = _panController.trimmed().toUpper();
    if (pan.size() != 10 || !isValidPan(pan) || _nameController.trimmed().isEmpty()) return;
    _proprietorPromptDone = true;
    if (pref(QStringLiteral("father_name")).isEmpty() && isMounted() && dialogs_)
        dialogs_->openSignatoryDialog();
}

QCoro::Task<> CompanySetupState::_openBillSeries(bool openNew) {
    if (!dialogs_) co_return;
    const std::weak_ptr<int> alive = alive_;
    co_await dialogs_->openBillSeries(_companyId, openNew);
    if (alive.expired()) co_return;
    _loadSeriesCount();
}

QCoro::Task<> CompanySetupState::_uploadLogo() {
    if (!dialogs_) co_return;
    const std::weak_ptr<int> alive = alive_;
    const std::optional<QString> path = co_await dialogs_->pickLogo();
    if (alive.expired() || !path || path->isEmpty()) co_return;
    _logoPath = *path;
    _changed();
}

QCoro::Task<> CompanySetupState::_linkGoogleAccount() {
    if (_linking) co_return;
    const std::weak_ptr<int> alive = alive_;
    _linking = true;
    _changed();
    DriveSyncService& drive = DriveSyncService::instance();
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
    if (!isMounted()) co_return;
    if (result == RestoreResult::success) {
        co_await _loadSavedDataForCompany();
        if (alive.expired()) co_return;
        if (onNotice) onNotice(uiText("csetup_google_linked_restored"), NoticeKind::green);
    } else if (result == RestoreResult::failed) {
        if (dialogs_) co_await dialogs_->showRestoreIncomplete();
    } else if (onNotice) {
        onNotice(uiText("csetup_google_linked"), NoticeKind::green);
    }
}

QCoro::Task<> CompanySetupState::_verifyGstin() {
    if (!_gstinValid) {
        if (onNotice) onNotice(uiText("gstv_enter_valid"), NoticeKind::red);
        co_return;
    }
    if (!dialogs_) co_return;
    const std::weak_ptr<int> alive = alive_;
    const std::optional<GstTaxpayer> tp =
        co_await dialogs_->verifyGstin(_gstinController.trimmed().toUpper());
    if (alive.expired() || !tp || !isMounted()) co_return;
    const bool fillPin = _pincodeController.trimmed().isEmpty() && !tp->pincode.isEmpty();
    _verifiedGstin = tp->isActive() ? tp->gstin : QString();
    if (_nameController.trimmed().isEmpty()) setName(tp->displayName().toUpper());
    if (_streetController.trimmed().isEmpty()) setStreet(tp->addressLine);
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
    if (fillPin) _fetchPincode(tp->pincode, true);
    co_await dialogs_->showVerifyResult(*tp);
    if (alive.expired()) co_return;
    _maybeShowProprietorPopup();
}

QCoro::Task<> CompanySetupState::_fetchPincode(QString pin, bool keepAddress) {
    if (pin.size() != 6 || !PincodeLookup::isAskable(pin)) co_return;
    const std::weak_ptr<int> alive = alive_;
    pinAsking_.insert(pin);
    _changed();
    const PincodeLookup::Answer a = co_await PincodeLookup::instance().lookUp(pin);
    if (alive.expired()) co_return;
    pinAsking_.erase(pinAsking_.find(pin));
    // Only the answer for what the field holds now is applied: an older PIN's answer would
    // overwrite the newer one's area and state.
    if (a.outcome != PincodeLookup::Outcome::found || _pincodeController != pin || !isMounted()) {
        _changed();
        co_return;
    }
    const QString district = a.district;
    const QString state = a.state;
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
    const bool keepDistrict = keepAddress && !_districtController.trimmed().isEmpty();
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
    const std::optional<QString> code = StateAlphaCodeMapper::instance().getAlphaCode(state);
    if (!code || !isMounted()) return;
    _msmeStateCode = *code;
    _applyMsmePrefixToController(code);
}

void CompanySetupState::_applyMsmePrefixToController(const std::optional<QString>& code) {
    static const QRegularExpression digitsRe(QStringLiteral("^UDYAM-[A-Z]{2}-(\\d{2}-?\\d{0,7})$"));
    const QString prefix = buildUdyamPrefix(code);
    const auto m = digitsRe.match(_msmeController);
    QString digits = m.hasMatch() ? m.captured(1).remove(QLatin1Char('-')) : QString();
    if (digits.size() > 2) digits.insert(2, QLatin1Char('-'));
    _msmeController = prefix + digits;
    _changed();
}

QCoro::Task<> CompanySetupState::_fetchIFSC(QString ifsc) {
    if (ifsc.size() != 11 || !IfscLookup::isAskable(ifsc)) co_return;
    const std::weak_ptr<int> alive = alive_;
    ifscAsking_.insert(ifsc);
    _changed();
    const IfscLookup::Answer a = co_await IfscLookup::instance().lookUp(ifsc);
    if (alive.expired()) co_return;
    ifscAsking_.erase(ifscAsking_.find(ifsc));
    if (a.found && _primaryBank.ifsc == ifsc && isMounted()) {
        _primaryBank.bankName = a.bank;
        _primaryBank.branch = a.branch + QStringLiteral(", ") + a.city;
    }
    _changed();
}

// ---- the signatory --------------------------------------------------------------------

CompanySetupState::Signatory CompanySetupState::signatorySeed() const {
    Signatory s;
    s.name = _proprietorName;
    s.fatherName = _fatherName;
    if (!_proprietorAddress.isEmpty()) {
        s.address = _proprietorAddress;
    } else {
        QStringList parts;
        for (const QString& p :
             {_streetController, _areaController, _stateController, _pincodeController})
            if (!p.trimmed().isEmpty()) parts << p.trimmed();
        s.address = parts.join(QStringLiteral(", "));
    }
    s.dpin = _dpin;
    s.din = _din;
    s.dob = _dob;
    s.holderType = holderType();
    if (_designation)
        s.designation = _designation;
    else if (s.holderType == QStringLiteral("P"))
        s.designation = QStringLiteral("Proprietor");
    else if (s.holderType == QStringLiteral("H"))
        s.designation = QStringLiteral("Karta");
    return s;
}

QString CompanySetupState::signatoryAddressWith(const QString& address, const QString& name,
                                                const QString& district, const QString& state,
                                                const QString& pin) {
    QStringList parts;
    for (const QString& p : {name, district, state})
        if (!p.isEmpty()) parts << p;
    const QString line = parts.join(QStringLiteral(", ")) + QStringLiteral(" - ") + pin;
    return address.trimmed().isEmpty() ? line : address.trimmed() + QStringLiteral(", ") + line;
}

QString CompanySetupState::saveSignatory(const Signatory& s) {
    const bool firm = s.holderType == QStringLiteral("F");
    const bool company = s.holderType == QStringLiteral("C");
    const bool idPresent = firm      ? !s.dpin.trimmed().isEmpty()
                           : company ? !s.din.trimmed().isEmpty()
                                     : s.dob.has_value();
    if (s.name.trimmed().isEmpty() || s.fatherName.trimmed().isEmpty() ||
        s.address.trimmed().isEmpty() || !idPresent)
        return QStringLiteral("csetup_fill_all_fields");
    try {
        PreferenceStore& p = PreferenceStore::instance();
        p.setString(key(QStringLiteral("proprietor_name")), s.name.trimmed());
        p.setString(key(QStringLiteral("father_name")), s.fatherName.trimmed());
        p.setString(key(QStringLiteral("proprietor_address")), s.address.trimmed());
        p.setString(key(QStringLiteral("designation")), s.designation.value_or(QString()));
        if (firm)
            p.setString(key(QStringLiteral("dpin")), s.dpin.trimmed().toUpper());
        else if (company)
            p.setString(key(QStringLiteral("din")), s.din.trimmed().toUpper());
        else
            p.setString(key(QStringLiteral("dob")),
                        s.dob->startOfDay().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Authorised signatory save error: ") + messageOf(e));
        return QStringLiteral("csetup_save_error");
    }
    _proprietorName = s.name.trimmed();
    _fatherName = s.fatherName.trimmed();
    _proprietorAddress = s.address.trimmed();
    _designation = s.designation;
    if (firm)
        _dpin = s.dpin.trimmed().toUpper();
    else if (company)
        _din = s.din.trimmed().toUpper();
    else
        _dob = s.dob;
    _signatoryDetailsPresent = true;
    _changed();
    return {};
}

// ---- bank accounts --------------------------------------------------------------------

double CompanySetupState::signedOpening(const BankEntryForm& form) {
    bool ok = false;
    const double value = form.openingAmount.trimmed().toDouble(&ok);
    if (!ok) return 0.0;
    const qint64 paise = money::toPaise(value);
    return money::fromPaise(form.side == QStringLiteral("Cr") ? -paise : paise);
}

QCoro::Task<> CompanySetupState::_refreshLetterheadPrefsFromDefaultBank() {
    if (_companyId.isEmpty()) co_return;
    auto read = [id = _companyId](SqliteDatabase&) {
        return DatabaseHelper::instance().getBankAccounts(id);
    };
    const auto rows = co_await runOnCompanyDatabase(_companyId, read);
    if (rows.empty()) co_return;
    const QVariantMap* chosen = &rows.front();
    for (const QVariantMap& r : rows)
        if (r.value(QStringLiteral("is_default_bank")).toInt() == 1) {
            chosen = &r;
            break;
        }
    PreferenceStore& p = PreferenceStore::instance();
    p.setString(key(QStringLiteral("bank_name")), setupValue(chosen->value(QStringLiteral("name_en"))));
    p.setString(key(QStringLiteral("account_no")),
                setupValue(chosen->value(QStringLiteral("bank_account_no"))));
    p.setString(key(QStringLiteral("ifsc_code")),
                setupValue(chosen->value(QStringLiteral("bank_ifsc_code"))));
    p.setString(key(QStringLiteral("branch_address")),
                setupValue(chosen->value(QStringLiteral("bank_branch_address"))));
}

QCoro::Task<> CompanySetupState::_confirmMakeDefault(QString accountCode, QString accountName) {
    if (!dialogs_) co_return;
    const std::weak_ptr<int> alive = alive_;
    const bool yes = co_await dialogs_->confirmMakeDefault(accountName);
    if (alive.expired() || !yes) co_return;
    co_await _makeDefaultBankAccount(accountCode);
}

QCoro::Task<> CompanySetupState::_makeDefaultBankAccount(QString accountCode) {
    const std::weak_ptr<int> alive = alive_;
    try {
        auto write = [id = _companyId, accountCode](SqliteDatabase&) {
            DatabaseHelper::instance().setDefaultBankAccount(id, accountCode);
            return 0;
        };
        co_await runOnCompanyDatabase(_companyId, write);
        if (alive.expired()) co_return;
        co_await _refreshLetterheadPrefsFromDefaultBank();
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Default bank change error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
    }
    if (alive.expired()) co_return;
    co_await _loadBankAccountsList();
}

bool CompanySetupState::isBankAccountInUse(SqliteDatabase& db, const QString& companyId,
                                           const QString& accountCode) {
    const auto found = db.scalar(
        QStringLiteral(
            "SELECT EXISTS(SELECT 1 FROM payment_voucher_master WHERE company_id = ?1 AND "
            "(account_code = ?2 OR bank_cash_account_code = ?2)) "
            "OR EXISTS(SELECT 1 FROM payment_voucher_extra_lines l JOIN payment_voucher_master "
            "m ON m.id = l.payment_voucher_id WHERE m.company_id = ?1 AND l.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM contra_voucher_master WHERE company_id = ?1 AND "
            "(dr_account_code = ?2 OR cr_account_code = ?2)) "
            "OR EXISTS(SELECT 1 FROM journal_entries e JOIN journal_master j ON j.id = "
            "e.journal_id WHERE j.company_id = ?1 AND e.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM invoice_master WHERE company_id = ?1 AND "
            "account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM invoice_extra_charges c JOIN invoice_master i ON i.id = "
            "c.invoice_id WHERE i.company_id = ?1 AND c.account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM bank_reconciliation_status WHERE company_id = ?1 AND "
            "bank_account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM opening_balance_bank_items WHERE company_id = ?1 AND "
            "account_code = ?2) "
            "OR EXISTS(SELECT 1 FROM opening_balance_bills WHERE company_id = ?1 AND "
            "account_code = ?2)"),
        {companyId, accountCode});
    return found.value_or(0).toBool();
}

QCoro::Task<> CompanySetupState::_confirmDeleteExtraBankAccount(QVariantMap row) {
    const std::weak_ptr<int> alive = alive_;
    const QString code = setupValue(row.value(QStringLiteral("account_code")));
    if (row.value(QStringLiteral("is_default_bank")).toInt() == 1) {
        if (onNotice) onNotice(uiText("csetup_extra_bank_is_default"), NoticeKind::orange);
        co_return;
    }
    try {
        auto used = [id = _companyId, code](SqliteDatabase& db) {
            return isBankAccountInUse(db, id, code);
        };
        const bool inUse = co_await runOnCompanyDatabase(_companyId, used);
        if (alive.expired()) co_return;
        if (inUse) {
            if (onNotice) onNotice(uiText("csetup_bank_in_use"), NoticeKind::orange);
            co_return;
        }
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return;
    }
    if (!dialogs_) co_return;
    const bool yes = co_await dialogs_->confirmDeleteBank();
    if (alive.expired() || !yes) co_return;
    try {
        auto remove = [id = _companyId, code](SqliteDatabase& db) {
            const QString batch = SyncLogHelper::newBatchId();
            SqlTransaction txn(db, TransactionMode::Immediate);
            // Checked again inside the transaction: a voucher saved meanwhile keeps its account.
            if (isBankAccountInUse(db, id, code)) return false;
            db.execute(QStringLiteral("DELETE FROM ledgers WHERE company_id = ? AND "
                                      "account_code = ?"),
                       {id, code});
            SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("DELETE"),
                                    QStringLiteral("ledgers"), std::nullopt, code);
            txn.commit();
            return true;
        };
        const bool deleted = co_await runOnCompanyDatabase(_companyId, remove);
        if (alive.expired()) co_return;
        if (!deleted && onNotice) onNotice(uiText("csetup_bank_in_use"), NoticeKind::orange);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        debugLine(QStringLiteral("Bank account delete error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return;
    }
    co_await _loadBankAccountsList();
}

QCoro::Task<bool> CompanySetupState::addExtraBankAccount(BankEntryForm form) {
    if (form.bankName.trimmed().isEmpty() || _companyId.isEmpty()) co_return false;
    const std::weak_ptr<int> alive = alive_;
    const QString code = QStringLiteral("USR_ACC_") + QString::number(Clock::epochMillis());
    try {
        auto insert = [id = _companyId, code, form](SqliteDatabase& db) {
            const QString batch = SyncLogHelper::newBatchId();
            SqlTransaction txn(db, TransactionMode::Immediate);
            db.execute(kInsertBank, bankValues(id, code, form, 0));
            SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("INSERT"),
                                    QStringLiteral("ledgers"), std::nullopt, code);
            txn.commit();
            return 0;
        };
        co_await runOnCompanyDatabase(_companyId, insert);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return false;
        debugLine(QStringLiteral("Bank account add error: ") + messageOf(e));
        if (onNotice) onNotice(messageOf(e), NoticeKind::red);
        co_return false;
    }
    if (alive.expired()) co_return true;
    co_await _loadBankAccountsList();
    co_return true;
}

}  // namespace orvanta
