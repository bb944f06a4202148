#pragma once
// Everything the account master shows and every rule it applies, apart from its widgets: the
// form's values, the group list and the predicates that decide which fields an account has,
// the checks of a save, the save and delete of a ledger with its opening bills and uncleared
// cheques, the "Diff in Books" banner, the GSTIN, PIN-code and IFSC fills, and the custom
// groups. Every read and write goes through the account master's stores
// (services/accounts/account_master_store.h, account_group_store.h) in a unit of work on the
// books it is handed; the company's MSME setting comes from the preferences it is handed and
// the PIN-code fill from the look-up it is handed.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <qcoro/qcorotask.h>

#include "models/scanned_party_result.h"
#include "screens/masters/account/add_account_asset_part.h"
#include "screens/masters/account/add_account_bank_part.h"
#include "screens/masters/account/add_account_breakdowns.h"
#include "screens/masters/account/add_account_group_part.h"
#include "screens/masters/account/add_account_tax_ids.h"
#include "services/accounts/account_master.h"
#include "services/db/company_books.h"
#include "services/master_data/tds_section.h"
#include "utils/lifeline.h"
#include "vouchers/common/item_bill_sources.h"

class QWidget;

namespace orvanta {

class SqliteDatabase;

// The account master's state stands on its named parts: the group part (the groups and what
// the chosen one decides), the tax ids, the breakdowns (opening bills, carried settlements, the
// banner's baseline), the bank and cheque part and the fixed-asset part; its save builds an
// LedgerAccount value from them for the account master's store. What stays here is the form's
// own fields and the work that spans the parts (loading, editing, checks, save and delete).
// It keeps more than forty members on purpose: one per field of the form, which the screen
// binds one to one, and the steps that read or write several parts at once (the PIN look-up, the
// scan and the GSTIN verification fill the contact fields and the tax ids together); a part for
// the contact fields alone would split what those fills write in one step.
class AddAccountState : public AccountGroupPart,
                        public AccountTaxIds,
                        public AccountBreakdowns,
                        public AccountBankPart,
                        public AccountAssetPart {
  public:
    using OnSaved = std::function<void(const QString& name)>;

    // `sources` the company's books, preferences and PIN-code look-up (its drive is not used).
    AddAccountState(ItemBillSources sources, QString companyId, QString initialName = QString(),
                    OnSaved onSaved = {}, std::optional<QString> editAccountCode = std::nullopt);
    ~AddAccountState();
    AddAccountState(const AddAccountState&) = delete;
    AddAccountState& operator=(const AddAccountState&) = delete;

    const QString companyId;
    const OnSaved onSaved;
    const std::optional<QString> editAccountCode;

    // Called after every change the screen must draw (a fill, a flag, a loaded list).
    std::function<void()> onChanged;

    // ---- the form ---------------------------------------------------------------------
    QString _nameController;
    QString _openingBalanceController;
    QString _openingSide = QStringLiteral("Dr");
    QString _phoneController, _emailController, _addressController, _cityController,
        _stateController, _msmeNoController, _paymentTermsController;
    const QString& pincode() const { return _pincodeController; }
    bool _cityFromVerification = false;
    QString _lastPincodeLookedUp;
    bool _isMsmeRegistered = false;
    bool _transporterDeclaration = false;
    bool _companyShowsMsme = false;
    std::vector<TdsSection> _tdsSections;
    bool _pincodeLoading = false;
    bool _scanning = false;
    bool _aiActive = false;  // the AI scan is offered once a provider is set up
    bool _isLoading = true;
    bool _isSaving = false;
    std::optional<QString> _editingAccountCode;

    // ---- fields whose change runs a listener --------------------------------------------
    // The GSTIN text: detects the state, checks the form, takes the PAN from a valid one.
    void setGstin(const QString& text);
    // The PAN text: checks its form while the GSTIN gives none.
    void setPan(const QString& text);
    // The PIN-code text: asks the look-up at the sixth digit (see _handlePincodeAutoFetch).
    void setPincode(const QString& text);
    // The opening amount: moves an unpicked asset purchase date.
    void setOpeningAmount(const QString& text);
    // The IFSC as the user typed it: fills the net-banking link of a bank account.
    void setIfscByUser(const QString& text);
    // A purchase date the user picked.
    void pickPurchaseDate(const QDate& date);
    // The side of the opening balance, "Dr" or "Cr".
    void setOpeningSide(const QString& side);
    // The MSME switch.
    void setMsmeRegistered(bool on);
    // An asset category picked: its asset type is to be picked again.
    void pickAssetCategory(const QString& category);
    // The asset type at `index` of the picked category's rates; nothing without a category or
    // for an index outside them.
    void pickAssetType(int index);
    // The opening bills as the breakdown dialog leaves them.
    void setOpeningBills(std::vector<OpeningBill> bills);
    // The uncleared cheques as their dialog leaves them.
    void setUnclearedCheques(std::vector<UnclearedBankItem> issued,
                             std::vector<UnclearedBankItem> deposited);

    // ---- start-up and editing -----------------------------------------------------------
    enum class OpenResult { newAccount, editing, bankAccount };
    // Seeds the chart, loads the groups, the TDS sections, the asset categories, the baseline
    // and the company's MSME setting, then opens editAccountCode. Never raises (failures are
    // written to the debug output and the form works with what was loaded).
    QCoro::Task<OpenResult> _initAndLoadData();
    // Loads a `ledgers` row into the form and reads its opening rows; a bank account is refused.
    QCoro::Task<OpenResult> _startEdit(QVariantMap row);
    // Empties the form for the next account.
    QCoro::Task<> _resetFormForNewEntry();
    QCoro::Task<> _loadDiffBaseline();
    QCoro::Task<> _loadGroupsFromDatabase();

    // ---- predicates ---------------------------------------------------------------------
    bool _isPaymentTermsMandatory() const;

    // ---- groups -------------------------------------------------------------------------
    std::vector<AccountGroupOption> _selectableGroupsForForm() const;
    // The groups the field offers for its text.
    std::vector<AccountGroupOption> groupsMatching(const QString& text) const;
    void _onGroupPicked(const AccountGroupOption& g);
    // The group field's text as typed: a text other than the chosen group's label clears it.
    void setGroupText(const QString& text);

    struct GroupResult {
        bool ok = false;
        QString message;  // the notice to show (translated); empty: none
        std::optional<AccountGroupOption> group;
    };
    // Adds a custom group under `parent` and selects it in the form.
    QCoro::Task<GroupResult> addGroup(QString nameEn, QString nameHi,
                                      std::optional<AccountGroupOption> parent);
    // Renames a custom group (nothing happens for an empty English name).
    QCoro::Task<GroupResult> renameGroup(AccountGroupOption group, QString nameEn, QString nameHi);
    // Whether a ledger or another group stands under `group`: the refusal to show, or empty.
    QCoro::Task<QString> groupDeleteRefusal(AccountGroupOption group);
    QCoro::Task<GroupResult> deleteGroup(AccountGroupOption group);

    // ---- the banner, the summary rows ---------------------------------------------------
    double _liveDiffInBooks() const;
    // "🔴 Diff in Books: ₹600.00 (Credit Short)", or nothing when the books agree.
    std::optional<QString> diffInBooksText() const;

    // ---- checks and save ----------------------------------------------------------------
    // Field name ("name", "group", "gstin", ...) to the string key of its failed rule, for the
    // fields that are on screen; empty when the form passes.
    QMap<QString, QString> validateForm() const;
    // The text a field error shows for its string key (a template key gets its figures).
    static QString fieldErrorText(const QString& key);

    struct SaveResult {
        enum class Kind { refused, failed, inserted, updated, busy };
        Kind kind = Kind::refused;
        QMap<QString, QString> fieldErrors;  // failed form rules
        QString message;                     // translated notice; red for refused and failed
        bool focusName = false;              // the name repeats another account's
        QString paymentNote;                 // after an insert: " (Payment Terms: 30 Days)"
        QString code;                        // the saved account's code
    };
    // Checks and stores the form. A save already running makes this one `busy` (nothing done).
    QCoro::Task<SaveResult> _saveAccount();
    // The saved dialog's text for a result's payment note.
    static QString savedBody(const QString& paymentNote);

    struct DeleteResult {
        bool ok = false;
        QString message;  // translated; green when ok
        bool formReset = false;
    };
    // Deletes an account no stored row names, with its unused depreciation ledger.
    QCoro::Task<DeleteResult> _deleteAccount(QString accountCode);

    // Every ledger of the company, for the existing-accounts sheet (TDS payables left out while
    // TDS does not apply). RAISES DataError.
    QCoro::Task<std::vector<QVariantMap>> existingAccounts();
    // The rows of `rows` that the sheet's search keeps.
    static std::vector<QVariantMap> searchAccounts(const std::vector<QVariantMap>& rows,
                                                   const QString& search);
    // The names the name field must not repeat.
    QCoro::Task<QStringList> _otherAccountNames();

    // ---- fills from outside -------------------------------------------------------------
    // Asks the PIN-code service once per new six-digit PIN and fills city and state from it.
    QCoro::Task<> _handlePincodeAutoFetch();
    // The fields of a scanned party (group moved to Sundry Creditors when it is no party's).
    void applyScannedParty(const ScannedPartyResult& result);
    // A GSTIN verification's fills: the hook the verification dialog calls, given the
    // taxpayer's values. `active` decides whether the GSTIN counts as verified.
    struct VerifiedTaxpayer {
        QString gstin;
        bool active = false;
        QString displayName;
        QString addressLine;
        QString city;
        QString state;
        QString pincode;
        // Shows the verification's result once the fills are made; may be empty.
        std::function<QCoro::Task<>(QWidget* parent)> showResult;
    };
    void applyVerifiedTaxpayer(const VerifiedTaxpayer& taxpayer);

    // Characters first in the text or after a blank, comma, line break, hyphen or slash
    // upper-cased.
    static QString wordCapitals(const QString& text);

  private:
    void _handleOpeningBalanceChangeForAssetDate();
    void _changed() const;
    void _loadCompanyMsmeStatus();
    void _applyRow(const QVariantMap& row);
    // Runs `f(SqliteDatabase&)` as one unit of work on the handed books for the company.
    template <typename F>
    auto _onBooks(F& f) {
        return runOnBooks(*sources_.books, companyId, f);
    }
    // The form as the value the store saves. REQUIRES: a group, and for a fixed asset its rate
    // and purchase date.
    LedgerAccount _accountValue() const;

    ItemBillSources sources_;
    QString _pincodeController;
    int pincodeInFlight_ = 0;  // look-ups running; the spinner shows while any does
    // Shared with running coroutines, which stop when it is gone.
    Lifeline alive_;
};

}  // namespace orvanta
