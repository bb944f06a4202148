#pragma once
// What the payment and the receipt screens share: a voucher of one party (or account) side and
// one bank or cash side keyed into the debit/credit grid, with its instrument, its bill-wise
// allocation, its further bank lines, the account lists the grid offers, the stored voucher read
// back for view, and the copy and paste of its lines. The party side is "D" on a payment and
// "C" on a receipt; the bank or cash side is the other one. Nothing here needs a display.
//
// The screen owns the state and draws it; the state tells the screen through its callbacks.
// Work that awaits (dialogs, the account screen) checks `alive()` afterwards: a closed screen
// has destroyed the state, and nothing of it may be touched then.
#include <QtCore/QDateTime>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "models/row_map.h"
#include "services/vouchers/stores/bank_voucher_store.h"
#include "services/vouchers/stores/dc_line.h"
#include "services/vouchers/stores/payment_voucher_lines.h"
#include "services/vouchers/stores/voucher_extra_line.h"
#include "services/vouchers/voucher_copy.h"
#include "utils/lifeline.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"
#include "vouchers/common/item_bill_sources.h"

namespace orvanta {

class CompanyBooks;
class DriveSyncService;
class PreferenceStore;
class SqliteDatabase;
class VoucherDialogs;

struct BankVoucherNotice {
    // Success on navy, Error on red, Info on green.
    enum class Tone { Success, Error, Info };
    QString text;
    Tone tone = Tone::Error;
    bool operator==(const BankVoucherNotice&) const = default;
};

// The dialogs both screens open over themselves; tests fake them.
struct BankVoucherDialogs {
    // The bill-by-bill dialog over the allocation.
    std::function<QCoro::Task<>()> showAllocation;
    // The account screen: a new account named `name` (gives the saved name) or, with a code,
    // that account edited (gives its code). Nothing when it was closed without saving.
    std::function<QCoro::Task<std::optional<QString>>(QString name, std::optional<QString> code)>
        editAccount;
};

class BankVoucherState {
  public:
    // `voucherType` "PAYMENT" or "RECEIPT"; `mode` "view" shows `voucherId`, anything else adds.
    // `sources` are the books, preferences and drive the voucher reads and saves through.
    // `engineDialogs` (year question, cancel flow, whether the screen is shown) must outlive
    // the state.
    BankVoucherState(ItemBillSources sources, QString companyId, QString mode,
                     std::optional<qint64> voucherId, QString voucherType,
                     VoucherDialogs& engineDialogs, BankVoucherDialogs dialogs);
    virtual ~BankVoucherState();

    const QString companyId;
    const QString mode;
    const std::optional<qint64> voucherId;
    const QString voucherType;
    bool isViewMode() const { return mode == QLatin1String("view"); }
    // "D" on a payment, "C" on a receipt, and the other side.
    QString partySide() const { return allocation.partySide(); }
    QString bankSide() const;

    // A weak token of the state: expired once the state (the screen) is gone.
    Lifeline::Watch alive() const { return life_.watch(); }

    // --- The voucher.
    QDateTime _voucherDate;
    QString _instType = QStringLiteral("CHQ");
    QString _instNoController;
    QString _bankNameController;
    QString _narrationController;
    QString _partyNameController;
    QString _partyCode;
    QString _partyGstin;
    QString _partyAddress;
    QString _partyGroupCode;
    QString _bankCashCode;
    QString _mainNarration;
    QString _bankNarration;
    std::vector<VoucherExtraLine> _bankLines;
    std::vector<DcLine> _gridLines;
    BillWiseAllocation allocation;

    // The party line's amount as text; set only through setAmountText, which runs the
    // amount listeners when the text changes.
    const QString& amountText() const { return amountText_; }
    void setAmountText(const QString& text);
    // The amount in whole paise (0 when no number).
    qint64 _mainAmount() const;
    qint64 _bankLinesTotal() const;

    // --- Lists the grid offers and names come from.
    std::vector<QVariantMap> _bankCashAccounts;
    std::vector<QVariantMap> _parties;
    QSet<QString> _billWiseGroupCodes;
    QHash<QString, QString> _accountNames;  // filled in view mode

    // --- Progress.
    bool _saving = false;
    bool _loadingVoucher = false;
    QString _viewVoucherDate;
    // The id of the stored voucher once it was read (view and cancel only then).
    std::optional<qint64> loadedVoucherId;

    // --- What the state tells its screen.
    std::function<void()> onChanged;
    std::function<void(const BankVoucherNotice&)> onNotice;
    std::function<void(bool)> onClose;
    // Refill the grid's rows (it reports nothing) and put the focus in its first row.
    std::function<void(const std::vector<DcLine>&)> onReplaceGridLines;
    std::function<void()> onFocusGrid;
    std::vector<BankVoucherNotice> notices;  // every notice shown, in order

