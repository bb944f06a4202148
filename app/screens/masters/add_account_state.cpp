/*
 * Keeps the state of a form that creates, edits or deletes one ledger account of a company, and
 * does its database work. Setters store typed text, derive other fields from it and tell the view
 * through onChanged. _initAndLoadData has to run first: it seeds the company, loads the groups
 * and, when an account code was given, fills the form through _startEdit. _saveAccount validates
 * and then has _writeAccount store the ledger, its opening bills and its bank items in one
 * transaction. Coroutines that touch members after a wait first check a weak copy of alive_, which
 * expires with the object.
 */
#include "screens/masters/add_account_state.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cmath>

#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/app_notifiers.h"
#include "services/accounts/default_accounts_data.h"
#include "services/data_error.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/sync_log_helper.h"
#include "services/lookup/pincode_lookup.h"
#include "services/master_data/depreciation_rate_service.h"
#include "services/master_data/gst_state_codes.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "services/reports/bank_net_banking.h"
#include "services/tax/company_tds_helper.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

// Accounts of this group are kept elsewhere: the form does not offer it for a new account,
// _startEdit turns such a row away and _deleteAccount refuses it.
const QString kBankGroup = QStringLiteral("GRP_BANK_ACCOUNTS");

// Reads a missing or NULL value as an empty string, so callers need one test instead of two. Where
// NULL has a meaning of its own, as with msme_no in _applyRow, the caller looks at the QVariant
// itself.
QString text(const QVariant& v) {
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// An unset optional becomes an invalid QVariant rather than an empty string, which keeps "does not
// apply" apart from "left blank" in the stored row.
QVariant orNull(const std::optional<QString>& v) {
    return v ? QVariant(*v) : QVariant();
}

// Pads to fixed widths, so 5 April 2024 gives 2024-04-05. Texts of this shape sort in date order,
// which the ORDER BY on bill_date and ref_date in _startEdit relies on.
QString isoDate(const QDate& d) {
    return QStringLiteral("%1-%2-%3")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'));
}

// A stored date, or now when it does not parse.
QDate storedDate(const QVariant& v) {
    // Cutting to ten characters drops a time part: 2024-04-01T00:00:00.000 is read as 2024-04-01.
    // NULL arrives here as an empty text and so takes the fallback to today.
    const QString s = text(v);
    QDate d = QDate::fromString(s.left(10), Qt::ISODate);
    return d.isValid() ? d : Clock::today();
}

// The form in which names are compared for duplicates: outer blanks go, inner runs of white space
// become one blank, and case is ignored. "  Ram   Traders" and "ram traders" therefore count as
// the same name.
QString normalizedName(const QString& name) {
    return name.simplified().toLower();
}

// Clears a running-write flag when the write ends, unless the state is gone.
struct BusyFlag {
    // flag points into the state object, which can be destroyed while the coroutine that owns this
    // guard is waiting. alive therefore has to be tested before the pointer is used.
    std::weak_ptr<int> alive;
    bool* flag;
    // Runs on each way out of the coroutine, early returns and exceptions included, so no path has
    // to clear the flag by hand.
    ~BusyFlag() {
        if (!alive.expired()) *flag = false;
    }
};

// A save that stops inside its transaction with a notice for the user.
struct Refusal {
    // Not derived from std::exception, so handlers for that type do not catch it. The update path
    // of _writeAccount catches it itself and turns the message into an ordinary result.
    QString message;
};

// Matches capitals only, so callers convert the text first. In 27ABCDE1234F1Z5 the first two
// digits are the state code, the next ten characters are the PAN and the fourteenth character is a
// fixed Z. The expression is built once, on the first call.
const QRegularExpression& gstinPattern() {
    static const QRegularExpression re(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$"));
    return re;
}

// Five letters, four digits and a letter, as in ABCDE1234F, again in capitals. It is the same
// shape that gstinPattern expects from its third character on.
const QRegularExpression& panPattern() {
    static const QRegularExpression re(QStringLiteral("^[A-Z]{5}[0-9]{4}[A-Z]{1}$"));
    return re;
}

// Tables and columns whose rows name a ledger: while any does, the ledger stays.
const std::pair<const char*, const char*> kLedgerUses[] = {
    {"invoice_master", "account_code"},
    {"invoice_extra_charges", "account_code"},
    {"payment_voucher_master", "account_code"},
    {"payment_voucher_master", "bank_cash_account_code"},
    {"payment_voucher_extra_lines", "account_code"},
    {"journal_entries", "account_code"},
    {"journal_entries", "tds_party_code"},
    {"contra_voucher_master", "dr_account_code"},
    {"contra_voucher_master", "cr_account_code"},
    {"tds_challans", "tds_ledger_code"},
    {"opening_balance_bills", "account_code"},
    {"opening_balance_bank_items", "account_code"},
    {"asset_depreciation_schedule", "account_code"},
};

// Answers true at the first row that names the ledger. A table or column that this database does
// not have is passed over, so the check still works on a company file without it instead of
// failing on the SQL.
bool ledgerInUse(SqliteDatabase& db, const QString& companyId, const QString& code) {
    for (const auto& [table, column] : kLedgerUses) {
        const QString tableName = QString::fromLatin1(table);
        if (!db.tableExists(tableName)) continue;
        const QStringList columns = db.tableColumns(tableName);
        const QString col = QString::fromLatin1(column);
        if (!columns.contains(col)) continue;
        // Line tables without a company column are reached through their voucher's company
        // only in part; a code used by any company's line counts, which errs on keeping.
        const bool hasCompany = columns.contains(QStringLiteral("company_id"));
        // Table and column names cannot be bound as parameters, so they are quoted into the
        // statement while the values are bound. The company parameter is added under the same
        // condition as its placeholder, because the two counts must agree.
        const QString sql = QStringLiteral("SELECT 1 FROM ") + quoteIdentifier(tableName) +
                            QStringLiteral(" WHERE ") + quoteIdentifier(col) +
                            QStringLiteral(" = ?") +
                            (hasCompany ? QStringLiteral(" AND company_id = ?") : QString()) +
                            QStringLiteral(" LIMIT 1");
        QVariantList params{code};
        if (hasCompany) params << companyId;
        if (db.scalar(sql, params)) return true;
    }
    return false;
}

}  // namespace

// Only stores its arguments; nothing is read from the database before _initAndLoadData runs.
// initialName pre-fills the name field, and _applyRow replaces it when an existing account is
// opened.
AddAccountState::AddAccountState(QString companyId_, QString initialName, OnSaved onSaved_,
                                 std::optional<QString> editAccountCode_)
    : companyId(std::move(companyId_)),
      onSaved(std::move(onSaved_)),
      editAccountCode(std::move(editAccountCode_)),
      _nameController(std::move(initialName)) {}

// Destruction also releases alive_, so the weak copies held by waiting coroutines expire and those
// coroutines return without touching members.
AddAccountState::~AddAccountState() = default;

// The callback is optional; without one, changes to the state simply go unannounced.
void AddAccountState::_changed() const {
    if (onChanged) onChanged();
}

// ---- listeners ------------------------------------------------------------------------

void AddAccountState::setGstin(const QString& value) {
    // Both derivations read the text just stored, so the assignment comes first. They can change
    // the state, the PAN and the validity flags, and the view is told once, after they are done.
    _gstinController = value;
    _handleGstStateDetection();
    _validatePartyGstFormat();
    _changed();
}

void AddAccountState::setPan(const QString& value) {
    _panController = value;
    _validatePanFormat();
    _changed();
}

void AddAccountState::setPincode(const QString& value) {
    // Announces nothing itself: _handlePincodeAutoFetch calls _changed when it starts a lookup and
    // again when the answer arrives. The task is not awaited, so this setter returns while the
    // lookup is still running.
    _pincodeController = value;
    _handlePincodeAutoFetch();
}

void AddAccountState::setOpeningAmount(const QString& value) {
    _openingBalanceController = value;
    // For a fixed asset the amount can move the suggested purchase date, so that is settled before
    // the view redraws.
    _handleOpeningBalanceChangeForAssetDate();
    _changed();
}

// Suggests a net-banking address from the IFSC, for bank accounts only. An address is replaced
// when the field is empty or still holds the previous suggestion, remembered in
// _autoNetBankingUrl; one that the user typed or that came from the database stays.
void AddAccountState::setIfscByUser(const QString& value) {
    _ifscController = value;
    if (!_isBankAccount()) return;
    const std::optional<QString> url = BankNetBanking::urlForIfsc(value);
    if (!url) return;
    const QString current = _netBankingUrlController.trimmed();
    if (!current.isEmpty() && current != _autoNetBankingUrl) return;
    _netBankingUrlController = *url;
    _autoNetBankingUrl = *url;
    _changed();
}

// Records that the user chose the date, after which _handleOpeningBalanceChangeForAssetDate leaves
// it alone. The time is set to midnight because a picked day carries none.
void AddAccountState::pickPurchaseDate(const QDate& date) {
    _purchaseDate = QDateTime(date, QTime(0, 0));
    _purchaseDateChosen = true;
    _changed();
}

std::optional<QString> AddAccountState::stateForCode(const QString& code) {
    return GstStateCodes::nameOf(code);
}

// Derives the state from the first two characters, so it already answers while the rest of the
// number is being typed. With fewer than two characters the detected state is cleared, but the
// state field keeps its text.
void AddAccountState::_handleGstStateDetection() {
    const QString g = _gstinController.trimmed();
    if (g.size() < 2) {
        _detectedState.clear();
        return;
    }
    if (const auto name = stateForCode(g.left(2))) {
        _detectedState = *name;
        _stateController = *name;
    } else {
        // An unknown code puts a notice where the detected state is shown and leaves
        // _stateController untouched, so the notice cannot be saved as the state.
        _detectedState = uiText("acc_invalid_state_code");
    }
}

// Sets _gstinValid and, for a valid number, takes the PAN out of it: 27ABCDE1234F1Z5 gives
// ABCDE1234F, ten characters from index 2. An invalid number leaves the PAN text as it was, and
// that text is then checked by itself.
void AddAccountState::_validatePartyGstFormat() {
    const QString g = _gstinController.trimmed().toUpper();
    _gstinValid = g.size() == 15 && gstinPattern().match(g).hasMatch();
    if (_gstinValid) _panController = g.mid(2, 10);
    _validatePanFormat();
}

void AddAccountState::_validatePanFormat() {
    // With a valid GSTIN the PAN was cut from it and needs no check, so _panValid keeps its
    // earlier value. Code that asks whether the PAN is good has to look at _gstinValid first, as
    // validateForm does.
    if (_gstinValid) return;
    _panValid = panPattern().match(_panController.trimmed().toUpper()).hasMatch();
}

// The tick belongs to the exact number that was verified. Changing one character makes the
// comparison fail and the tick disappears, although _verifiedGstin itself is kept; typing the
// verified number again brings it back.
bool AddAccountState::_gstTick() const {
    return _gstinValid && _verifiedGstin == _gstinController.trimmed().toUpper();
}

// Suggests a purchase date for a fixed asset until the user picks one. An opening amount above
// zero, compared in paise, means that the asset was already owned when the books began, so the end
// of the last closed financial year is used; otherwise the current moment is.
void AddAccountState::_handleOpeningBalanceChangeForAssetDate() {
    if (!_isFixedAsset() || _purchaseDateChosen) return;
    const double amount = parseAmount(_openingBalanceController);
    const QDateTime date =
        money::toPaise(amount) > 0 ? QDateTime(_lastClosedFYEnd(), QTime(0, 0)) : Clock::now();
    if (_purchaseDate != date) _purchaseDate = date;
}

// The financial year ends on 31 March. On 1 April 2025 the result is 31 March 2025, while on 31
// March 2025 that year is still running and the result is 31 March 2024.
QDate AddAccountState::_lastClosedFYEnd() {
    const QDate today = Clock::today();
    return QDate(today.month() >= 4 ? today.year() : today.year() - 1, 3, 31);
}

// Counts the days from the date to 31 March of its financial year, with both ends included. 3
// October 2024 leaves exactly 180 days and gives false; 4 October 2024 leaves 179 and gives true.
bool AddAccountState::_isLessThan180DaysInFY(const QDate& date) {
    const QDate end(date.month() <= 3 ? date.year() : date.year() + 1, 3, 31);
    return date.daysTo(end) + 1 < 180;
}

// Raises the first letter after a blank, comma, line break, hyphen or slash and leaves the other
// characters as typed, so "new delhi-NCR" becomes "New Delhi-NCR". It does not lower anything,
// which keeps abbreviations intact.
QString AddAccountState::wordCapitals(const QString& value) {
    QString out = value;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const bool start = i == 0 || QStringLiteral(" ,\n-/").contains(out[i - 1]);
        if (start) out[i] = out[i].toUpper();
    }
    return out;
}

