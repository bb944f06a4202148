/*
 * Holds the account form's fields and the rules that tie them together, apart from any widget.
 * Setters store the typed text, derive what depends on it, such as the state and PAN from a GSTIN,
 * and report through onChanged. Loading seeds the company, reads the groups and the books' opening
 * total, and then may fill the form from a stored row. The selected group decides which parts of
 * the form apply and which checks validateForm makes. Database work runs through _onBooks, and
 * each coroutine checks after an await that the state still exists before using its members.
 */
#include "screens/masters/account/add_account_state.h"
#include "screens/masters/account/add_account_state_p.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cmath>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "services/accounts/account_master_store.h"
#include "services/accounts/default_accounts_data.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/gst_state_codes.h"
#include "services/master_data/tds_master_service.h"
#include "services/reports/bank_net_banking.h"
#include "services/tax/tds/company_tds_helper.h"
#include "utils/clock.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {

// Matches capitals only, so callers raise the text first. Characters 3 to 12 have the shape that
// panPattern tests, which lets a valid GSTIN supply the PAN. Static, so the expression is built
// once.
const QRegularExpression& gstinPattern() {
    static const QRegularExpression re(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$"));
    return re;
}

const QRegularExpression& panPattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]{1}$"));
    return re;
}

}  // namespace

AddAccountState::AddAccountState(ItemBillSources sources, QString companyId_, QString initialName,
                                 OnSaved onSaved_, std::optional<QString> editAccountCode_)
    : companyId(std::move(companyId_)),
      onSaved(std::move(onSaved_)),
      editAccountCode(std::move(editAccountCode_)),
      _nameController(std::move(initialName)),
      sources_(std::move(sources)) {}

AddAccountState::~AddAccountState() = default;

// The hook is optional: calling an empty std::function would throw, so an unset one is skipped.
void AddAccountState::_changed() const {
    if (onChanged) onChanged();
}

// ---- listeners ------------------------------------------------------------------------

void AddAccountState::setGstin(const QString& value) {
    // Detection runs on the new text, and a known state code overwrites the state field. An
    // unknown code leaves that field as it was and shows up in _detectedState alone.
    _gstinController = value;
    if (const std::optional<QString> state = _handleGstStateDetection()) _stateController = *state;
    _validatePartyGstFormat();
    _changed();
}

void AddAccountState::setPan(const QString& value) {
    _panController = value;
    _validatePanFormat();
    _changed();
}

void AddAccountState::setPincode(const QString& value) {
    _pincodeController = value;
    _handlePincodeAutoFetch();
}

void AddAccountState::setOpeningAmount(const QString& value) {
    _openingBalanceController = value;
    _handleOpeningBalanceChangeForAssetDate();
    _changed();
}

// Reports a change only when a net banking address was filled in. Groups other than the bank group
// keep the code without looking for an address.
void AddAccountState::setIfscByUser(const QString& value) {
    _ifscController = value;
    if (_isBankAccount() && _fillNetBankingFor(value)) _changed();
}

// Fills the address that belongs to the IFSC but leaves one the user typed. The field counts as
// ours when it is empty or still equals the address filled in last time, so changing the IFSC from
// one bank to another replaces the first bank's address, while an edited one stays. True means
// that the field was set.
bool AccountBankPart::_fillNetBankingFor(const QString& ifsc) {
    const std::optional<QString> url = BankNetBanking::urlForIfsc(ifsc);
    if (!url) return false;
    const QString current = _netBankingUrlController.trimmed();
    if (!current.isEmpty() && current != _autoNetBankingUrl) return false;
    _netBankingUrlController = *url;
    _autoNetBankingUrl = *url;
    return true;
}

// Clears the uncleared cheques together with the bank fields. _autoNetBankingUrl goes too, so that
// it doesn't outlive the address it describes.
void AccountBankPart::_clearBankPart() {
    _issuedItems.clear();
    _depositedItems.clear();
    for (QString* s : {&_bankAccountNoController, &_ifscController, &_branchAddressController,
                       &_netBankingUrlController, &_autoNetBankingUrl})
        s->clear();
}

