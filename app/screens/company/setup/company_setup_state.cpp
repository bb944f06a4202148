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
#include "utils/left_running.h"
#include "utils/money.h"
#include "utils/text/udyam_number_input_formatter.h"

namespace orvanta {

namespace {

const QString kDefaultTerms = QStringLiteral("1. Goods once sold will not be taken back.");

const QRegularExpression& udyamFull() {
    static const QRegularExpression re(QStringLiteral("^UDYAM-[A-Z]{2}-\\d{2}-\\d{7}$"));
    return re;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

CompanySetupState::CompanySetupState(CompanySetupSources sources, const QVariant& routeArgument,
                                     CompanySetupDialogs* dialogs)
    : sources_(std::move(sources)), dialogs_(dialogs) {
    if (routeArgument.typeId() == QMetaType::QString) _companyId = routeArgument.toString();
    _booksStartYear = QString::number(Clock::today().year());
    _billTermsController = kDefaultTerms;
}

CompanySetupState::~CompanySetupState() = default;

void CompanySetupState::open() {
    if (_companyId.isEmpty()) return;
    sources_.selectCompany(_companyId);
    _startLeftRunning(_loadSavedDataForCompany());
    _startLeftRunning(_checkCanImportData());
}

void CompanySetupState::_startLeftRunning(QCoro::Task<> task) {
    const Lifeline::Watch alive = alive_.watch();
    LeftRunningError shown = [this, alive](const QString& message) {
        debugLine(QStringLiteral("Company set-up task error: ") + message);
        if (!alive.expired() && onNotice) onNotice(message, NoticeKind::red);
    };
    startLeftRunning(std::move(task), std::move(shown));
}

void CompanySetupState::_changed() const {
    if (onChanged) onChanged();
}

QString CompanySetupState::key(const QString& suffix) const {
    return _companyId + QLatin1Char('_') + suffix;
}

QString CompanySetupState::pref(const QString& suffix) const {
    return prefs().getString(key(suffix)).value_or(QString());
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
    if (_pincodeController.size() == 6) _startLeftRunning(_fetchPincode(_pincodeController));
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
    if (_primaryBank.ifsc.size() == 11) _startLeftRunning(_fetchIFSC(_primaryBank.ifsc));
}

void CompanySetupState::setPrimaryBankName(const QString& text) {
    _primaryBank.bankName = text;
    _changed();
}

void CompanySetupState::setPrimaryAccountNo(const QString& text) {
    _primaryBank.accountNo = text;
    _changed();
}

void CompanySetupState::setPrimaryOpening(const QString& amount) {
    _primaryBank.openingAmount = amount;
    _changed();
}

void CompanySetupState::setPrimaryOpeningSide(const QString& side) {
    _primaryBank.side = side;
    _changed();
}

void CompanySetupState::pickBooksStartYear(const QString& year) {
    _booksStartYear = year;
    _changed();
}

void CompanySetupState::tickImportData(bool on) {
    _importData = on;
    _changed();
}

void CompanySetupState::tickAddBillSeries(bool on) {
    _addBillSeries = on;
    _changed();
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
    if (const QString note = openingNote(_primaryBank.openingAmount); !note.isEmpty())
        e[QStringLiteral("bankOpening")] = note;
    return e;
}

// ---- load -----------------------------------------------------------------------------

QCoro::Task<> CompanySetupState::_loadSavedDataForCompany() {
    if (_companyId.isEmpty()) co_return;
    const Lifeline::Watch alive = alive_.watch();
    const QString email = pref(QStringLiteral("email"));
    const QString mobile = pref(QStringLiteral("mobile"));
    std::optional<QString> linked;
    try {
        auto readLinked = [id = _companyId](SqliteDatabase& db) {
            return CompanySetupStore::linkedAccount(db, id);
        };
        linked = co_await _onBooks(readLinked);
    } catch (const std::exception&) {
    }
    if (alive.expired()) co_return;
    TaxIdLocks locks;
    try {
        auto readLocks = [id = _companyId](SqliteDatabase& db) {
            return TaxIdLockHelper::getLocks(db, id);
        };
        locks = co_await _onBooks(readLocks);
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("Tax-ID lock check error: ") + messageOf(e));
    }
    if (alive.expired()) co_return;

    const PreferenceStore& prefs = this->prefs();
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
            const QString n = _normCompanyName(
                prefs().getString(id + QStringLiteral("_name")).value_or(QString()));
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
    _seriesCount = static_cast<int>(BillSeriesStore::loadAll(prefs(), _companyId).size());
    _changed();
}

QCoro::Task<> CompanySetupState::_checkCanImportData() {
    if (_companyId.isEmpty()) co_return;
    const Lifeline::Watch alive = alive_.watch();
    _loadSeriesCount();
    try {
        auto empty = [id = _companyId](SqliteDatabase& db) {
            return BusyImporter::isCompanyEmpty(db, id);
        };
        const bool noVouchers = co_await _onBooks(empty);
        if (alive.expired()) co_return;
        _companyHasNoVouchers = noVouchers;
        _changed();
    } catch (const std::exception&) {
    }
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
        PreferenceStore& p = prefs();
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

}  // namespace orvanta