// ---- numbers --------------------------------------------------------------------------

double AddAccountState::parseAmount(const QString& value) {
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

// Gives the size without the sign, since the form keeps the sign apart as Dr or Cr in
// _openingSide. A text with neither a point nor an exponent gets ".0" added, so "1500" is shown as
// "1500.0".
QString AddAccountState::amountText(double value) {
    QString s = money::shortestText(std::fabs(value));
    if (!s.contains(u'.') && !s.contains(u'e')) s += QStringLiteral(".0");
    return s;
}

double AddAccountState::billsSum(const std::vector<OpeningBill>& bills) {
    double sum = 0;
    for (const auto& b : bills) sum += b.amount;
    return sum;
}

// Compares with a tolerance of one paisa, because amounts held as doubles, such as 0.1 and 0.2, do
// not add up exactly.
bool AddAccountState::billsMatch(const std::vector<OpeningBill>& bills, double target) {
    return money::withinPaise(billsSum(bills), target, 1);
}

// _diffBaseline holds the signed openings of the other accounts, debits positive and credits
// negative, and this adds the amount now in the form. A baseline of 500 and an opening of 200 Cr
// give 300. Where the form hides the opening balance it counts as zero, just as _writeAccount
// stores it.
double AddAccountState::_liveDiffInBooks() const {
    double signedOpening = 0;
    if (_shouldShowOpeningBalance()) {
        signedOpening = parseAmount(_openingBalanceController);
        if (_openingSide == QStringLiteral("Cr")) signedOpening = -signedOpening;
    }
    return _diffBaseline + signedOpening;
}

std::optional<QString> AddAccountState::diffInBooksText() const {
    const double live = _liveDiffInBooks();
    // Below a paisa in milli-rupees, so 0.009 still counts as agreeing.
    if (money::withinMilli(live, 0, 9)) return std::nullopt;
    // A positive remainder means that debits outweigh credits, so the credit side is short: 300
    // reads as ₹300.00 (Credit Short). The direction is given in words and the figure is printed
    // without a sign.
    return QStringLiteral("🔴 Diff in Books: ₹") + QString::number(std::fabs(live), 'f', 2) +
           QStringLiteral(" (") +
           (live > 0 ? QStringLiteral("Credit Short") : QStringLiteral("Debit Short")) +
           QStringLiteral(")");
}

// ---- predicates -----------------------------------------------------------------------

std::optional<AccountGroupOption> AddAccountState::_groupByCode(const QString& code) const {
    // A linear search that returns a copy, so the result stays usable after _groups has been
    // reloaded.
    for (const auto& g : _groups)
        if (g.code == code) return g;
    return std::nullopt;
}

// Walks from the selected group up through its parents, so a user's own group below Sundry Debtors
// counts as a debtor group at whatever depth. The set of visited codes ends the walk if parents
// form a loop, and a parent that is not in _groups ends it with false.
bool AddAccountState::_isUnderAnyGroup(const std::set<QString>& codes) const {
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

bool AddAccountState::_isDebtorOrCreditor() const {
    return _isUnderAnyGroup(
        {QStringLiteral("GRP_SUNDRY_DEBTORS"), QStringLiteral("GRP_SUNDRY_CREDITORS")});
}
bool AddAccountState::_isJobWorker() const {
    return _isUnderAnyGroup({QStringLiteral("GRP_JOB_WORKER")});
}
bool AddAccountState::_isJobWorkPaid() const {
    return _isUnderAnyGroup({QStringLiteral("GRP_JOB_WORK_PAID")});
}
bool AddAccountState::_isFixedAsset() const {
    const QString c = QStringLiteral("GRP_FIXED_ASSETS");
    // Looks at the group itself and its direct parent and no further, unlike _isUnderAnyGroup. A
    // group two levels below Fixed Assets is not treated as one. Comparing an unset parentCode
    // gives false, so root groups need no extra test.
    return _selectedGroup && (_selectedGroup->code == c || _selectedGroup->parentCode == c);
}
bool AddAccountState::_isCapitalAccount() const {
    const QString c = QStringLiteral("GRP_CAPITAL");
    return _selectedGroup && (_selectedGroup->code == c || _selectedGroup->parentCode == c);
}
bool AddAccountState::_isStockAccount() const {
    // Matches the one group code exactly; groups below it do not count.
    return _selectedGroup && _selectedGroup->code == QStringLiteral("GRP_STOCK_IN_HAND");
}
bool AddAccountState::_isBankAccount() const {
    return _selectedGroup && _selectedGroup->code == kBankGroup;
}
// Parties and job workers are given an account number and IFSC as well as bank accounts. The
// net-banking and branch address fields are narrower: _writeAccount stores them for bank accounts
// alone.
bool AddAccountState::_hasBankDetails() const {
    return _isBankAccount() || _isDebtorOrCreditor() || _isJobWorker();
}
// Expense groups and the Sales group carry no opening balance. The answer is also used when
// saving, where a hidden balance is stored as 0.0 whatever text the field still holds. With no
// group chosen yet the field is shown.
bool AddAccountState::_shouldShowOpeningBalance() const {
    if (!_selectedGroup) return true;
    return _selectedGroup->nature.toLower() != QStringLiteral("expense") &&
           _selectedGroup->code != QStringLiteral("GRP_SALES");
}
// For a creditor the party's own MSME registration decides. For the others it is the company's, as
// read by _loadCompanyMsmeStatus. validateForm asks this for debtors and creditors only.
bool AddAccountState::_isPaymentTermsMandatory() const {
    if (_isUnderAnyGroup({QStringLiteral("GRP_SUNDRY_CREDITORS")})) return _isMsmeRegistered;
    return _companyShowsMsme;
}

// ---- groups ---------------------------------------------------------------------------

QString AddAccountState::_groupLabel(const AccountGroupOption& g) const {
    // Follows the current language, so text copied from a label earlier no longer equals it after
    // the language changes. setGroupText and groupsMatching compare against the value given here.
    return appLanguageNotifier().value() == AppLanguage::hindi ? g.nameHi : g.nameEn;
}

// Counts the ancestors that are present in _groups; a parent that is not there ends the count. The
// group's own code is in seen from the start, so a group that is its own parent has depth 0 and
// longer loops end as well.
int AddAccountState::_groupDepth(const AccountGroupOption& g) const {
    int depth = 0;
    std::optional<QString> code = g.parentCode;
    std::set<QString> seen{g.code};
    while (code && !seen.count(*code)) {
        const auto parent = _groupByCode(*code);
        if (!parent) break;
        ++depth;
        seen.insert(*code);
        code = parent->parentCode;
    }
    return depth;
}

// Indents by three blanks for each level and adds an arrow below the top level, so a group at
// depth 2 starts with six blanks and the arrow. The result is for display; matching uses
// _groupLabel.
QString AddAccountState::groupDisplayText(const AccountGroupOption& g) const {
    const int depth = _groupDepth(g);
    return QString(depth * 3, u' ') + (depth > 0 ? QStringLiteral("↳ ") : QString()) +
           _groupLabel(g);
}

// The bank group is withheld while a new account is entered. During an edit the full list is
// given, so that whichever group the row holds can be shown.
std::vector<AccountGroupOption> AddAccountState::_selectableGroupsForForm() const {
    if (_editingAccountCode) return _groups;
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (g.code != kBankGroup) out.push_back(g);
    return out;
}

// Searches both language names, whatever language is displayed. When the typed text is just the
// label of the selected group the user has not begun to search, so the whole list is offered
// instead of that one entry.
std::vector<AccountGroupOption> AddAccountState::groupsMatching(const QString& typed) const {
    const auto offered = _selectableGroupsForForm();
    const QString q = typed.trimmed().toLower();
    if (q.isEmpty() || (_selectedGroup && typed == _groupLabel(*_selectedGroup))) return offered;
    std::vector<AccountGroupOption> out;
    for (const auto& g : offered)
        if (g.nameEn.toLower().contains(q) || g.nameHi.toLower().contains(q)) out.push_back(g);
    return out;
}

void AddAccountState::_syncGroupText() {
    _groupTextController = _selectedGroup ? _groupLabel(*_selectedGroup) : QString();
}

void AddAccountState::_onGroupPicked(const AccountGroupOption& g) {
    _selectedGroup = g;
    // Stock is put on the debit side and capital on the credit side. _isCapitalAccount reads
    // _selectedGroup, so the new group has to be stored before it is asked; it also covers direct
    // children of the capital group, while the stock test takes the one code.
    if (g.code == QStringLiteral("GRP_STOCK_IN_HAND")) _openingSide = QStringLiteral("Dr");
    if (_isCapitalAccount()) _openingSide = QStringLiteral("Cr");
    _syncGroupText();
    _changed();
}

// The selection lasts only while the text equals its label. Changing it drops the group, so the
// form cannot be saved under a group other than the one shown, and validateForm then asks for a
// choice.
void AddAccountState::setGroupText(const QString& value) {
    _groupTextController = value;
    if (_selectedGroup && value != _groupLabel(*_selectedGroup)) {
        _selectedGroup.reset();
        _changed();
    }
}

std::vector<AccountGroupOption> AddAccountState::customGroups() const {
    std::vector<AccountGroupOption> out;
    for (const auto& g : _groups)
        if (!g.isSystem) out.push_back(g);
    return out;
}

// Builds the new list in a local and moves it into _groups at the end, so a failed query leaves
// the former list in use. _isLoading is cleared after success and failure alike, unless the object
// is gone by then.
QCoro::Task<> AddAccountState::_loadGroupsFromDatabase() {
    const std::weak_ptr<int> alive = alive_;
    if (!_isLoading) {
        _isLoading = true;
        _changed();
    }
    try {
        auto work0 = [id = companyId](SqliteDatabase& db) {
            return db.query(QStringLiteral("SELECT group_code, name_en, name_hi, nature, "
                                           "under_group_code, is_system FROM account_groups "
                                           "WHERE company_id = ?"),
                            {id});
        };
        auto rows = co_await runOnCompanyDatabase(companyId, work0);
        if (alive.expired()) co_return;
        std::vector<AccountGroupOption> groups;
        for (const auto& r : rows) {
            const QString code = text(r.value(QStringLiteral("group_code")));
            // This group is left out of the list. Groups directly below it lose their parent code
            // and so appear as top-level groups, because a parent code that cannot be found would
            // end the walk in _groupDepth anyway.
            if (code == QStringLiteral("GRP_REVENUE")) continue;
            AccountGroupOption g;
            g.code = code;
            g.nameEn = text(r.value(QStringLiteral("name_en")));
            g.nameHi = text(r.value(QStringLiteral("name_hi")));
            g.nature = text(r.value(QStringLiteral("nature")));
            const QVariant parent = r.value(QStringLiteral("under_group_code"));
            if (parent.isValid() && !parent.isNull() &&
                parent.toString() != QStringLiteral("GRP_REVENUE"))
                g.parentCode = parent.toString();
            g.isSystem = text(r.value(QStringLiteral("is_system"))) == QStringLiteral("Y");
            groups.push_back(std::move(g));
        }
        _groups = std::move(groups);
    } catch (const std::exception& e) {
        if (alive.expired()) co_return;
        qDebug().noquote() << QStringLiteral("Error loading groups: ") +
                                  QString::fromUtf8(e.what());
    }
    _isLoading = false;
    _changed();
}

// Inserts the group, reloads the list and selects the new entry. A call made while another group
// write is running returns a plain GroupResult at once. When the object has gone after the insert
// the result still reports success, since the row is already stored.
QCoro::Task<AddAccountState::GroupResult> AddAccountState::addGroup(
    QString nameEn, QString nameHi, std::optional<AccountGroupOption> parent) {
    const std::weak_ptr<int> alive = alive_;
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    const BusyFlag busy{alive, &_groupWriting};
    nameEn = nameEn.trimmed();
    nameHi = nameHi.trimmed();
    if (nameEn.isEmpty() || !parent)
        co_return GroupResult{false, uiText("acc_name_parent_group_required"), {}};
    // The code is made from the current milliseconds, for example USR_GRP_1700000000000. The
    // nature is taken from the parent, and an empty Hindi name falls back to the English one so
    // that neither language shows a blank label.
    AccountGroupOption g{QStringLiteral("USR_GRP_") + QString::number(Clock::epochMillis()),
                         nameEn,
                         nameHi.isEmpty() ? nameEn : nameHi,
                         parent->nature,
                         parent->code,
                         false};
    try {
        auto work1 = [&g, id = companyId](SqliteDatabase& db) {
            return db.execute(
                QStringLiteral("INSERT INTO account_groups (company_id, group_code, name_en, "
                               "name_hi, nature, under_group_code, is_primary, is_system) "
                               "VALUES (?, ?, ?, ?, ?, ?, 'N', 'N')"),
                {id, g.code, g.nameEn, g.nameHi, g.nature, *g.parentCode});
        };
        co_await runOnCompanyDatabase(companyId, work1);
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    if (alive.expired()) co_return GroupResult{true, {}, g};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, g};
    // Looks the group up in the reloaded list and selects that entry, so the selection reflects
    // the stored row. If it is not there, the first group is chosen instead.
    const auto added = _groupByCode(g.code);
    if (added) {
        _onGroupPicked(*added);
    } else if (!_groups.empty()) {
        _onGroupPicked(_groups.front());
    }
    co_return GroupResult{true, {}, g};
}

// Updates the names only; the code stays, so ledgers and subgroups that refer to it are
// unaffected. System groups are refused here and excluded again in the SQL, which holds even if
// the caller's copy of the group is out of date.
QCoro::Task<AddAccountState::GroupResult> AddAccountState::renameGroup(AccountGroupOption group,
                                                                       QString nameEn,
                                                                       QString nameHi) {
    const std::weak_ptr<int> alive = alive_;
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    const BusyFlag busy{alive, &_groupWriting};
    nameEn = nameEn.trimmed();
    nameHi = nameHi.trimmed();
    if (nameEn.isEmpty() || group.isSystem) co_return GroupResult{};
    try {
        auto work2 = [&, id = companyId](SqliteDatabase& db) {
            return db.execute(QStringLiteral("UPDATE account_groups SET name_en = ?, "
                                             "name_hi = ? WHERE group_code = ? AND "
                                             "company_id = ? AND is_system <> 'Y'"),
                              {nameEn, nameHi.isEmpty() ? nameEn : nameHi, group.code, id});
        };
        const int changed = co_await runOnCompanyDatabase(companyId, work2);
        // No row changed means that the group was deleted meanwhile or is a system group. Throwing
        // sends this through the same handler as a database error, so the user gets a message
        // instead of a false success.
        if (changed == 0) throw DataError(QStringLiteral("the group no longer exists"));
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    // _selectedGroup is a copy and still holds the old names after the reload. It is fetched
    // again, and the text field follows, because setGroupText would otherwise compare against an
    // outdated label.
    if (_selectedGroup && _selectedGroup->code == group.code) {
        _selectedGroup = _groupByCode(group.code);
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_updated_successfully"), _groupByCode(group.code)};
}

// An early answer for the view: an empty string means that nothing stands in the way of deleting.
// A failed query gives an error text, so it counts as a refusal. The answer can be out of date by
// the time of the delete, which is why deleteGroup repeats both checks.
QCoro::Task<QString> AddAccountState::groupDeleteRefusal(AccountGroupOption group) {
    try {
        auto work3 = [&, id = companyId](SqliteDatabase& db) {
            if (db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? LIMIT 1"),
                          {id, group.code}))
                return 1;
            if (db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE company_id = ? "
                                         "AND under_group_code = ? LIMIT 1"),
                          {id, group.code}))
                return 2;
            return 0;
        };
        const int why = co_await runOnCompanyDatabase(companyId, work3);
        if (why == 1) co_return uiText("acc_group_has_accounts_cannot_delete");
        if (why == 2) co_return uiText("acc_group_has_subgroups_cannot_delete");
        co_return QString();
    } catch (const std::exception& e) {
        co_return AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                        {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
    }
}

// Deletes a group that has neither ledgers nor subgroups. The lambda returns the refusal text, and
// an empty text means that the delete was committed; a refusal leaves before commit.
QCoro::Task<AddAccountState::GroupResult> AddAccountState::deleteGroup(AccountGroupOption group) {
    const std::weak_ptr<int> alive = alive_;
    if (_groupWriting) co_return GroupResult{};
    _groupWriting = true;
    const BusyFlag busy{alive, &_groupWriting};
    if (group.isSystem) co_return GroupResult{};
    try {
        auto work4 = [&, id = companyId](SqliteDatabase& db) -> QString {
            // The check and the delete in one transaction, so no ledger slips in between.
            SqlTransaction txn(db, TransactionMode::Immediate);
            if (db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "group_code = ? LIMIT 1"),
                          {id, group.code}))
                return uiText("acc_group_has_accounts_cannot_delete");
            if (db.scalar(QStringLiteral("SELECT 1 FROM account_groups WHERE company_id = ? "
                                         "AND under_group_code = ? LIMIT 1"),
                          {id, group.code}))
                return uiText("acc_group_has_subgroups_cannot_delete");
            db.execute(QStringLiteral("DELETE FROM account_groups WHERE group_code = ? AND "
                                      "company_id = ? AND is_system <> 'Y'"),
                       {group.code, id});
            txn.commit();
            return QString();
        };
        const QString refusal = co_await runOnCompanyDatabase(companyId, work4);
        if (!refusal.isEmpty()) co_return GroupResult{false, refusal, {}};
    } catch (const std::exception& e) {
        co_return GroupResult{
            false,
            AppStrings::template_(QStringLiteral("acc_group_save_failed_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}}),
            {}};
    }
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    co_await _loadGroupsFromDatabase();
    if (alive.expired()) co_return GroupResult{true, {}, {}};
    // The deleted group must not stay selected, or the next save would store a ledger under a code
    // that no longer exists.
    if (_selectedGroup && _selectedGroup->code == group.code) {
        _selectedGroup.reset();
        _syncGroupText();
        _changed();
    }
    co_return GroupResult{true, uiText("acc_group_deleted_successfully"), {}};
}

// ---- loading --------------------------------------------------------------------------

void AddAccountState::_loadCompanyMsmeStatus() {
    // Both the switch and a number that is not blank are needed. With the switch on but no number
    // stored, payment terms are not required of debtors.
    auto& prefs = PreferenceStore::instance();
    const bool shows =
        prefs.getBool(companyId + QStringLiteral("_show_msme_number")).value_or(false);
    const QString number =
        prefs.getString(companyId + QStringLiteral("_msme")).value_or(QString()).trimmed();
    _companyShowsMsme = shows && !number.isEmpty();
}

void AddAccountState::_loadAssetCategories() {
    // A failure is logged and the form still opens; the category list then keeps what it held
    // before.
    try {
        _assetCategories = DepreciationRateService::loadGroupedByCategory();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Depreciation CSV load error: ") +
                                  QString::fromUtf8(e.what());
    }
}

// Sums the signed openings of the company's ledgers, leaving out the account being edited, because
// _liveDiffInBooks adds its value from the form. With stored openings of 1000, -400 and -600,
// editing the second gives a baseline of 400, and the form's 400 Cr brings the difference to 0. It
// has to run again whenever _editingAccountCode changes.
QCoro::Task<> AddAccountState::_loadDiffBaseline() {
    const std::weak_ptr<int> alive = alive_;
    try {
        auto work5 = [id = companyId, skip = _editingAccountCode](SqliteDatabase& db) {
            double total = 0;
            for (const auto& r : db.query(QStringLiteral("SELECT account_code, "
                                                         "opening_balance FROM ledgers "
                                                         "WHERE company_id = ?"),
                                          {id})) {
                if (skip && text(r.value(QStringLiteral("account_code"))) == *skip) continue;
                total += r.value(QStringLiteral("opening_balance")).toDouble();
            }
            return total;
        };
        const double sum = co_await runOnCompanyDatabase(companyId, work5);
        if (alive.expired()) co_return;
        _diffBaseline = sum;
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading diff baseline: ") +
                                  QString::fromUtf8(e.what());
    }
}

// The order matters: seeding creates the default rows that the group query then reads, and
// _applyRow needs both the groups and the asset categories to find its selections. newAccount is
// also the answer when no code was given, when the row is not found, when loading fails or when
// the object has gone.
QCoro::Task<AddAccountState::OpenResult> AddAccountState::_initAndLoadData() {
    const std::weak_ptr<int> alive = alive_;
    _loadCompanyMsmeStatus();
    _loadAssetCategories();
    try {
        auto work6 = [id = companyId](SqliteDatabase& db) {
            DefaultAccountsData::seedCompany(db, id);
            return 0;
        };
        co_await runOnCompanyDatabase(companyId, work6);
        if (alive.expired()) co_return OpenResult::newAccount;
        co_await _loadGroupsFromDatabase();
        if (alive.expired()) co_return OpenResult::newAccount;
        // Has its own handler, so that a failure to read the TDS sections does not stop the rest
        // of the loading.
        try {
            _tdsSections = TdsMasterService::loadAll();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("TDS master load error: ") +
                                      QString::fromUtf8(e.what());
        }
        co_await _loadDiffBaseline();
        if (alive.expired() || !editAccountCode) co_return OpenResult::newAccount;
        auto work7 = [id = companyId, code = *editAccountCode](SqliteDatabase& db) {
            return db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ? AND "
                                           "account_code = ? LIMIT 1"),
                            {id, code});
        };
        const auto rows = co_await runOnCompanyDatabase(companyId, work7);
        if (alive.expired() || rows.empty()) co_return OpenResult::newAccount;
        co_return co_await _startEdit(rows.front());
    } catch (const std::exception& e) {
        if (alive.expired()) co_return OpenResult::newAccount;
        qDebug().noquote() << QStringLiteral("Error in _initAndLoadData: ") +
                                  QString::fromUtf8(e.what());
        // An exception can leave the loading flag set, for instance when seeding fails before the
        // groups are loaded. It is cleared here so that the form does not stay in its loading
        // state.
        _isLoading = false;
        _changed();
    }
    co_return OpenResult::newAccount;
}

