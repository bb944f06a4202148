// The account master's save (with the opening bills and the uncleared cheques) and delete: the
// form becomes an LedgerAccount value, the account master's store checks and writes it.
#include "screens/masters/account/add_account_state.h"
#include "screens/masters/account/add_account_state_p.h"

#include <QtCore/QDebug>

#include "language/app_strings.h"
#include "services/accounts/account_master_store.h"

namespace orvanta {

// ---- save -----------------------------------------------------------------------------

QCoro::Task<AddAccountState::SaveResult> AddAccountState::_saveAccount() {
    using Kind = SaveResult::Kind;
    // _isSaving goes up before the first wait, so a second call during a running save is turned
    // away here and writes nothing.
    if (_isSaving) co_return SaveResult{Kind::busy, {}, {}, false, {}, {}};
    const Lifeline::Watch alive = alive_.watch();
    SaveResult result;
    result.fieldErrors = validateForm();
    if (!result.fieldErrors.isEmpty()) co_return result;
    // _accountValue() reads the group, and for a fixed asset the rate and the date, without
    // testing them, so this check and the next must pass before it is called.
    if (!_selectedGroup) {
        result.message = uiText("acc_please_select_group");
        co_return result;
    }
    if (_isFixedAsset() && (!_selectedAssetRate || !_purchaseDate)) {
        result.message = uiText("acc_asset_type_date_required");
        co_return result;
    }
    _isSaving = true;
    _changed();
    try {
        const LedgerAccount account = _accountValue();
        // The account is captured by reference; it lives in this coroutine's frame, which outlasts
        // the awaited work.
        auto work9 = [&account](SqliteDatabase& db) { return AccountMasterStore::save(db, account); };
        const AccountMasterStore::Saved saved = co_await _onBooks(work9);
        result.code = saved.code;
        switch (saved.kind) {
            case AccountMasterStore::Saved::Kind::inserted:
                result.kind = Kind::inserted;
                // Terms of 30 give the note " (Payment Terms: 30 Days)", which the screen puts
                // into its saved message.
                if (account.paymentTermsDays)
                    result.paymentNote = QStringLiteral(" (Payment Terms: ") +
                                         QString::number(*account.paymentTermsDays) +
                                         QStringLiteral(" Days)");
                break;
            case AccountMasterStore::Saved::Kind::updated:
                result.kind = Kind::updated;
                result.message = uiText("acc_account_updated_successfully");
                break;
            case AccountMasterStore::Saved::Kind::nameTaken:
                result.message = uiText("acc_duplicate_name");
                result.focusName = true;
                break;
            case AccountMasterStore::Saved::Kind::billSettled:
                result.message =
                    AppStrings::template_(QStringLiteral("acc_opening_bill_in_use_template"),
                                          {{QStringLiteral("ref"), saved.settledBillRef}});
                break;
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("Error saving ledger: ") + QString::fromUtf8(e.what());
        // Starting from a blank result drops a code or message that was set before the exception.
        result = SaveResult{};
        result.kind = Kind::failed;
        result.message =
            AppStrings::template_(QStringLiteral("acc_failed_to_save_account_template"),
                                  {{QStringLiteral("error"), QString::fromUtf8(e.what())}});
    }
    // The result is a local value and can still be returned when the state is gone; the members
    // below cannot be touched.
    if (alive.expired()) co_return result;
    _isSaving = false;
    // Only a new account is reported to onSaved, not an update, and _isSaving is already down when
    // the callback runs.
    if (result.kind == Kind::inserted && onSaved) onSaved(_nameController.trimmed());
    _changed();
    co_return result;
}

// Turns the form's fields into the value the store writes. Texts are trimmed, codes such as GSTIN,
// PAN and IFSC are put in upper case, and fields that do not apply to the chosen group are left at
// their defaults, so text remaining in a hidden field is not saved with them.
LedgerAccount AddAccountState::_accountValue() const {
    LedgerAccount a;
    a.companyId = companyId;
    a.accountCode = _editingAccountCode;
    a.name = _nameController.trimmed();
    const double amount = parseAmount(_openingBalanceController);
    const bool credit = _openingSide == QStringLiteral("Cr");
    // Credit balances are negative: 5000 on the "Cr" side becomes -5000, and on the other side
    // 5000. A group that shows no opening balance gets 0.
    a.openingBalance = _shouldShowOpeningBalance() ? (credit ? -amount : amount) : 0.0;
    const bool party = _isDebtorOrCreditor();
    if (party && !_paymentTermsController.trimmed().isEmpty()) {
        bool ok = false;
        const qint64 n = _paymentTermsController.trimmed().toLongLong(&ok);
        // Terms that do not parse as a whole number leave paymentTermsDays unset.
        if (ok) a.paymentTermsDays = n;
    }
    // The asset part takes the amount as typed, without the sign that a credit side gives
    // openingBalance.
    if (_isFixedAsset())
        a.asset = FixedAssetPart{
            _selectedAssetRate->assetCode, _selectedAssetRate->blockId,
            _selectedAssetRate->ratePercent,
            _purchaseDate->toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")), amount};
    a.groupCode = _selectedGroup->code;
    a.phone = _phoneController.trimmed();
    a.email = _emailController.trimmed();
    a.gstin = _gstinController.trimmed().toUpper();
    if (party) a.panNo = _panController.trimmed().toUpper();
    a.transporterDeclaration = party && _transporterDeclaration;
    a.address = _addressController.trimmed();
    a.pincode = _pincodeController.trimmed();
    a.city = _cityController.trimmed();
    a.state = _stateController.trimmed();
    if (_isMsmeRegistered) a.msmeNo = _msmeNoController.trimmed().toUpper();
    if (_hasBankDetails()) {
        a.bankAccountNo = _bankAccountNoController.trimmed();
        a.ifsc = _ifscController.trimmed().toUpper();
    }
    if (_isBankAccount()) {
        a.netBankingUrl = _netBankingUrlController.trimmed();
        a.branchAddress = _branchAddressController.trimmed();
    }
    // The verified mark counts only while it equals the GSTIN being saved; editing the number
    // after verification drops it.
    if (!_verifiedGstin.isEmpty() && _verifiedGstin == a.gstin) a.gstinVerified = _verifiedGstin;
    a.openingBills = _openingBills;
    // The bills carry their side as "CR" or "DR", unlike the form's own "Cr".
    a.billSide = credit ? QStringLiteral("CR") : QStringLiteral("DR");
    a.issuedCheques = _issuedItems;
    a.depositedCheques = _depositedItems;
    return a;
}

// ---- delete ---------------------------------------------------------------------------

QCoro::Task<AddAccountState::DeleteResult> AddAccountState::_deleteAccount(QString accountCode) {
    const Lifeline::Watch alive = alive_.watch();
    DeleteResult result;
    try {
        // Both values are copied into the lambda, so it needs neither the state nor the parameter.
        auto work10 = [id = companyId, code = accountCode](SqliteDatabase& db) {
            return AccountMasterStore::remove(db, id, code);
        };
        const AccountMasterStore::Removal removal = co_await _onBooks(work10);
        // An account in use is refused with a message, and the form stays as it was.
        if (removal == AccountMasterStore::Removal::inUse) {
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
    // The deletion has already succeeded, so the caller gets ok even if the state has gone; only
    // the follow-up work is skipped.
    if (alive.expired()) co_return result;
    // Deleting the account open in the form leaves nothing to edit, so the form starts afresh and
    // formReset tells the caller. Deleting another account keeps the form's entries and only
    // reloads the baseline for the difference in books.
    if (_editingAccountCode == accountCode) {
        result.formReset = true;
        co_await _resetFormForNewEntry();
    } else {
        co_await _loadDiffBaseline();
    }
    co_return result;
}

}  // namespace orvanta
