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

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "services/vouchers/dc_line.h"
#include "services/vouchers/voucher_copy.h"
#include "services/vouchers/voucher_extra_line.h"
#include "vouchers/bill_wise_allocation.h"

namespace orvanta {

class SqliteDatabase;

struct BankVoucherNotice {
    // Success on navy, Error on red, Info on green.
    enum class Tone { Success, Error, Info };
    QString text;
    Tone tone = Tone::Error;
    bool operator==(const BankVoucherNotice&) const = default;
};

class BankVoucherState {
  public:
    // `voucherType` "PAYMENT" or "RECEIPT"; `mode` "view" shows `voucherId`, anything else adds.
    BankVoucherState(QString companyId, QString mode, std::optional<qint64> voucherId,
                     QString voucherType);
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
    std::weak_ptr<void> alive() const { return life_; }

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
    struct Stored {
        QVariantMap header;
        std::vector<QVariantMap> clearances;
        std::vector<QVariantMap> extraLines;
    };
    std::optional<Stored> readStored(SqliteDatabase& db, qint64 id) const;
    // Sets what both screens show of a stored voucher: date, names, party, bank, instrument,
    // narrations, bank lines, allocation. Returns the party row found (empty when none).
    QVariantMap applyStored(SqliteDatabase& db, const Stored& stored);

    // The copy of the lines on screen (F12), and the paste of one (Alt+F12).
    VoucherCopy _copyVoucher() const;
    void _pasteVoucher(const VoucherCopy& copy);

    // The grid's change callback.
    virtual void _onGridChanged(const std::vector<DcLine>& lines) = 0;

  protected:
    // Runs after every change of the amount text.
    virtual void amountChanged() {}
    void _changed();
    void notice(const QString& text, BankVoucherNotice::Tone tone);
    void noticeKey(const QString& key, BankVoucherNotice::Tone tone);
    QStringList bankCashRoots() const;

  private:
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    QString amountText_;
};

}  // namespace orvanta