// Copies a ledger row into the fields directly and not through the setters, so no redraw is
// announced and no lookup starts halfway. _groups and _assetCategories must be loaded beforehand.
// The opening bills and bank items are loaded separately by _startEdit.
void AddAccountState::_applyRow(const QVariantMap& row) {
    const auto str = [&](const char* key) { return text(row.value(QString::fromLatin1(key))); };
    _editingAccountCode = str("account_code");
    _nameController = str("name_en").toUpper();
    const double v = row.value(QStringLiteral("opening_balance")).toDouble();
    // Splits the signed balance into side and size: -2500 becomes Cr and 2500.0, and zero becomes
    // Dr. _writeAccount puts the two together again.
    _openingSide = v >= 0 ? QStringLiteral("Dr") : QStringLiteral("Cr");
    _openingBalanceController = amountText(v);
    _phoneController = str("phone");
    _emailController = str("email");
    _verifiedGstin = str("gstin_verified");
    _gstinController = str("gstin");
    // Detection may fill in the state from the GSTIN, but the stored state is assigned further
    // down and replaces it. The PAN column is read only when the GSTIN is not valid, since a valid
    // one supplies the PAN itself.
    _handleGstStateDetection();
    _validatePartyGstFormat();
    if (!_gstinValid) {
        _panController = str("pan_no");
        _validatePanFormat();
    }
    _addressController = str("address");
    _pincodeController = str("pincode");
    _cityController = str("city");
    _stateController = str("state");
    const QVariant msme = row.value(QStringLiteral("msme_no"));
    _msmeNoController = text(msme).toUpper();
    // Being registered is recorded by the column not being NULL, so an empty string still counts.
    // _writeAccount keeps to this by storing NULL for parties that are not registered.
    _isMsmeRegistered = msme.isValid() && !msme.isNull();
    _transporterDeclaration = row.value(QStringLiteral("transporter_declaration")).toInt() == 1;
    const QVariant days = row.value(QStringLiteral("payment_terms_days"));
    _paymentTermsController =
        days.isValid() && !days.isNull() ? QString::number(days.toLongLong()) : QString();
    _bankAccountNoController = str("bank_account_no");
    _ifscController = str("bank_ifsc_code");
    _branchAddressController = str("bank_branch_address");
    _netBankingUrlController = str("net_banking_url");
    // Clearing the remembered suggestion marks the stored address as not suggested, so a later
    // change of the IFSC does not replace it.
    _autoNetBankingUrl.clear();
    const QVariant group = row.value(QStringLiteral("group_code"));
    if (group.isValid() && !group.isNull()) {
        // A group code that is not in the list, such as the one _loadGroupsFromDatabase leaves
        // out, falls back to the first group. The side is set to credit once the group is known,
        // because capital accounts are credit whatever the sign of the row.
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
        // The row stores just the asset code, so the category is found by searching the loaded
        // rates. The first match wins, and with no match both selections stay empty and
        // validateForm asks for them.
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
        // Saved rows hold a date with time and milliseconds; text that this reading rejects is
        // tried as a plain date at midnight. A stored date counts as chosen, so editing the
        // opening amount does not move it.
        QDateTime d = QDateTime::fromString(purchase, Qt::ISODateWithMs);
        if (!d.isValid()) d = QDateTime(QDate::fromString(purchase, Qt::ISODate), QTime(0, 0));
        if (d.isValid()) {
            _purchaseDate = d;
            _purchaseDateChosen = true;
        }
    }
}