    // The accounts a grid row of `side` offers.
    std::vector<QVariantMap> accountsFor(const QString& side) const;
    // The name of an account: the viewed names, the bank and cash list, the party list, the code.
    QString _accountName(const QString& code) const;
    bool _isBillWiseAccount(const QString& code) const;
    bool partyIsBillWise() const { return _billWiseGroupCodes.contains(_partyGroupCode); }

    // The company's bank and cash ledgers (directly in their two groups). A failure goes to
    // the debug output and keeps the list.
    void _loadBankCashAccounts();
    // The ledgers outside the bank and cash groups (their sub-groups too), TDS payables
    // dropped while the company has no TDS, and the bill-wise groups. A failure goes to the
    // debug output and keeps the lists.
    void _loadParties();

    // Whether a voucher of this type and company already has the number (cancelled ones too).
    // RAISES DataError.
    bool numberTaken(SqliteDatabase& db, const QString& voucherNo) const;

    // The stored voucher of this type and company with the id: its header, clearance rows and
    // extra line rows; nothing when there is no such voucher. RAISES DataError.
    using Stored = BankVoucherRows;
    std::optional<Stored> readStored(SqliteDatabase& db, qint64 id) const;
    // Sets what both screens show of a stored voucher: date, names, party, bank, instrument,
    // narrations, bank lines, allocation. Returns the party row found (empty when none).
    QVariantMap applyStored(SqliteDatabase& db, const Stored& stored);

    // The grid lines of the state: the party line (the amount), the further party-side lines
    // (given as lines, their names looked up), the bank line carrying the rest of the total,
    // then the further bank lines.
    std::vector<DcLine> formLinesWith(const std::vector<DcLine>& partyExtras) const;

    // The copy of the lines on screen (F12), and the paste of one (Alt+F12).
    VoucherCopy _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);

    // The start-up loads, in their order.
    virtual void start() = 0;
    // The grid's change callback.
    virtual void _onGridChanged(const std::vector<DcLine>& lines) = 0;
    // The "Inst. Type" drop-down and the date box.
    virtual void setInstType(const QString& type) = 0;
    virtual void setVoucherDate(const QDateTime& date) = 0;
    // F2 and the save button.
    virtual QCoro::Task<> _save() = 0;

    // After Enter on a line's amount: the bill-by-bill dialog for the party's own line when it
    // has open items (on a payment only for a bill-wise party).
    QCoro::Task<> _onGridAmountDone(DcLine line);
    // The bill-by-bill dialog (the items read first when none are held); the screen is redrawn
    // after it.
    QCoro::Task<> _showAdjustmentDialog();
    // A new account from the grid: its saved name, the lists read again.
    QCoro::Task<std::optional<QString>> _addAccountFromGrid(QString typedName);
    // An account of the grid edited: the lists read again after a save.
    QCoro::Task<> _modifyAccountFromGrid(QString accountCode);
    // The view's cancel of the loaded voucher; closes the screen with true when it was
    // cancelled.
    QCoro::Task<> cancelVoucher();

    // --- Rows a save stores (REQUIRES: the lines validated).
    PaymentVoucherSplit split() const;
    // The payment_voucher_master row: the number as voucher_no and inst_no, the party side's
    // total, the first lines' accounts and narrations, the instrument and the narration.
    RowMap headerRow(const QString& voucherNo, const QString& date) const;
    // The further lines as payment_voucher_extra_lines rows, amounts rounded to paise.
    std::vector<RowMap> extraLineRows() const;
    // The voucher a save stores numbered `voucherNo` on the yyyy-mm-dd `date`: the header, the
    // allocation's clearances when the party is set against its items, the further lines; no
    // challan.
    BankVoucher voucher(const QString& voucherNo, const QString& date) const;

    // Whether the party is set against its open items (the receipt's always; the payment's
    // only when bill-wise): the dialog after its amount and the panel's bill references.
    virtual bool allocatesBills() const { return true; }
    // What the state was handed, for the masters it opens.
    const ItemBillSources& sources() const { return sources_; }

  protected:
    // Runs after every change of the amount text.
    virtual void amountChanged() {}
    void _changed();
    void notice(const QString& text, BankVoucherNotice::Tone tone);
    // Starts a save: false while one runs or when `failedCheck` holds a message, which shows as
    // an error; else the state is saving from now on.
    bool startSave(const std::optional<QString>& failedCheck);
    // The text in a read row's `column`; empty where it has none.
    static QString columnText(const QVariantMap& row, const char* column);
    void noticeKey(const QString& key, BankVoucherNotice::Tone tone);
    QStringList bankCashRoots() const;
    // What the state was handed, asked on every call.
    CompanyBooks& books() const { return *sources_.books; }
    PreferenceStore& prefs() const { return sources_.prefs(); }
    DriveSyncService& drive() const { return sources_.drive(); }

    VoucherDialogs& engineDialogs_;
    BankVoucherDialogs dialogs_;

  private:
    ItemBillSources sources_;
    Lifeline life_;
    QString amountText_;
};

}  // namespace orvanta
