// The sale bill's party field, the extra-charge rows, the masters opened over the bill and the
// texts the screen shows its amounts and dates in.
#include <QtCore/QDebug>

#include <exception>

#include "services/vouchers/voucher_dialogs.h"
#include "utils/money.h"
#include "vouchers/sale/sale_bill_state.h"

namespace orvanta {

namespace {

// A missing key, an invalid value and a null one all come back as an empty string, so callers can
// trim and compare without checking the row first.
QString field(const QVariantMap& row, const char* key) {
    const QVariant v = row.value(QString::fromLatin1(key));
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

}  // namespace

// Decides what appears under the party field. The matches are indices into _parties in list order,
// so they hold only until that list changes. Empty text returns at once with no matches and leaves
// the name cache alone.
SaleBillScreenState::PartySearch SaleBillScreenState::partySearch() const {
    PartySearch search;
    const QString& text = party_._partyNameController;
    if (text.isEmpty()) return search;
    // Runs at every keystroke over every party: the names are lower-cased once per list.
    static const QString kName = QStringLiteral("name_en");
    // The cached names are tied to the list's data pointer, its size and the master data version,
    // and a change in any of them rebuilds both lists. A name edited in place, with pointer and
    // size unchanged, is noticed only through _masterDataVersion.
    const PartyKeys fingerprint{_parties.data(), _parties.size(), _masterDataVersion};
    if (!(partyKeysOf_ == fingerprint)) {
        partyNames_.clear();
        partyLowerNames_.clear();
        partyNames_.reserve(_parties.size());
        partyLowerNames_.reserve(_parties.size());
        // Each party gets an entry even when it has no name, so index i means the same row in
        // partyNames_, partyLowerNames_ and _parties. Leaving nameless rows out would make the
        // matches point at the wrong party.
        for (const QVariantMap& p : _parties) {
            const auto it = p.constFind(kName);
            const QString name = it == p.constEnd() || it->isNull() ? QString() : it->toString();
            partyNames_.push_back(name);
            partyLowerNames_.push_back(name.toLower());
        }
        // Stored after both lists are filled, so a rebuild broken off by an exception is not taken
        // for a complete one.
        partyKeysOf_ = fingerprint;
    }
    const QString needle = text.toLower();
    // The full-name test minds case and throws away matches found so far. With parties "Star
    // Metals" and "Star", typing "Star" hides the list, while "star" still lists both.
    for (int i = 0; i < int(partyNames_.size()); ++i) {
        // A name typed in full shows nothing: the list would only repeat it.
        if (partyNames_[std::size_t(i)] == text) return PartySearch{};
        if (partyLowerNames_[std::size_t(i)].contains(needle)) search.matches.push_back(i);
    }
    search.showList = !search.matches.empty();
    search.showNotAvailable = search.matches.empty();
    return search;
}

// Changes the name text alone; the account code and the other party fields are filled by
// _selectParty(). Setting the text already held does not call _changed().
void SaleBillScreenState::setPartyName(const QString& text) {
    if (text == party_._partyNameController) return;
    party_._partyNameController = text;
    _changed();
}

// Parts are trimmed and blank ones left out, so no empty place shows between commas. Address "12
// Main Road", no city, state "Goa" and pincode 403001 give "12 Main Road, Goa-403001".
QString SaleBillParty::partyAddressLine(const QVariantMap& ledger) {
    QStringList parts;
    for (const char* key : {"address", "city", "state"}) {
        const QString part = field(ledger, key).trimmed();
        if (!part.isEmpty()) parts << part;
    }
    QString line = parts.join(QStringLiteral(", "));
    const QString pin = field(ledger, "pincode").trimmed();
    if (!pin.isEmpty()) line += QLatin1Char('-') + pin;
    return line;
}

// Fills the party fields from one ledger row. A key the row lacks empties its field, so nothing of
// the party chosen before stays behind. The tax type check runs last, when the new values are in
// place.
void SaleBillScreenState::_selectParty(const QVariantMap& ledger) {
    party_._partyAccountCode = field(ledger, "account_code");
    party_._partyNameController = field(ledger, "name_en");
    party_._partyGstinController = field(ledger, "gstin");
    party_._partyPincodeController = field(ledger, "pincode");
    party_._partyCity = field(ledger, "city").trimmed();
    party_._partyLedgerState = field(ledger, "state").trimmed();
    party_._partyAddressController = partyAddressLine(ledger);
    party_._partyPhoneController = field(ledger, "phone");
    party_._partyEmailController = field(ledger, "email");
    const QVariant terms = ledger.value(QStringLiteral("payment_terms_days"));
    party_._paymentTermsController =
        terms.isValid() && !terms.isNull() ? terms.toString() : QString();
    _changed();
    _checkGstTaxType();
}

// Adds two rows at a time. They are default-built, and this path calls _changed() without
// _calculateTotals(), unlike the methods that remove or edit a row.
void SaleBillScreenState::_addExtraChargeRows() {
    figures_._extraChargeRows.push_back({});
    figures_._extraChargeRows.push_back({});
    _changed();
}

// Rows are known by position, so removing one shifts the later rows down and an index kept from
// before then means another row. The totals are worked out again because the row's amount leaves
// with it.
void SaleBillScreenState::_removeExtraChargeRow(int index) {
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return;
    figures_._extraChargeRows.erase(figures_._extraChargeRows.begin() + index);
    _calculateTotals();
}

void SaleBillScreenState::setChargeSearchText(int index, const QString& text) {
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return;
    SaleChargeRow& row = figures_._extraChargeRows[std::size_t(index)];
    if (row.searchText == text) return;
    row.searchText = text;
    // New text no longer stands for the account picked earlier, so the link is dropped until
    // chooseChargeAccount() sets it again. The equality test above keeps a repeat of the same text
    // from losing the account.
    row.account.reset();
    _calculateTotals();
}

// Sets the code and the shown name from the same ledger row, so that chargeRowSettled() can find
// the two in agreement.
void SaleBillScreenState::chooseChargeAccount(int index, const QVariantMap& ledger) {
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return;
    SaleChargeRow& row = figures_._extraChargeRows[std::size_t(index)];
    row.account = field(ledger, "account_code");
    row.searchText = field(ledger, "name_en");
    _calculateTotals();
}

void SaleBillScreenState::setChargeAmount(int index, const QString& text) {
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return;
    SaleChargeRow& row = figures_._extraChargeRows[std::size_t(index)];
    if (row.amountText == text) return;
    row.amountText = text;
    _calculateTotals();
}

// A row is settled when it has an account and its text equals that account's name, ignoring case
// and blanks around the text. chargeSuggestions() uses this to keep the list closed under a
// finished row.
bool SaleBillScreenState::chargeRowSettled(int index) const {
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return false;
    const SaleChargeRow& row = figures_._extraChargeRows[std::size_t(index)];
    return row.account &&
           _chargeAccountName(*row.account).toLower() == row.searchText.trimmed().toLower();
}

std::vector<int> SaleBillScreenState::chargeSuggestions(int index) const {
    std::vector<int> out;
    if (index < 0 || index >= int(figures_._extraChargeRows.size())) return out;
    const QString needle =
        figures_._extraChargeRows[std::size_t(index)].searchText.trimmed().toLower();
    // Every string contains the empty string, so without this test a blank row would be offered
    // the whole account list.
    if (needle.isEmpty() || chargeRowSettled(index)) return out;
    for (int i = 0; i < int(_chargeAccounts.size()); ++i)
        if (field(_chargeAccounts[std::size_t(i)], "name_en").toLower().contains(needle))
            out.push_back(i);
    return out;
}

QCoro::Task<void> SaleBillScreenState::_promptAddNewParty() {
    if (!masters) co_return;
    const QString typed = party_._partyNameController.trimmed();
    bool exists = false;
    for (const QVariantMap& p : _parties)
        if (field(p, "name_en").compare(typed, Qt::CaseInsensitive) == 0) exists = true;
    // Named, not a temporary inside the awaited call: GCC destroys such a conditional's
    // temporary twice in a coroutine.
    const QString initial = exists ? QString() : typed;
    // The empty optional means that no existing account is being edited; _modifyParty() passes the
    // account code in this place.
    const std::optional<QString> none;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openAccount(companyId, initial, none);
    if (!outcome.saved || !dialogs_.isShown()) co_return;
    // The new party is looked for in the reloaded list, so the reload comes before the search. The
    // screen can be closed during either wait, which is why isShown() is asked after both.
    co_await _loadDbMasterData();
    if (!dialogs_.isShown() || !outcome.name) co_return;
    for (const QVariantMap& p : _parties)
        if (field(p, "name_en").compare(*outcome.name, Qt::CaseInsensitive) == 0) {
            _selectParty(QVariantMap(p));
            break;
        }
}

// Hands the saved item's name back to the caller and selects nothing itself. The result is empty
// without masters, when nothing was saved or when the screen has gone; the reload comes first, so
// the caller sees fresh master data.
QCoro::Task<std::optional<QString>> SaleBillScreenState::_promptAddNewItem(QString initialName) {
    if (!masters) co_return std::nullopt;
    const std::optional<QString> none;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openItem(companyId, initialName, none);
    if (!outcome.saved || !dialogs_.isShown()) co_return std::nullopt;
    co_await _loadDbMasterData();
    co_return outcome.name;
}

QCoro::Task<void> SaleBillScreenState::_modifyParty() {
    if (!masters) co_return;
    // Copied before the waits, so a change of party meanwhile does not alter which account is
    // edited. The row is found again by this code because the edit may have changed its name.
    const QString code = party_._partyAccountCode;
    if (code.isEmpty()) co_return;
    const QString initial;
    const std::optional<QString> edited = code;
    const SaleBillMasters::Outcome outcome =
        co_await masters->openAccount(companyId, initial, edited);
    if (!outcome.saved || !dialogs_.isShown()) co_return;
    co_await _loadDbMasterData();
    if (!dialogs_.isShown()) co_return;
    for (const QVariantMap& p : _parties)
        if (field(p, "account_code") == code) {
            _selectParty(QVariantMap(p));
            break;
        }
}

QCoro::Task<std::optional<QString>> SaleBillScreenState::_modifyItem(QString itemName) {
    if (!masters) co_return std::nullopt;
    const QString initial;
    const std::optional<QString> edited = itemName;
    const SaleBillMasters::Outcome outcome = co_await masters->openItem(companyId, initial, edited);
    if (!outcome.saved || !dialogs_.isShown()) co_return std::nullopt;
    co_await _loadDbMasterData();
    // When the dialog reports no name, the item keeps the one it was opened with, so an edit that
    // was saved still returns a name.
    co_return outcome.name ? outcome.name : std::optional<QString>(itemName);
}

// Works on the magnitude in whole paise and puts the sign after the rupee symbol: -5.05 is -505
// paise, split into 5 and 05, and shows as "₹-5.05". Padding keeps the 5 paise from reading as
// ".5".
QString SaleBillFigurePart::amountText(double rupees) {
    const qint64 paise = money::toPaise(rupees);
    const qint64 magnitude = paise < 0 ? -paise : paise;
    return QStringLiteral("₹") + (paise < 0 ? QStringLiteral("-") : QString()) +
           QString::number(magnitude / 100) + QLatin1Char('.') +
           QString::number(magnitude % 100).rightJustified(2, QLatin1Char('0'));
}

QString SaleBillFigurePart::grandTotalText(double rupees) {
    // Whole paise first, so 100.5 is exactly a half and goes up.
    const qint64 paise = money::toPaise(rupees);
    // Rounding the magnitude treats both signs alike: 10050 paise becomes 10100 / 100 = 101, and
    // 10049 becomes 100. The minus is dropped when the result is zero, so -0.40 shows as "₹0".
    const qint64 magnitude = paise < 0 ? -paise : paise;
    const qint64 whole = (magnitude + 50) / 100;
    return QStringLiteral("₹") + (paise < 0 && whole ? QStringLiteral("-") : QString()) +
           QString::number(whole);
}

// The end moves with today once five years ahead passes 1 January 2030: from 1 March 2024 the
// range still ends on 2030-01-01, from 1 March 2027 it ends on 2032-03-01.
std::pair<QDate, QDate> SaleBillScreenState::datePickerRange(const QDate& today) {
    const QDate last = std::max(QDate(2030, 1, 1), today.addYears(5));
    return {QDate(2020, 1, 1), last};
}

// An unset date opens the picker on today; a date outside the range opens it on the nearer end, so
// 2019-05-01 starts at 2020-01-01.
QDate SaleBillScreenState::datePickerStart(const QDate& value, const QDate& today) {
    const auto [first, last] = datePickerRange(today);
    if (!value.isValid()) return today;
    return std::clamp(value, first, last);
}

}  // namespace orvanta