// Fills the form from a ledger row, then loads the baseline without this account, and then its
// opening bills and bank items. A bank account is turned away before any field is changed, so the
// form keeps its contents.
QCoro::Task<AddAccountState::OpenResult> AddAccountState::_startEdit(QVariantMap row) {
    const std::weak_ptr<int> alive = alive_;
    if (text(row.value(QStringLiteral("group_code"))) == kBankGroup)
        co_return OpenResult::bankAccount;
    _applyRow(row);
    _changed();
    // Filling the PIN from the row runs its listener as typing does.
    _handlePincodeAutoFetch();
    // Runs after _applyRow has set _editingAccountCode, since that is the account to be left out
    // of the sum.
    co_await _loadDiffBaseline();
    if (alive.expired()) co_return OpenResult::editing;
    const QString code = *_editingAccountCode;
    try {
        auto work8 = [id = companyId, code](SqliteDatabase& db) {
            return std::make_pair(
                db.query(QStringLiteral("SELECT id, bill_ref, bill_date, amount FROM "
                                        "opening_balance_bills WHERE company_id = ? AND "
                                        "account_code = ? ORDER BY bill_date ASC"),
                         {id, code}),
                db.query(QStringLiteral("SELECT id, item_type, ref_no, ref_date, amount "
                                        "FROM opening_balance_bank_items WHERE company_id = "
                                        "? AND account_code = ? ORDER BY ref_date ASC"),
                         {id, code}));
        };
        auto [bills, items] = co_await runOnCompanyDatabase(companyId, work8);
        // During the wait the form may have been reset or switched to another account. The rows
        // belong to the code that was asked for and are dropped if the form has moved on.
        if (alive.expired() || _editingAccountCode != code) co_return OpenResult::editing;
        _openingBills.clear();
        for (const auto& r : bills)
            _openingBills.push_back({r.value(QStringLiteral("id")).toLongLong(),
                                     text(r.value(QStringLiteral("bill_ref"))),
                                     storedDate(r.value(QStringLiteral("bill_date"))),
                                     r.value(QStringLiteral("amount")).toDouble()});
        _issuedItems.clear();
        _depositedItems.clear();
        for (const auto& r : items) {
            const UnclearedBankItem item{r.value(QStringLiteral("id")).toLongLong(),
                                         text(r.value(QStringLiteral("ref_no"))),
                                         storedDate(r.value(QStringLiteral("ref_date"))),
                                         r.value(QStringLiteral("amount")).toDouble()};
            // One table holds both kinds of item, and the type decides which list a row goes to.
            // _persistBankBreakdown writes the type back from the list that the item is in.
            const QString type = text(r.value(QStringLiteral("item_type")));
            if (type == QStringLiteral("ISSUED")) _issuedItems.push_back(item);
            if (type == QStringLiteral("DEPOSITED")) _depositedItems.push_back(item);
        }
        _changed();
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error loading opening rows: ") +
                                  QString::fromUtf8(e.what());
    }
    co_return OpenResult::editing;
}

