#pragma once
// A payment whose party is a TDS payable ledger deposits the tax deducted in one month: the
// month it is for (the one before the voucher's by default), the amount still due for it, the
// interest for paying late as its own "Interest on TDS" debit line, that line written into the
// grid after the party line, and the bank challan's details kept with the payment. The payment
// screen passes its values in; nothing here needs a display. Amounts are whole paise.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <functional>
#include <optional>
#include <vector>

#include "models/row_map.h"
#include "services/vouchers/stores/dc_line.h"
#include "vouchers/bank/extra_debit_line.h"

namespace orvanta {

class SqliteDatabase;

// The bank challan details of a TDS payment as entered.
struct ChallanEntry {
    QString bsrCode;    // trimmed
    QString challanNo;  // trimmed
    QDate challanDate;
};

class PaymentTds {
  public:
    // A TDS payable party, and a company in the dynamic TDS mode, or a viewed payment that has
    // a challan row. In the manual mode such a payment is a plain one.
    static bool isTdsPayment(const QString& partyCode, bool dynamicMode, bool viewMode,
                             bool hasViewChallan);

    // "YYYY-MM" of the month before the voucher's (January gives December before).
    static QString defaultMonth(const QDate& voucherDate);
    // The voucher's month and the 11 before it, newest first; a chosen month not among them
    // is added at the end.
    static QStringList monthOptions(const QDate& voucherDate,
                                    const std::optional<QString>& tdsMonth);
    // "2025-04" -> "Apr 2025"; a text that is no month comes back as it is.
    static QString monthLabel(const QString& tdsMonth);

    // The tax deducted in the month under the ledger less what challans of payments not
    // cancelled already deposit for it, as the amount field shows it: two decimals when above
    // a paisa, else empty. RAISES DataError.
    static QString dueAmountText(SqliteDatabase& db, const QString& companyId,
                                 const QString& tdsLedgerCode, const QString& tdsMonth);
    // Interest for depositing `amount` of the month on the voucher date (0 for a text that is
    // no month).
    static qint64 interest(const QString& tdsMonth, const QDateTime& voucherDate, qint64 amount);
    // Puts the interest into the automatic interest line: updates it, or makes one first in
    // the list; removes (and releases) it when the interest is 0.
    static void applyInterest(std::vector<ExtraDebitLine>& lines, qint64 interest);
    // The grid's lines with the party line carrying the amount and the automatic interest
    // lines right after it (interest-on-TDS debit lines keyed before dropped); credit lines as
    // keyed. Nothing when the first debit line is not the party's or nothing would change, so
    // the grid is only refilled when it must be.
    static std::optional<std::vector<DcLine>> pushToGrid(
        const std::vector<DcLine>& gridLines, const QString& partyCode, const QString& amountText,
        const std::vector<ExtraDebitLine>& extraLines,
        const std::function<QString(const QString&)>& accountName);
    // The month section's note: the interest note with the sum, or the on-time note.
    static QString note(const std::vector<ExtraDebitLine>& lines);

    // The tds_challans row of a save, without bank details (company_id, tds_ledger_code,
    // tds_month, tds_amount, interest_amount).
    static RowMap challanRow(const QString& companyId, const QString& tdsLedgerCode,
                             const QString& tdsMonth, qint64 tdsAmount, qint64 interest);
    // The viewed challan's line: "BSR … · Challan … · date" or "Challan details pending".
    static QString challanLine(const QVariantMap& challan);
    // The string-table key of the first failed check of the trimmed texts, else nothing.
    static std::optional<QString> checkChallan(const QString& bsrCode, const QString& challanNo);
    // Stores the trimmed BSR code and serial and the date on the payment's challan row.
    // REQUIRES: checkChallan passes. Returns the rows changed. RAISES DataError.
    static int storeChallan(SqliteDatabase& db, qint64 paymentVoucherId, const QString& bsrCode,
                            const QString& challanNo, const QDate& challanDate);
    // The challan date picker: the voucher forms' range (PickerDates).
    static QDate pickerFirst();
    static QDate pickerLast(const QDate& today);
};

}  // namespace orvanta