void AddAccountState::pickPurchaseDate(const QDate& date) {
    _purchaseDate = QDateTime(date, QTime(0, 0));
    // Marks the date as the user's own, which stops _handleOpeningBalanceChangeForAssetDate from
    // replacing it when the opening amount changes.
    _purchaseDateChosen = true;
    _changed();
}

void AddAccountState::setOpeningSide(const QString& side) {
    _openingSide = side;
    _changed();
}

void AddAccountState::setMsmeRegistered(bool on) {
    _isMsmeRegistered = on;
    _changed();
}

void AddAccountState::pickAssetCategory(const QString& category) {
    _selectedAssetCategory = category;
    // The rate belonged to the previous category, so it can't stay selected under the new one.
    _selectedAssetRate.reset();
    _changed();
}

// The index counts within the rates of the selected category. Without a category or with a
// negative index nothing happens, and an index past the end leaves the rate as it was.
void AddAccountState::pickAssetType(int index) {
    if (!_selectedAssetCategory || index < 0) return;
    for (const auto& [category, rates] : _assetCategories)
        if (category == *_selectedAssetCategory && index < int(rates.size()))
            _selectedAssetRate = rates[size_t(index)];
    _changed();
}

void AddAccountState::setOpeningBills(std::vector<OpeningBill> bills) {
    _openingBills = std::move(bills);
    _changed();
}

void AddAccountState::setUnclearedCheques(std::vector<UnclearedBankItem> issued,
                                          std::vector<UnclearedBankItem> deposited) {
    _issuedItems = std::move(issued);
    _depositedItems = std::move(deposited);
    _changed();
}

std::optional<QString> AccountTaxIds::stateForCode(const QString& code) {
    return GstStateCodes::nameOf(code);
}

// Looks up the first two characters of the GSTIN as a state code and sets the text shown for it.
// With fewer than two characters that text is cleared, so a half-typed number doesn't count as an
// error. An unknown code shows the invalid-code text but returns nothing, so callers keep the
// state they have.
std::optional<QString> AccountTaxIds::_handleGstStateDetection() {
    const QString g = _gstinController.trimmed();
    if (g.size() < 2) {
        _detectedState.clear();
        return std::nullopt;
    }
    const std::optional<QString> name = stateForCode(g.left(2));
    _detectedState = name ? *name : uiText("acc_invalid_state_code");
    return name;
}

// A valid GSTIN carries the PAN in the ten characters after the state code: 27ABCDE1234F1Z5 gives
// ABCDE1234F, which replaces what the PAN field held. When the GSTIN isn't valid, the PAN field
// stays and is checked on its own.
void AccountTaxIds::_validatePartyGstFormat() {
    const QString g = _gstinController.trimmed().toUpper();
    _gstinValid = g.size() == 15 && gstinPattern().match(g).hasMatch();
    if (_gstinValid) _panController = g.mid(2, 10);
    _validatePanFormat();
}

void AccountTaxIds::_validatePanFormat() {
    // While the GSTIN is valid the PAN is taken from it, so _panValid is left untouched and has to
    // be read together with _gstinValid.
    if (_gstinValid) return;
    _panValid = panPattern().match(_panController.trimmed().toUpper()).hasMatch();
}

// Ticks only while the text still equals the GSTIN that was verified. Changing a single character
// drops the tick, and typing the verified number again brings it back without a new verification.
bool AccountTaxIds::_gstTick() const {
    return _gstinValid && _verifiedGstin == _gstinController.trimmed().toUpper();
}

// Suggests a purchase date for a fixed asset until the user picks one. An opening amount above
// zero means that the asset was already owned, so the date becomes the end of the last closed
// financial year; with no amount it is the present moment.
void AddAccountState::_handleOpeningBalanceChangeForAssetDate() {
    if (!_isFixedAsset() || _purchaseDateChosen) return;
    const double amount = parseAmount(_openingBalanceController);
    const QDateTime date =
        money::toPaise(amount) > 0 ? QDateTime(_lastClosedFYEnd(), QTime(0, 0)) : Clock::now();
    if (_purchaseDate != date) _purchaseDate = date;
}

QDate AccountAssetPart::_lastClosedFYEnd() {
    const QDate today = Clock::today();
    // The financial year ends on 31 March. On 10 February 2025 the last closed year ended on 31
    // March 2024, and from 1 April 2025 the answer is 31 March 2025.
    return QDate(today.month() >= 4 ? today.year() : today.year() - 1, 3, 31);
}