// Returns the form to an empty new entry on the debit side. The editing code has to be reset
// before the baseline is loaded, so that no account is left out of the sum. The GSTIN and PAN
// flags are cleared by hand because the fields are emptied without their setters.
QCoro::Task<> AddAccountState::_resetFormForNewEntry() {
    for (QString* s : {&_nameController, &_openingBalanceController, &_phoneController,
                       &_emailController, &_gstinController, &_panController, &_addressController,
                       &_pincodeController, &_cityController, &_stateController, &_msmeNoController,
                       &_paymentTermsController, &_bankAccountNoController, &_ifscController,
                       &_branchAddressController, &_netBankingUrlController})
        s->clear();
    _openingBills.clear();
    _issuedItems.clear();
    _depositedItems.clear();
    _openingSide = QStringLiteral("Dr");
    _gstinValid = _panValid = _isMsmeRegistered = _transporterDeclaration = _purchaseDateChosen =
        false;
    _verifiedGstin.clear();
    _autoNetBankingUrl.clear();
    _detectedState.clear();
    _selectedGroup.reset();
    _selectedAssetCategory.reset();
    _selectedAssetRate.reset();
    _purchaseDate.reset();
    _editingAccountCode.reset();
    _syncGroupText();
    _changed();
    co_await _loadDiffBaseline();
}

// ---- checks ---------------------------------------------------------------------------

