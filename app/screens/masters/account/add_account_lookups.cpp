// The account master's look-ups: the existing accounts, and the fills from outside (PIN code,
// scanned party, verified taxpayer).
#include "screens/masters/account/add_account_state.h"
#include "screens/masters/account/add_account_state_p.h"

#include <QtCore/QDebug>

#include "services/accounts/account_master_store.h"
#include "services/lookup/pincode_lookup.h"
#include "services/tax/tds/company_tds_helper.h"

namespace orvanta {

// ---- existing accounts ----------------------------------------------------------------

QCoro::Task<std::vector<QVariantMap>> AddAccountState::existingAccounts() {
    // The lambda copies companyId instead of holding `this`, so the work on the books does not
    // reach back into the state.
    auto work11 = [id = companyId](SqliteDatabase& db) {
        return AccountMasterStore::ledgerRows(db, id);
    };
    auto rows = co_await _onBooks(work11);
    co_return CompanyTdsHelper::filterLedgers(rows);
}

std::vector<QVariantMap> AddAccountState::searchAccounts(const std::vector<QVariantMap>& rows,
                                                         const QString& search) {
    const QString q = search.trimmed().toLower();
    // A blank search filters nothing. Otherwise a row stays if its name or its code contains the
    // text, ignoring case, and the rows keep their order.
    if (q.isEmpty()) return rows;
    std::vector<QVariantMap> out;
    for (const auto& r : rows)
        if (text(r.value(QStringLiteral("name_en"))).toLower().contains(q) ||
            text(r.value(QStringLiteral("account_code"))).toLower().contains(q))
            out.push_back(r);
    return out;
}

QCoro::Task<QStringList> AddAccountState::_otherAccountNames() {
    // Skipping the account being edited keeps its own name from counting as a duplicate of itself.
    auto work12 = [id = companyId, skip = _editingAccountCode](SqliteDatabase& db) {
        return AccountMasterStore::otherNames(db, id, skip);
    };
    co_return co_await _onBooks(work12);
}

// ---- fills from outside ---------------------------------------------------------------

QCoro::Task<> AddAccountState::_handlePincodeAutoFetch() {
    const QString pin = _pincodeController.trimmed();
    if (pin.size() != 6 || pin == _lastPincodeLookedUp) co_return;
    // A PIN never begins with 0 and holds only digits: anything else is not asked for.
    if (!PincodeLookup::isAskable(pin)) co_return;
    const Lifeline::Watch alive = alive_.watch();
    // Noted before the wait, so a second call with the same PIN leaves at once instead of asking
    // again.
    _lastPincodeLookedUp = pin;
    // The mark is used up here: this look-up keeps the verified taxpayer's city and state, and the
    // next PIN fills both as usual.
    const bool fromVerification = _cityFromVerification;
    _cityFromVerification = false;
    ++pincodeInFlight_;
    _pincodeLoading = true;
    _changed();
    auto asking = sources_.pincodes().lookUp(pin);
    const PincodeLookup::Answer answer = co_await std::move(asking);
    // The state may be destroyed during the wait, so no member is touched before this check.
    if (alive.expired()) co_return;
    // An answer for a PIN the field no longer holds would overwrite the newer PIN's place.
    const bool current = _pincodeController.trimmed() == pin;
    if (answer.outcome == PincodeLookup::Outcome::failed) {
        qDebug().noquote() << QStringLiteral("Error fetching pincode: ") + answer.error;
        // Forgetting a failed PIN lets it be asked again; the mark of a newer PIN is left alone.
        if (_lastPincodeLookedUp == pin) _lastPincodeLookedUp.clear();
    } else if (answer.outcome == PincodeLookup::Outcome::found && current && !fromVerification) {
        _cityController = answer.city;
        _stateController = answer.state;
    }
    // Look-ups can overlap: with two running, the first to end takes the count from 2 to 1 and
    // loading stays on until the second brings it to 0.
    _pincodeLoading = --pincodeInFlight_ > 0;
    _changed();
}

void AddAccountState::applyScannedParty(const ScannedPartyResult& r) {
    // A debtor or creditor group already chosen is kept. Otherwise sundry creditors is selected,
    // or the first group if that code is not found.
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
    if (filled(r.gstin)) setGstin(r.gstin->toUpper());
    if (filled(r.pincode)) setPincode(*r.pincode);
    _changed();
}

void AddAccountState::applyVerifiedTaxpayer(const VerifiedTaxpayer& tp) {
    // An inactive taxpayer clears the mark, so _accountValue() records no verified GSTIN.
    _verifiedGstin = tp.active ? tp.gstin : QString();
    if (_nameController.trimmed().isEmpty()) _nameController = tp.displayName;
    if (_addressController.trimmed().isEmpty()) _addressController = tp.addressLine;
    // With a PIN already in the field, or none supplied, city and state stay as they are.
    if (!_pincodeController.trimmed().isEmpty() || tp.pincode.isEmpty()) {
        _changed();
        return;
    }
    if (_cityController.trimmed().isEmpty() && !tp.city.isEmpty()) {
        _cityController = tp.city;
        // Raised before setPincode(), so that the look-up for this PIN finds it and leaves the
        // city alone.
        _cityFromVerification = true;
    }
    if (_stateController.trimmed().isEmpty() && !tp.state.isEmpty()) _stateController = tp.state;
    setPincode(tp.pincode);
    _changed();
}

}  // namespace orvanta