// Counts the days from the date to the following 31 March, both included. For 3 October 2024 that
// is 179 + 1 = 180, so the answer is false; 4 October gives 179 and true. A leap day in February
// moves the limit one day later.
bool AccountAssetPart::_isLessThan180DaysInFY(const QDate& date) {
    const QDate end(date.month() <= 3 ? date.year() : date.year() + 1, 3, 31);
    return date.daysTo(end) + 1 < 180;
}

// Raises the first letter and each letter after a space, comma, line break, hyphen or slash:
// "ram-lal nagar" becomes "Ram-Lal Nagar". The other letters stay as typed, so existing capitals
// survive.
QString AddAccountState::wordCapitals(const QString& value) {
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool start = i == 0 || QStringLiteral(" ,\n-/").contains(out[i - 1]);
        if (start) out[i] = out[i].toUpper();
    }
    return out;
}

// ---- numbers --------------------------------------------------------------------------

double AccountBreakdowns::parseAmount(const QString& value) {
    // Text that can't be read as an amount counts as 0, which keeps the live totals working during
    // typing. Figures that are too large are refused separately in validateForm.
    return figure_limits::readAmount(value).value_or(0.0);
}

// Drops the sign, because the form shows the side as Dr or Cr next to the amount. A whole figure
// gets a decimal part, so -1500 becomes 1500.0.
QString AccountBreakdowns::amountText(double value) {
    QString s = money::shortestText(std::fabs(value));
    if (!s.contains(u'.') && !s.contains(u'e')) s += QStringLiteral(".0");
    return s;
}

double AccountBreakdowns::billsSum(const std::vector<OpeningBill>& bills) {
    double sum = 0;
    for (const auto& b : bills) sum += b.amount;
    return sum;
}

bool AccountBreakdowns::billsMatch(const std::vector<OpeningBill>& bills, double target) {
    // Allows a difference of one paisa, as a sum of doubles can miss the target by a rounding
    // error.
    return money::withinPaise(billsSum(bills), target, 1);
}

// Adds the opening being typed to the total of the other accounts, with debit positive and credit
// negative. A baseline of 500 and an opening of 200 on the Cr side give 300. Groups that show no
// opening balance add nothing, even if text remains in the field.
double AddAccountState::_liveDiffInBooks() const {
    double signedOpening = 0;
    if (_shouldShowOpeningBalance()) {
        signedOpening = parseAmount(_openingBalanceController);
        if (_openingSide == QStringLiteral("Cr")) signedOpening = -signedOpening;
    }
    return _diffBaseline + signedOpening;
}

// Gives nothing when the books agree. A positive difference means too much debit, so it reads as
// credit short: 300 gives ₹300.00 (Credit Short), and -300 gives the same amount with Debit Short.
std::optional<QString> AddAccountState::diffInBooksText() const {
    const double live = _liveDiffInBooks();
    // Below a paisa in milli-rupees, so 0.009 still counts as agreeing.
    if (money::withinMilli(live, 0, 9)) return std::nullopt;
    return QStringLiteral("🔴 Diff in Books: ₹") + QString::number(std::fabs(live), 'f', 2) +
           QStringLiteral(" (") +
           (live > 0 ? QStringLiteral("Credit Short") : QStringLiteral("Debit Short")) +
           QStringLiteral(")");
}

// ---- predicates -----------------------------------------------------------------------

std::optional<AccountGroupOption> AccountGroupPart::_groupByCode(const QString& code) const {
    // Returns a copy of the first match, so the result stays usable after _groups is loaded anew.
    for (const auto& g : _groups)
        if (g.code == code) return g;
    return std::nullopt;
}

// Starts at the selected group itself and climbs from parent to parent until a code matches. The
// walk ends without a match at a group with no parent, at a parent code that isn't in _groups, or
// at a code seen before. The last case stops a loop: with A under B and B under A, the second
// visit to A returns false.
bool AccountGroupPart::_isUnderAnyGroup(const std::set<QString>& codes) const {
    if (!_selectedGroup) return false;
    std::set<QString> seen;
    std::optional<AccountGroupOption> g = _selectedGroup;
    while (g) {
        if (codes.count(g->code)) return true;
        if (!seen.insert(g->code).second || !g->parentCode) return false;
        g = _groupByCode(*g->parentCode);
    }
    return false;
}