QMap<QString, QString> AddAccountState::validateForm() const {
    // Maps each failing field to a text key, not to the text itself; an empty map means that the
    // form may be saved. A later entry for the same field replaces an earlier one. Contact, tax
    // and payment checks apply to debtors and creditors only.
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
        // The purchase date of an asset is not checked here; _saveAccount tests it separately and
        // reports it as a message for the whole form.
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
        // A valid GSTIN already contains the PAN, so the field is checked only without one. A
        // party therefore has to give either a valid GSTIN or a PAN.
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
    // The net-banking address may be left blank; it has to be readable only when something was
    // entered.
    if (_isBankAccount() && _shouldShowOpeningBalance() &&
        !_netBankingUrlController.trimmed().isEmpty() &&
        !BankNetBanking::parse(_netBankingUrlController))
        fail("netBanking", "acc_net_banking_invalid");
    return e;
}

QString AddAccountState::savedBody(const QString& paymentNote) {
    // The note is put into the template as it is, so it brings its own leading blank, as the one
    // built in _writeAccount does.
    return AppStrings::template_(QStringLiteral("acc_account_saved_body_template"),
                                 {{QStringLiteral("printMsg"), paymentNote}});
}

// ---- save -----------------------------------------------------------------------------

QCoro::Task<AddAccountState::SaveResult> AddAccountState::_saveAccount() {
    using Kind = SaveResult::Kind;
    // A second press while a save is running ends here. The flag is set further down, after the
    // checks, and no wait lies between the two points.
    if (_isSaving) co_return SaveResult{Kind::busy, {}, {}, false, {}, {}};
    const std::weak_ptr<int> alive = alive_;
    SaveResult result;
    result.fieldErrors = validateForm();
    if (!result.fieldErrors.isEmpty()) co_return result;
    if (!_selectedGroup) {
        result.message = uiText("acc_please_select_group");
        co_return result;
    }
    // validateForm reports the missing asset type by field, but the purchase date is tested only
    // here. _writeAccount dereferences both without asking again, so it must not be reached
    // without them.
    if (_isFixedAsset() && (!_selectedAssetRate || !_purchaseDate)) {
        result.message = uiText("acc_asset_type_date_required");
        co_return result;
    }
    _isSaving = true;
    _changed();
    try {
        auto work9 = [this](SqliteDatabase& db) { return _writeAccount(db); };
        result = co_await runOnCompanyDatabase(companyId, work9);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error saving ledger: ") + QString::fromUtf8(e.what());
        // Starts from a fresh result, so nothing left over from an earlier step is reported along
        // with the failure.
        result = SaveResult{};
        result.kind = Kind::failed;
        result.message =
            AppStrings::template_(QStringLiteral("acc_failed_to_save_account_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
    }
    if (alive.expired()) co_return result;
    _isSaving = false;
    // The callback is for newly inserted accounts and not for updates. _isSaving is cleared first,
    // so code reached from the callback already sees the save as finished.
    if (result.kind == Kind::inserted && onSaved) onSaved(_nameController.trimmed());
    _changed();
    co_return result;
}

// Does the whole save in one transaction. Refusals return or throw before commit, so a ledger is
// not stored without its bills, bank items and log entry. Callers must have run the checks in
// _saveAccount first, since the group, asset rate and purchase date are dereferenced here.
AddAccountState::SaveResult AddAccountState::_writeAccount(SqliteDatabase& db) {
    using Kind = SaveResult::Kind;
    SaveResult result;
    const QString name = _nameController.trimmed();
    const double amount = parseAmount(_openingBalanceController);
    // Debits are stored as positive and credits as negative amounts: 2500 Cr becomes -2500. The
    // sum in _loadDiffBaseline depends on this sign.
    const double signedOpening = _openingSide == QStringLiteral("Cr") ? -amount : amount;
    const bool party = _isDebtorOrCreditor();
    std::optional<qint64> paymentDays;
    if (party && !_paymentTermsController.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 n = _paymentTermsController.trimmed().toLongLong(&ok);
        if (ok) paymentDays = n;
    }
    const bool asset = _isFixedAsset();
    const std::optional<QString> assetCode =
        asset ? std::optional<QString>(_selectedAssetRate->assetCode) : std::nullopt;
    const std::optional<QString> blockId =
        asset ? std::optional<QString>(_selectedAssetRate->blockId) : std::nullopt;
    const QVariant rate = asset ? QVariant(_selectedAssetRate->ratePercent) : QVariant();
    const std::optional<QString> purchaseDate =
        asset ? std::optional<QString>(
                    _purchaseDate->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")))
              : std::nullopt;
    // The current value of an asset starts as its unsigned opening amount; other accounts get
    // NULL.
    const QVariant currentValue = asset ? QVariant(amount) : QVariant();
    const QString gstinUpper = _gstinController.trimmed().toUpper();
    const bool bankDetails = _hasBankDetails();
    const bool bank = _isBankAccount();
    const auto trimmed = [](const QString& s) { return s.trimmed(); };

    // Log entries written by this save carry the same batch id, which ties the ledger and its
    // depreciation ledger together.
    const QString batch = SyncLogHelper::newBatchId();
    SqlTransaction txn(db, TransactionMode::Immediate);
    // The name check inside the save's own transaction: a second window, or a second press,
    // cannot slip the same name in between.
    for (const auto& r : db.query(QStringLiteral("SELECT account_code, name_en FROM ledgers "
                                                 "WHERE company_id = ?"),
                                  {companyId})) {
        // The account being edited is passed over, or saving it under its own unchanged name would
        // be refused.
        if (_editingAccountCode &&
            text(r.value(QStringLiteral("account_code"))) == *_editingAccountCode)
            continue;
        // Compared in code because the folding of white space and case is done by normalizedName.
        // On a match the function returns before commit, and focusName tells the view to go back
        // to the name field.
        if (normalizedName(text(r.value(QStringLiteral("name_en")))) == normalizedName(name)) {
            result.message = uiText("acc_duplicate_name");
            result.focusName = true;
            return result;
        }
    }

    // The order must match the names in columns below, 24 of each; a value added in one place and
    // not at the same position in the other would end up in the wrong column. Fields that do not
    // apply to the chosen group are stored as NULL, even if text is left from an earlier choice.
    const QVariantList values{
        name,
        name,
        _selectedGroup->code,
        _shouldShowOpeningBalance() ? signedOpening : 0.0,
        trimmed(_phoneController),
        trimmed(_emailController),
        gstinUpper,
        party ? QVariant(_panController.trimmed().toUpper()) : QVariant(),
        party && _transporterDeclaration ? 1 : 0,
        trimmed(_addressController),
        trimmed(_pincodeController),
        trimmed(_cityController),
        trimmed(_stateController),
        _isMsmeRegistered ? QVariant(_msmeNoController.trimmed().toUpper()) : QVariant(),
        paymentDays ? QVariant(*paymentDays) : QVariant(),
        orNull(assetCode),
        orNull(blockId),
        rate,
        orNull(purchaseDate),
        bankDetails ? QVariant(trimmed(_bankAccountNoController)) : QVariant(),
        bankDetails ? QVariant(_ifscController.trimmed().toUpper()) : QVariant(),
        bank ? QVariant(trimmed(_netBankingUrlController)) : QVariant(),
        !_verifiedGstin.isEmpty() && _verifiedGstin == gstinUpper ? QVariant(_verifiedGstin)
                                                                  : QVariant(),
        bank ? QVariant(trimmed(_branchAddressController)) : QVariant(),
    };
    // Shared by the insert and the update. The update splits it at a comma with one blank, so that
    // separator has to stay uniform, also where the string pieces join.
    static const QString columns = QStringLiteral(
        "name_en, name_hi, group_code, opening_balance, phone, email, gstin, pan_no, "
        "transporter_declaration, address, pincode, city, state, msme_no, payment_terms_days, "
        "asset_code, block_id, depreciation_rate, purchase_date, bank_account_no, "
        "bank_ifsc_code, net_banking_url, gstin_verified, bank_branch_address");

    if (!_editingAccountCode) {
        const QString code = QStringLiteral("USR_ACC_") + QString::number(Clock::epochMillis());
        // Two keys, the 24 shared values and the current value make the 27 placeholders of the
        // statement below.
        QVariantList params{companyId, code};
        params << values << currentValue;
        db.execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, ") + columns +
                       QStringLiteral(", current_wdv, is_system, is_gst_ledger) VALUES (?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                      "?, ?, ?, ?, ?, ?, ?, 'N', 0)"),
                   params);
        SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                QStringLiteral("ledgers"), std::nullopt, code);
        // The account code is new, so there are no stored bills to remove, and the Refusal for a
        // settled bill has nothing to arise from on this path.
        _persistOpeningBillBreakdown(db, code);
        _persistBankBreakdown(db, code);
        // A new asset gets a companion ledger under the same code with _DEP added, such as
        // USR_ACC_1700000000000_DEP. _deleteAccount finds it again by that suffix. OR IGNORE
        // leaves an existing row as it is.
        if (asset) {
            const QString dep = code + QStringLiteral("_DEP");
            db.execute(QStringLiteral("INSERT OR IGNORE INTO ledgers (company_id, account_code, "
                                      "name_en, name_hi, group_code, is_system, is_gst_ledger, "
                                      "opening_balance) VALUES (?, ?, ?, ?, 'GRP_DEPRECIATION', "
                                      "'Y', 0, 0.0)"),
                       {companyId, dep, QString(QStringLiteral("Depreciation - ") + name),
                        QString(QStringLiteral("मूल्यह्रास - ") + name)});
            SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("INSERT"),
                                    QStringLiteral("ledgers"), std::nullopt, dep);
        }
        // The commit comes before the result is marked as inserted, so a failing commit cannot be
        // reported as a saved account.
        txn.commit();
        result.kind = Kind::inserted;
        result.code = code;
        if (paymentDays)
            result.paymentNote = QStringLiteral(" (Payment Terms: ") +
                                 QString::number(*paymentDays) + QStringLiteral(" Days)");
        return result;
    }

    const QString code = *_editingAccountCode;
    // Turns the shared column list into "name = ?" pairs, in the same order as values.
    QStringList sets = columns.split(QStringLiteral(", "));
    for (QString& c : sets) c += QStringLiteral(" = ?");
    // The depreciation run carries the written-down value from year to year: once it has run,
    // an edit of the account must not put the cost back.
    sets << QStringLiteral(
        "current_wdv = CASE WHEN EXISTS (SELECT 1 FROM asset_depreciation_schedule s WHERE "
        "s.company_id = ledgers.company_id AND s.account_code = ledgers.account_code) THEN "
        "current_wdv ELSE ? END");
    QVariantList params = values;
    // Follows the order of the placeholders: the value for the ELSE branch stands in the SET part,
    // so it precedes the code and the company of the WHERE clause.
    params << currentValue << code << companyId;
    const int changed =
        db.execute(QStringLiteral("UPDATE ledgers SET ") + sets.join(QStringLiteral(", ")) +
                       QStringLiteral(" WHERE account_code = ? AND company_id = ?"),
                   params);
    // The row may have been deleted while the form was open. Without this test the bills and bank
    // items below would be written for a ledger that is gone.
    if (changed == 0) throw DataError(QStringLiteral("the account no longer exists"));
    try {
        _persistOpeningBillBreakdown(db, code);
    } catch (const Refusal& r) {
        // Returning here skips the commit, so the ledger update made just above is not kept
        // either, and the user sees which bill stands in the way.
        result.message = r.message;
        return result;
    }
    _persistBankBreakdown(db, code);
    SyncLogHelper::logEntry(txn, batch, companyId, QStringLiteral("UPDATE"),
                            QStringLiteral("ledgers"), std::nullopt, code);
    txn.commit();
    result.kind = Kind::updated;
    result.code = code;
    result.message = uiText("acc_account_updated_successfully");
    return result;
}

