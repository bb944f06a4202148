#pragma once
// Everything the receipt voucher screen shows and every rule it applies: money received into a
// bank or cash account (the debit lines) from a party or other account (the credit lines), set
// against the party's open items whatever its group; a reused instrument number asked about,
// not refused; the stored receipt read back for view, copy and paste. The payment's twin with
// the sides swapped. Nothing here needs a display.
#include "vouchers/bank/bank_voucher_state.h"

namespace orvanta {

class BooksUnit;

struct ReceiptScreenHooks {
    // "⚠️ Already Exists": true only for "Yes, proceed".
    std::function<QCoro::Task<bool>()> askReuseNumber;
    BankVoucherDialogs common;
};

class ReceiptScreenState final : public BankVoucherState {
  public:
    // `dialogs` (year question, cancel flow, whether the screen is shown) must outlive the state.
    ReceiptScreenState(ItemBillSources sources, QString companyId, QString mode,
                       std::optional<qint64> voucherId, VoucherDialogs& dialogs,
                       ReceiptScreenHooks hooks);
    ~ReceiptScreenState() override;

    std::vector<VoucherExtraLine> _extraCreditLines;

    // Start-up, in order: bank and cash accounts, parties, and in view mode the stored receipt.
    void start() override;

    qint64 _totalReceipt() const;
    // What the first debit account receives: the credits less the further debit lines.
    qint64 firstBankAmount() const { return _totalReceipt() - _bankLinesTotal(); }

    void _onGridChanged(const std::vector<DcLine>& lines) override;
    void _onPartySelected(const QVariantMap& row);
    // Sets the type only: number and bank name keep their text.
    void setInstType(const QString& type) override;
    void setVoucherDate(const QDateTime& date) override;

    // The message of the first check that fails, else nothing.
    std::optional<QString> firstFailedCheck() const;
    QCoro::Task<> _save() override;

    void _loadVoucherForView();
    std::vector<DcLine> _formLines() const;

  protected:
    void amountChanged() override;

  private:
    // The save from the duplicate question to the commit; false when it stopped.
    QCoro::Task<bool> saveInCompany(BooksUnit& unit, const Lifeline::Watch& life);
    void failed(const QString& error);

    ReceiptScreenHooks hooks_;
};

}  // namespace orvanta