bool AccountGroupPart::_isDebtorOrCreditor() const {
    return _isUnderAnyGroup(
        {QStringLiteral("GRP_SUNDRY_DEBTORS"), QStringLiteral("GRP_SUNDRY_CREDITORS")});
}
bool AccountGroupPart::_isJobWorker() const {
    return _isUnderAnyGroup({QStringLiteral("GRP_JOB_WORKER")});
}
bool AccountGroupPart::_isJobWorkPaid() const {
    return _isUnderAnyGroup({QStringLiteral("GRP_JOB_WORK_PAID")});
}
// Looks at the selected group and its direct parent only, unlike the predicates built on
// _isUnderAnyGroup. A group two levels below GRP_FIXED_ASSETS doesn't count as a fixed asset here.
bool AccountGroupPart::_isFixedAsset() const {
    const QString c = QStringLiteral("GRP_FIXED_ASSETS");
    return _selectedGroup && (_selectedGroup->code == c || _selectedGroup->parentCode == c);
}
bool AccountGroupPart::_isCapitalAccount() const {
    const QString c = QStringLiteral("GRP_CAPITAL");
    return _selectedGroup && (_selectedGroup->code == c || _selectedGroup->parentCode == c);
}
bool AccountGroupPart::_isStockAccount() const {
    return _selectedGroup && _selectedGroup->code == QStringLiteral("GRP_STOCK_IN_HAND");
}
bool AccountGroupPart::_isBankAccount() const {
    return _selectedGroup && _selectedGroup->code == kBankGroup;
}
bool AccountGroupPart::_hasBankDetails() const {
    return _isBankAccount() || _isDebtorOrCreditor() || _isJobWorker();
}
// True before a group is chosen, so the field is there from the start. Groups of expense nature,
// in any letter case, and GRP_SALES have no opening balance, and _liveDiffInBooks and validateForm
// rely on the same answer.
bool AccountGroupPart::_shouldShowOpeningBalance() const {
    if (!_selectedGroup) return true;
    return _selectedGroup->nature.toLower() != QStringLiteral("expense") &&
           _selectedGroup->code != QStringLiteral("GRP_SALES");
}
// For creditors the account's own MSME flag decides. For the other groups it is the company's
// flag, read by _loadCompanyMsmeStatus.
bool AddAccountState::_isPaymentTermsMandatory() const {
    if (_isUnderAnyGroup({QStringLiteral("GRP_SUNDRY_CREDITORS")})) return _isMsmeRegistered;
    return _companyShowsMsme;
}

// ---- loading --------------------------------------------------------------------------

void AddAccountState::_loadCompanyMsmeStatus() {
    _companyShowsMsme = AccountMasterStore::companyShowsMsme(sources_.prefs(), companyId);
}

// A failed read is logged and goes no further, so the rest of the form still loads, with
// _assetCategories as it was.
void AccountAssetPart::_loadAssetCategories() {
    try {
        _assetCategories = DepreciationRateService::loadGroupedByCategory();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Depreciation CSV load error: ") +
                                  QString::fromUtf8(e.what());
    }
}

// Reads the openings total that _liveDiffInBooks starts from. On failure the previous baseline
// stays in use.
QCoro::Task<> AddAccountState::_loadDiffBaseline() {
    const Lifeline::Watch alive = alive_.watch();
    try {
        // Passes the code of the account being edited as the one to skip, because its opening is
        // added from the form and would otherwise count twice. The values are captured as copies,
        // so the work doesn't reach into this object.
        auto work5 = [id = companyId, skip = _editingAccountCode](SqliteDatabase& db) {
            return AccountMasterStore::openingTotal(db, id, skip);
        };
        const double sum = co_await _onBooks(work5);
        if (alive.expired()) co_return;
        _diffBaseline = sum;
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading diff baseline: ") +
                                  QString::fromUtf8(e.what());
    }
}