// Brings the stored bills in line with the form. With stored ids 1, 2 and 3 and a form holding 1,
// 3 and a new bill, 2 is deleted, 1 and 3 are updated in place and the new one is inserted.
// Keeping the ids matters because clearance entries refer to them.
void AddAccountState::_persistOpeningBillBreakdown(SqliteDatabase& db, const QString& code) {
    // The bills take the side of the account's opening balance, so switching between Dr and Cr
    // rewrites it on the kept bills too.
    const QString side =
        _openingSide == QStringLiteral("Cr") ? QStringLiteral("CR") : QStringLiteral("DR");
    std::map<qint64, QString> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id, bill_ref FROM opening_balance_bills "
                                                 "WHERE company_id = ? AND account_code = ?"),
                                  {companyId, code}))
        stored[r.value(QStringLiteral("id")).toLongLong()] =
            text(r.value(QStringLiteral("bill_ref")));
    std::set<qint64> kept;
    // An id counts as kept only if it is still stored for this account. A bill in the form whose
    // row has gone meanwhile is inserted again further down instead of updating nothing.
    for (const auto& b : _openingBills)
        if (b.id && stored.count(*b.id)) kept.insert(*b.id);
    for (const auto& [id, ref] : stored) {
        if (kept.count(id)) continue;
        // A bill that a live payment or receipt settles keeps that settlement's reference.
        const bool settled =
            db.scalar(QStringLiteral("SELECT 1 FROM payment_clearance_entries c JOIN "
                                     "payment_voucher_master p ON p.id = c.payment_voucher_id "
                                     "WHERE c.against_opening_bill_id = ? AND "
                                     "COALESCE(p.is_cancelled, 0) = 0 LIMIT 1"),
                      {id})
                .has_value();
        if (settled)
            throw Refusal{AppStrings::template_(QStringLiteral("acc_opening_bill_in_use_template"),
                                                {{QStringLiteral("ref"), ref}})};
        db.execute(QStringLiteral("DELETE FROM opening_balance_bills WHERE id = ?"), {id});
    }
    for (const auto& b : _openingBills) {
        if (b.id && kept.count(*b.id)) {
            db.execute(QStringLiteral("UPDATE opening_balance_bills SET bill_ref = ?, bill_date = "
                                      "?, amount = ?, dr_cr = ? WHERE id = ?"),
                       {b.billRef, isoDate(b.billDate), b.amount, side, *b.id});
        } else {
            db.execute(QStringLiteral("INSERT INTO opening_balance_bills (company_id, "
                                      "account_code, bill_ref, bill_date, amount, dr_cr) VALUES "
                                      "(?, ?, ?, ?, ?, ?)"),
                       {companyId, code, b.billRef, isoDate(b.billDate), b.amount, side});
        }
    }
}

// The same comparison of stored and kept ids as for the bills, but without a refusal. Ids are
// gathered from both lists together, so an item moved from one list to the other keeps its row and
// gets the new type.
void AddAccountState::_persistBankBreakdown(SqliteDatabase& db, const QString& code) {
    std::set<qint64> stored;
    for (const auto& r : db.query(QStringLiteral("SELECT id FROM opening_balance_bank_items "
                                                 "WHERE company_id = ? AND account_code = ?"),
                                  {companyId, code}))
        stored.insert(r.value(QStringLiteral("id")).toLongLong());
    std::set<qint64> kept;
    for (const auto* list : {&_issuedItems, &_depositedItems})
        for (const auto& item : *list)
            if (item.id && stored.count(*item.id)) kept.insert(*item.id);
    for (qint64 id : stored)
        if (!kept.count(id))
            db.execute(QStringLiteral("DELETE FROM opening_balance_bank_items WHERE id = ?"), {id});
    const std::pair<const std::vector<UnclearedBankItem>*, QString> lists[] = {
        {&_issuedItems, QStringLiteral("ISSUED")}, {&_depositedItems, QStringLiteral("DEPOSITED")}};
    for (const auto& [list, type] : lists) {
        for (const auto& item : *list) {
            // A kept row keeps its clearing date: only the reconciliation sets it.
            if (item.id && kept.count(*item.id)) {
                db.execute(QStringLiteral("UPDATE opening_balance_bank_items SET item_type = ?, "
                                          "ref_no = ?, ref_date = ?, amount = ? WHERE id = ?"),
                           {type, item.refNo, isoDate(item.refDate), item.amount, *item.id});
            } else {
                // A new item starts with no clearing date, so it counts as not yet cleared.
                db.execute(QStringLiteral("INSERT INTO opening_balance_bank_items (company_id, "
                                          "account_code, item_type, ref_no, ref_date, amount, "
                                          "clr_date) VALUES (?, ?, ?, ?, ?, ?, NULL)"),
                           {companyId, code, type, item.refNo, isoDate(item.refDate), item.amount});
            }
        }
    }
}

// ---- delete ---------------------------------------------------------------------------

