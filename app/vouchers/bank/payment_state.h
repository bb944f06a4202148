#pragma once
// Everything the payment voucher screen shows and every rule it applies: money paid out of a
// bank or cash account (the credit lines) to a party or expense account (the debit lines), the
// automatic instrument number, the TDS deposit of a TDS payable party, the save with what
// follows it (challan, pay-now, post-save choice, advice, cheque), the stored payment read back
// for view, copy and paste. The widget only draws this state; dialogs, printing and the
// browser are reached through `PaymentScreenHooks`, which tests fake.
#include <QtCore/QDate>
#include <QtCore/QUrl>

#include <qcoro/qcorotask.h>

#include "vouchers/bank/bank_voucher_state.h"
#include "vouchers/bank/extra_debit_line.h"
#include "vouchers/bank/payment_tds.h"

namespace orvanta {

class BooksUnit;
struct PaymentAdviceInput;
class VoucherDialogs;

// What the cheque of a payment is printed with: the paying bank ledger's layout for the company,
// the voucher date, the payee and the amount the first credit account pays.
struct ChequePrintRequest {
    QString bankAccountCode;
    QString companyId;
    QDateTime voucherDate;
    QString payee;
    qint64 amountPaise = 0;
    bool operator==(const ChequePrintRequest&) const = default;
};

// The pay-now question after a digital payment: the bank's site (none: no link) and the
// party's details to copy, each a label and a value.
struct PayNowOffer {
    QString bankName;
    std::optional<QUrl> site;
    std::vector<std::pair<QString, QString>> details;
};

struct PaymentScreenHooks {
    // The post-save choice: "done", "cheque", "print" or "add_new" (closing gives "done").
    std::function<QCoro::Task<QString>(bool offerCheque, bool offerPrint)> askNextStep;
    // true: open the site.
    std::function<QCoro::Task<bool>(PayNowOffer)> askPayNow;
    // Opens a web address in the browser; false when the launcher reports failure. May raise.
    std::function<QCoro::Task<bool>(QUrl)> openWebAddress;
    // Starts the advice (not awaited by the screen); none: the payment advice PDF, printed and
    // saved to the downloads folder.
    std::function<void(const PaymentAdviceInput&)> printAdvice;
    std::function<QCoro::Task<>(ChequePrintRequest)> printCheque;
    // The challan's bank details (none: later).
    std::function<QCoro::Task<std::optional<ChallanEntry>>(std::optional<QVariantMap> existing,
                                                           QDate voucherDate)>
        askChallan;
    // The bill-by-bill dialog and the account screen.
    BankVoucherDialogs common;
};

class PaymentScreenState final : public BankVoucherState {
  public:
    // `dialogs` (year question, whether the screen is shown) must outlive the state.
    PaymentScreenState(ItemBillSources sources, QString companyId, QString mode,
                       std::optional<qint64> voucherId, VoucherDialogs& dialogs,
                       PaymentScreenHooks hooks);
    ~PaymentScreenState() override;

    // --- Company profile and settings.
    QString _companyName, _companyAddress, _companyGstin, _companyPan, _companyMobile,
        _companyEmail;
    std::optional<QString> _companyLogoPath;
    QString _paperSize = QStringLiteral("A4");
    bool _chequePrintingEnabled = false;
    bool _tdsDynamic = false;  // the company deducts TDS in the dynamic mode (read at start)

    // --- Payment lines.
    std::vector<ExtraDebitLine> _extraDebitLines;
    std::optional<QString> _tdsMonth;
    std::optional<QVariantMap> _viewChallan;

    // Start-up, in order: profile, bank and cash accounts, paper size and cheque switch,
    // parties, and in view mode the stored payment.
    void start() override;

    // Street, then area and district (a district the area already names is left out), state
    // and PIN: "12 Mall Rd\nModel Town, Ludhiana, Punjab-141001".
    static QString composeAddress(const QString& street, const QString& area,
                                  const QString& district, const QString& state,
                                  const QString& pin);
    void _loadCompanyProfile();
    void _loadPaperSize();

    // --- Derived values.
    qint64 _totalPayment() const;
    bool _isExpenseSelected() const { return !partyIsBillWise(); }
    bool _canPrintCheque() const;
    bool _isTdsPayment() const;
    // What the first credit account pays: all debits less the further credit lines.
    qint64 firstBankAmount() const { return _totalPayment() - _bankLinesTotal(); }

    // --- Grid and form.
    void _onGridChanged(const std::vector<DcLine>& lines) override;
    bool allocatesBills() const override { return partyIsBillWise(); }
    void _onPartySelected(const QVariantMap& row);
    void setInstType(const QString& type) override;
    void setVoucherDate(const QDateTime& date) override;
    void setTdsMonth(const QString& month);
    void _recalcTds(bool refillAmount = true);
    void _pushTdsToGrid();
    QStringList tdsMonthOptions() const;

    // The automatic number of a non-cheque payment: type/bank word/month/serial, the serial the
    // first from the month's count + 1 that no payment of the company has as its number.
    // Nothing in view mode, for a cheque or without a bank or cash account.
    void _autoGenerateInstNo();
    QString _bankShortName(const QString& accountCode) const;
    // The serial for the prefix "TYPE/Word/Mon/" after `count` payments. RAISES DataError.
    QString nextFreeNumber(SqliteDatabase& db, const QString& prefix, qint64 count) const;

    // --- Save and after.
    QCoro::Task<> _save() override;
    // The message of the first check that fails, else nothing.
    std::optional<QString> firstFailedCheck() const;
    void _resetFormForNewEntry();
    QCoro::Task<> _askPayNowOnDesktop();
    // The offer from the two ledger rows (empty maps when missing).
    PayNowOffer payNowOffer(const QVariantMap& bankRow, const QVariantMap& partyRow) const;
    // What the advice prints with the date text, the rows and the amount.
    PaymentAdviceInput adviceInput(const QString& date, std::vector<QVariantMap> rows,
                                   double amount) const;
    void _printPaymentAdvice(const QString& date, std::vector<QVariantMap> rows, double amount);
    void _reprintVoucher();
    QCoro::Task<> _printCheque();
    // Asks for the challan's bank details and stores them on the payment's challan row (a
    // viewed payment reads its row again). RAISES DataError when the store fails.
    QCoro::Task<> _showChallanDialog(qint64 paymentVoucherId, std::optional<QVariantMap> existing);
    // The view's "TDS Challan Details": as above, a failure shown in red.
    QCoro::Task<> editViewChallan();

    // --- View.
    void _loadVoucherForView();
    std::vector<DcLine> _formLines() const;

  protected:
    void amountChanged() override;

  private:
    // The save from the year question to the commit; the stored id in `saved`, false when it
    // stopped.
    QCoro::Task<bool> saveInCompany(BooksUnit& unit, const Lifeline::Watch& life,
                                    std::vector<QVariantMap>& adviceRows,
                                    std::optional<qint64>& saved);
    QCoro::Task<> afterSave(qint64 id, QString dateText, std::vector<QVariantMap> adviceRows,
                            qint64 amount);
    void stopSaving();

    PaymentScreenHooks hooks_;
    int instNoRun_ = 0;  // only the latest count fills the number
};

}  // namespace orvanta