// The order matters: asset categories and groups must be in place before _startEdit, because
// _applyRow looks up the row's codes in them. The result is newAccount when no code was given,
// when its row isn't found, when loading fails, or when the state is gone. Otherwise it is what
// _startEdit returns.
QCoro::Task<AddAccountState::OpenResult> AddAccountState::_initAndLoadData() {
    const Lifeline::Watch alive = alive_.watch();
    _loadCompanyMsmeStatus();
    _loadAssetCategories();
    try {
        auto work6 = [id = companyId](SqliteDatabase& db) {
            DefaultAccountsData::seedCompany(db, id);
            return 0;
        };
        co_await _onBooks(work6);
        if (alive.expired()) co_return OpenResult::newAccount;
        co_await _loadGroupsFromDatabase();
        if (alive.expired()) co_return OpenResult::newAccount;
        // Has its own handler so that a failure here costs just the TDS sections; the outer one
        // would abandon the baseline and the edit as well.
        try {
            _tdsSections = TdsMasterService::loadAll();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("TDS master load error: ") +
                                      QString::fromUtf8(e.what());
        }
        co_await _loadDiffBaseline();
        if (alive.expired() || !editAccountCode) co_return OpenResult::newAccount;
        auto work7 = [id = companyId, code = *editAccountCode](SqliteDatabase& db) {
            return AccountMasterStore::ledgerRow(db, id, code);
        };
        const std::optional<QVariantMap> row = co_await _onBooks(work7);
        if (alive.expired() || !row) co_return OpenResult::newAccount;
        co_return co_await _startEdit(*row);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return OpenResult::newAccount;
        qDebug().noquote() << QStringLiteral("Error in _initAndLoadData: ") +
                                  QString::fromUtf8(e.what());
        // Ends the loading state after a failure, so that the form doesn't keep waiting.
        _isLoading = false;
        _changed();
    }
    co_return OpenResult::newAccount;
}

// Copies a stored row into the form fields. It writes the members directly and not through the
// setters, so onChanged isn't called for each field and the typing rules, such as the suggested
// purchase date, don't act on stored values. The caller reports the change once at the end.
void AddAccountState::_applyRow(const QVariantMap& row) {
    const auto str = [&](const char* key) { return text(row.value(QString::fromLatin1(key))); };
    _editingAccountCode = str("account_code");
    _nameController = str("name_en").toUpper();
    const double v = row.value(QStringLiteral("opening_balance")).toDouble();
    // The stored opening is signed, while the form keeps a side and a positive amount: -1250
    // becomes Cr with 1250.0. Zero counts as Dr.
    _openingSide = v >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
    _openingBalanceController = amountText(v);
    _phoneController = str("phone");
    _emailController = str("email");
    _verifiedGstin = str("gstin_verified");
    _gstinController = str("gstin");
    if (const std::optional<QString> state = _handleGstStateDetection()) _stateController = *state;
    _validatePartyGstFormat();
    // The stored PAN is used only when the GSTIN gives none; a valid GSTIN has already filled the
    // field.
    if (!_gstinValid) {
        _panController = str("pan_no");
        _validatePanFormat();
    }
    _addressController = str("address");
    _pincodeController = str("pincode");
    _cityController = str("city");
    // Comes after the GSTIN detection on purpose or not, but in effect the stored state wins over
    // the one derived from the code.
    _stateController = str("state");
    const QVariant msme = row.value(QStringLiteral("msme_no"));
    _msmeNoController = text(msme).toUpper();
    // Registration follows from the column not being null, so an empty but non-null number still
    // counts as registered.
    _isMsmeRegistered = msme.isValid() && !msme.isNull();
    _transporterDeclaration = row.value(QStringLiteral("transporter_declaration")).toInt() == 1;
    const QVariant days = row.value(QStringLiteral("payment_terms_days"));
    _paymentTermsController =
        days.isValid() && !days.isNull() ? QString::number(days.toLongLong()) : QString();
    _bankAccountNoController = str("bank_account_no");
    _ifscController = str("bank_ifsc_code");
    _branchAddressController = str("bank_branch_address");
    _netBankingUrlController = str("net_banking_url");
    // Nothing has been filled in automatically yet, so a stored address counts as the user's own
    // and a later change of IFSC won't overwrite it.
    _autoNetBankingUrl.clear();
    const QVariant group = row.value(QStringLiteral("group_code"));
    if (group.isValid() && !group.isNull()) {
        // A code that is no longer among the groups falls back to the first group. A capital
        // account is then put on the Cr side, whatever the sign of its opening.
        if (auto g = _groupByCode(group.toString())) {
            _selectedGroup = g;
        } else if (!_groups.empty()) {
            _selectedGroup = _groups.front();
        }
        if (_isCapitalAccount()) _openingSide = QStringLiteral("Cr");
    }
    _syncGroupText();
    _selectedAssetCategory.reset();
    _selectedAssetRate.reset();
    const QString assetCode = str("asset_code");
    if (!assetCode.isEmpty()) {
        // The row stores just the asset code, so the category is found by searching the rates of
        // each one. The first match wins; with no match both selections stay empty, and
        // validateForm asks for them again.
        for (const auto& [category, rates] : _assetCategories) {
            const auto it = std::find_if(rates.begin(), rates.end(),
                                         [&](const auto& r) { return r.assetCode == assetCode; });
            if (it == rates.end()) continue;
            _selectedAssetCategory = category;
            _selectedAssetRate = *it;
            break;
        }
    }
    _purchaseDate.reset();
    _purchaseDateChosen = false;
    const QString purchase = str("purchase_date");
    if (!purchase.isEmpty()) {
        // Reads a date with a time first and then a plain date, taken as midnight. Text that fits
        // neither leaves the date unset and not chosen, so the opening amount may still suggest
        // one.
        QDateTime d = QDateTime::fromString(purchase, Qt::ISODateWithMs);
        if (!d.isValid()) d = QDateTime(QDate::fromString(purchase, Qt::ISODate), QTime(0, 0));
        if (d.isValid()) {
            _purchaseDate = d;
            _purchaseDateChosen = true;
        }
    }
}