QCoro::Task<AddAccountState::DeleteResult> AddAccountState::_deleteAccount(QString accountCode) {
    // Deletes the ledger and, if it has one, its depreciation ledger. The lambda returns false
    // when either is still in use and throws when the account is missing or is a bank account. The
    // checks and the deletes share one transaction, so a voucher cannot be added between them.
    const std::weak_ptr<int> alive = alive_;
    DeleteResult result;
    try {
        auto work10 = [&, id = companyId](SqliteDatabase& db) {
            SqlTransaction txn(db, TransactionMode::Immediate);
            const auto group = db.scalar(QStringLiteral("SELECT group_code FROM ledgers "
                                                        "WHERE company_id = ? AND "
                                                        "account_code = ?"),
                                         {id, accountCode});
            if (!group) throw DataError(QStringLiteral("the account no longer exists"));
            if (group->toString() == kBankGroup)
                throw DataError(QStringLiteral("bank accounts are kept in company set-up"));
            const QString dep = accountCode + QStringLiteral("_DEP");
            const bool hasDep =
                db.scalar(QStringLiteral("SELECT 1 FROM ledgers WHERE company_id = ? AND "
                                         "account_code = ?"),
                          {id, dep})
                    .has_value();
            // Depreciation entries may be booked on the companion ledger while the asset ledger
            // itself has none, so both are checked before either is removed.
            if (ledgerInUse(db, id, accountCode) || (hasDep && ledgerInUse(db, id, dep)))
                return false;
            const QString batch = SyncLogHelper::newBatchId();
            db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ? AND "
                                      "company_id = ?"),
                       {accountCode, id});
            SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("DELETE"),
                                    QStringLiteral("ledgers"), std::nullopt, accountCode);
            if (hasDep) {
                db.execute(QStringLiteral("DELETE FROM ledgers WHERE account_code = ? AND "
                                          "company_id = ?"),
                           {dep, id});
                SyncLogHelper::logEntry(txn, batch, id, QStringLiteral("DELETE"),
                                        QStringLiteral("ledgers"), std::nullopt, dep);
            }
            txn.commit();
            return true;
        };
        const bool deleted = co_await runOnCompanyDatabase(companyId, work10);
        if (!deleted) {
            result.message = uiText("acc_account_in_use_cannot_delete");
            co_return result;
        }
    } catch (const std::exception& e) {
        result.message =
            AppStrings::template_(QStringLiteral("acc_failed_to_save_account_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
        co_return result;
    }
    result.ok = true;
    result.message = uiText("acc_account_deleted_successfully");
    if (alive.expired()) co_return result;
    // If the deleted account is the one in the form, the form is emptied, or saving it would fail
    // on a missing row. That reset reloads the baseline as well; otherwise it is reloaded here,
    // since the deleted opening no longer counts.
    if (_editingAccountCode == accountCode) {
        result.formReset = true;
        co_await _resetFormForNewEntry();
    } else {
        co_await _loadDiffBaseline();
    }
    co_return result;
}

// ---- existing accounts ----------------------------------------------------------------

QCoro::Task<std::vector<QVariantMap>> AddAccountState::existingAccounts() {
    // Has no handler of its own, so a database error reaches whoever awaits the task.
    auto work11 = [id = companyId](SqliteDatabase& db) {
        return db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ?"), {id});
    };
    auto rows = co_await runOnCompanyDatabase(companyId, work11);
    co_return CompanyTdsHelper::filterLedgers(rows);
}

std::vector<QVariantMap> AddAccountState::searchAccounts(const std::vector<QVariantMap>& rows,
                                                         const QString& search) {
    // Matches part of the name or of the account code without regard to case, and keeps the order
    // of the rows. An empty search returns them unchanged. It works on rows already loaded and
    // does not query the database.
    const QString q = search.trimmed().toLower();
    if (q.isEmpty()) return rows;
    std::vector<QVariantMap> out;
    for (const auto& r : rows)
        if (text(r.value(QStringLiteral("name_en"))).toLower().contains(q) ||
            text(r.value(QStringLiteral("account_code"))).toLower().contains(q))
            out.push_back(r);
    return out;
}

QCoro::Task<QStringList> AddAccountState::_otherAccountNames() {
    // The account being edited is left out, so that a comparison with these names does not report
    // it as a duplicate of itself. The code is copied into the lambda, which fixes the account
    // even if the form changes during the query.
    auto work12 = [id = companyId, skip = _editingAccountCode](SqliteDatabase& db) {
        QStringList names;
        for (const auto& r : db.query(QStringLiteral("SELECT account_code, name_en FROM "
                                                     "ledgers WHERE company_id = ?"),
                                      {id}))
            if (!skip || text(r.value(QStringLiteral("account_code"))) != *skip)
                names << text(r.value(QStringLiteral("name_en")));
        return names;
    };
    co_return co_await runOnCompanyDatabase(companyId, work12);
}

// ---- fills from outside ---------------------------------------------------------------

QCoro::Task<> AddAccountState::_handlePincodeAutoFetch() {
    // Looks up city and state once six characters are present. Remembering the last PIN asked for
    // keeps a repeated event with the same text from starting another lookup.
    const QString pin = _pincodeController.trimmed();
    if (pin.size() != 6 || pin == _lastPincodeLookedUp) co_return;
    // A PIN never begins with 0 and holds only digits: anything else is not asked for.
    if (!PincodeLookup::isAskable(pin)) co_return;
    const std::weak_ptr<int> alive = alive_;
    _lastPincodeLookedUp = pin;
    // The mark applies to one lookup, so it is read and cleared before the wait. When the city
    // came from a verified taxpayer the answer still arrives, but it does not replace city and
    // state.
    const bool fromVerification = _cityFromVerification;
    _cityFromVerification = false;
    // Counts lookups because a second PIN can be entered before the first is answered. With two
    // running, the first answer lowers the count to 1 and the loading sign stays; the second
    // lowers it to 0 and the sign goes.
    ++pincodeInFlight_;
    _pincodeLoading = true;
    _changed();
    const PincodeLookup::Answer answer = co_await PincodeLookup::instance().lookUp(pin);
    if (alive.expired()) co_return;
    // An answer for a PIN the field no longer holds would overwrite the newer PIN's place.
    const bool current = _pincodeController.trimmed() == pin;
    if (answer.outcome == PincodeLookup::Outcome::failed) {
        qDebug().noquote() << QStringLiteral("Error fetching pincode: ") + answer.error;
        // Forgetting the PIN after a failure lets the same one be asked for again. If a newer PIN
        // has been recorded in the meantime, that record is left alone.
        if (_lastPincodeLookedUp == pin) _lastPincodeLookedUp.clear();
    } else if (answer.outcome == PincodeLookup::Outcome::found && current && !fromVerification) {
        _cityController = answer.city;
        _stateController = answer.state;
    }
    _pincodeLoading = --pincodeInFlight_ > 0;
    _changed();
}

// Scanned values replace what the form holds, while missing or blank ones leave it as it is. If
// the current group is not a party group, Sundry Creditors is selected, or the first group when
// that is not in the list.
void AddAccountState::applyScannedParty(const ScannedPartyResult& r) {
    if (!_isDebtorOrCreditor() && !_groups.empty()) {
        const auto creditors = _groupByCode(QStringLiteral("GRP_SUNDRY_CREDITORS"));
        _selectedGroup = creditors ? *creditors : _groups.front();
        _syncGroupText();
    }
    const auto filled = [](const std::optional<QString>& v) {
        return v && !v->trimmed().isEmpty();
    };
    if (filled(r.name)) _nameController = r.name->toUpper();
    if (filled(r.address)) _addressController = *r.address;
    if (filled(r.city)) _cityController = *r.city;
    if (filled(r.state)) _stateController = *r.state;
    if (filled(r.phone)) _phoneController = *r.phone;
    // Goes through the setters, so the PAN and state are derived and the PIN is looked up. These
    // calls come after the plain fields: a state known from the GSTIN replaces the scanned one,
    // and a PIN that is found later replaces city and state.
    if (filled(r.gstin)) setGstin(r.gstin->toUpper());
    if (filled(r.pincode)) setPincode(*r.pincode);
    _changed();
}

// Unlike a scan, this fills only fields that are still blank. The verified number is kept for an
// active taxpayer; for an inactive one it is cleared, so the tick does not appear and the save
// stores no verification.
void AddAccountState::applyVerifiedTaxpayer(const VerifiedTaxpayer& tp) {
    _verifiedGstin = tp.active ? tp.gstin : QString();
    if (_nameController.trimmed().isEmpty()) _nameController = tp.displayName;
    if (_addressController.trimmed().isEmpty()) _addressController = tp.addressLine;
    // City and state are taken over only together with the PIN. If the form already has a PIN, or
    // the taxpayer record has none, the place fields stay as they are.
    if (!_pincodeController.trimmed().isEmpty() || tp.pincode.isEmpty()) {
        _changed();
        return;
    }
    if (_cityController.trimmed().isEmpty() && !tp.city.isEmpty()) {
        _cityController = tp.city;
        // Has to be set before setPincode, because the lookup started there reads and clears the
        // mark before it waits. Without it the answer would replace the verified city.
        _cityFromVerification = true;
    }
    if (_stateController.trimmed().isEmpty() && !tp.state.isEmpty()) _stateController = tp.state;
    setPincode(tp.pincode);
    _changed();
}

}  // namespace orvanta