// Loads an account into the form in two steps: the fields at once, then the baseline and the
// opening rows from the books. An account directly in the bank group is turned away before
// anything changes. Takes the row by value so that it lives in the coroutine's frame.
QCoro::Task<AddAccountState::OpenResult> AddAccountState::_startEdit(QVariantMap row) {
    const Lifeline::Watch alive = alive_.watch();
    if (text(row.value(QStringLiteral("group_code"))) == kBankGroup)
        co_return OpenResult::bankAccount;
    _applyRow(row);
    _changed();
    // Filling the PIN from the row runs its listener as typing does.
    _handlePincodeAutoFetch();
    // Needs _editingAccountCode, which _applyRow has just set, to leave this account out of the
    // total.
    co_await _loadDiffBaseline();
    if (alive.expired()) co_return OpenResult::editing;
    const QString code = *_editingAccountCode;
    try {
        auto work8 = [id = companyId, code](SqliteDatabase& db) {
            return AccountMasterStore::openingRows(db, id, code);
        };
        AccountOpeningRows rows = co_await _onBooks(work8);
        // The form may have been reset or given another account during the read. The rows then
        // belong to an account no longer shown and are dropped.
        if (alive.expired() || _editingAccountCode != code) co_return OpenResult::editing;
        _openingBills = std::move(rows.bills);
        _carriedSettlements = std::move(rows.carried);
        _issuedItems = std::move(rows.issued);
        _depositedItems = std::move(rows.deposited);
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading opening rows: ") +
                                  QString::fromUtf8(e.what());
    }
    co_return OpenResult::editing;
}

// Empties the form, including the bank part and the opening rows, and goes back to the Dr side.
// The loaded groups, asset categories and TDS sections stay, as they don't belong to one account.
QCoro::Task<> AddAccountState::_resetFormForNewEntry() {
    for (QString* s : {&_nameController, &_openingBalanceController, &_phoneController,
                       &_emailController, &_gstinController, &_panController, &_addressController,
                       &_pincodeController, &_cityController, &_stateController, &_msmeNoController,
                       &_paymentTermsController})
        s->clear();
    _clearBankPart();
    _openingBills.clear();
    _carriedSettlements.clear();
    _openingSide = QStringLiteral("Dr");
    _gstinValid = _panValid = _isMsmeRegistered = _transporterDeclaration = _purchaseDateChosen =
        false;
    _verifiedGstin.clear();
    _detectedState.clear();
    _selectedGroup.reset();
    _selectedAssetCategory.reset();
    _selectedAssetRate.reset();
    _purchaseDate.reset();
    // Must come before the baseline is read again; otherwise the account just edited would still
    // be left out of the total.
    _editingAccountCode.reset();
    _syncGroupText();
    _changed();
    co_await _loadDiffBaseline();
}

// ---- checks ---------------------------------------------------------------------------

QMap<QString, QString> AddAccountState::validateForm() const {
    QMap<QString, QString> e;
    const auto fail = [&](const char* field, const char* key) {
        e.insert(QString::fromLatin1(field), QString::fromLatin1(key));
    };
    if (_nameController.trimmed().isEmpty()) fail("name", "acc_name_required");
    if (!_selectedGroup) fail("group", "acc_select_group_validator");
    const bool party = _isDebtorOrCreditor();
    if (party && isGstApplicableNotifier().value() && !_gstinController.isEmpty() &&
        !gstinPattern().match(_gstinController.toUpper()).hasMatch())
        fail("gstin", "acc_invalid_gstin");
    if (_isFixedAsset()) {
        if (!_selectedAssetCategory) fail("assetCategory", "acc_select_category_validator");
        if (!_selectedAssetRate) fail("assetType", "acc_select_asset_type_validator");
    }
    if (party) {
        if (!_phoneController.isEmpty() && _phoneController.size() != 10)
            fail("mobile", "acc_mobile_exact_10");
        static const QRegularExpression email(
            QStringLiteral("^[A-Za-z0-9_.-]+@([A-Za-z0-9_-]+\\.)+[A-Za-z0-9_-]{2,4}$"));
        if (!_emailController.isEmpty() && !email.match(_emailController).hasMatch())
            fail("email", "acc_invalid_email");
        // A valid GSTIN already contains the PAN, so the PAN is demanded and checked only without
        // one.
        if (!_gstinValid) {
            const QString p = _panController.trimmed().toUpper();
            if (p.isEmpty()) {
                fail("pan", "acc_required");
            } else if (!panPattern().match(p).hasMatch()) {
                fail("pan", "acc_invalid_pan");
            }
        }
        if (_pincodeController.trimmed().isEmpty()) fail("pincode", "acc_required");
        if (_isMsmeRegistered && _msmeNoController.trimmed().isEmpty())
            fail("msme", "acc_msme_number_required");
        // 45 days pass and 46 fail. The cap applies only where payment terms are mandatory.
        if (_isPaymentTermsMandatory()) {
            const QString days = _paymentTermsController.trimmed();
            bool ok = false;
            const qint64 n = days.toLongLong(&ok);
            if (days.isEmpty()) {
                fail("paymentTerms", "acc_payment_terms_required_msme");
            } else if ((ok ? n : 0) > 45) {
                fail("paymentTerms", "acc_payment_terms_max_45");
            }
        }
    }
    // Twenty nines once read as no figure and were stored as an opening of 0.
    if (_shouldShowOpeningBalance() && figure_limits::refusesAmount(_openingBalanceController))
        fail("opening", figure_limits::kAmountTooLargeKey);
    // An empty address is allowed. The check is limited to the bank group, so text left in the
    // field after a change of group doesn't block saving.
    if (_isBankAccount() && _shouldShowOpeningBalance() &&
        !_netBankingUrlController.trimmed().isEmpty() &&
        !BankNetBanking::parse(_netBankingUrlController))
        fail("netBanking", "acc_net_banking_invalid");
    return e;
}

QString AddAccountState::fieldErrorText(const QString& key) {
    // This message is built by amount_text and not looked up by key like the others.
    if (key == QLatin1String(figure_limits::kAmountTooLargeKey)) return amount_text::tooLargeText();
    return AppStrings::of(key);
}

QString AddAccountState::savedBody(const QString& paymentNote) {
    return AppStrings::template_(QStringLiteral("acc_account_saved_body_template"),
                                 {{QStringLiteral("printMsg"), paymentNote}});
}

}  // namespace orvanta
