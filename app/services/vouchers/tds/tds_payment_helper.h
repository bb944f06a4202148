#pragma once
// A TDS payment deposits the tax deducted in one month ("YYYY-MM") under one TDS payable ledger;
// its tds_challans row keeps the ledger, the month, the tax, the interest and the bank challan's
// details. This is the arithmetic and the reads and writes behind it: what a month deducted and
// what is already paid for it, the due date, the interest for paying late (1.5 % a month, the
// month of deduction and the month of payment both counted whole), and the challan's patterns.
#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <optional>

namespace orvanta {

class SqliteDatabase;

class TdsPaymentHelper {
  public:
    // Rupees credited to the ledger by the company's journals that are not cancelled, dated in
    // the month (automatic TDS journals included); 0 when none. RAISES DataError.
    static double deductedInMonth(SqliteDatabase& db, const QString& companyId,
                                  const QString& tdsLedgerCode, const QString& tdsMonth);
    // Rupees of tds_amount of the company's challans of that ledger and month whose payment is
    // not cancelled; 0 when none. RAISES DataError.
    static double paidForMonth(SqliteDatabase& db, const QString& companyId,
                               const QString& tdsLedgerCode, const QString& tdsMonth);

    // March's tax is due on 30 April of the same year, any other month's on the 7th of the next
    // (December's on 7 January). REQUIRES: 1 <= month <= 12.
    static QDate dueDate(int year, int month);
    // Whole rupees of interest for paying the month's tax on `paymentDate` (its time of day
    // dropped): 0 on or before the due date or for an amount of 0 or less; else 1.5 % of the
    // amount for every month from the month of deduction to the month of payment, both
    // included, to paise and then up to the next whole rupee.
    static double lateInterest(int tdsMonth, int tdsYear, const QDateTime& paymentDate,
                               double amount);

    // "^[0-9]{5}$" and "^[0-9]{7}$", compiled once.
    static const QRegularExpression& challanNoRegex();
    static const QRegularExpression& bsrRegex();
    // Whether the trimmed text matches challanNoRegex / bsrRegex.
    static bool isValidChallanNo(const QString& text);
    static bool isValidBsr(const QString& text);

    // The payment's first tds_challans row (all its columns), or nothing. RAISES DataError.
    static std::optional<QVariantMap> challanForPayment(SqliteDatabase& db,
                                                        qint64 paymentVoucherId);
    // Sets bsr_code, challan_no and challan_date, as given, on every challan row of the payment
    // in one transaction, each row logged in sync_log as "UPDATE" under one batch, then asks for
    // the company's cloud sync. Returns the number of rows changed (0: the payment has no
    // challan, nothing is written). RAISES DataError, with nothing changed.
    static int updateChallanDetails(SqliteDatabase& db, const QString& bsrCode,
                                    const QString& challanDate, const QString& challanNo,
                                    qint64 paymentVoucherId);
};

}  // namespace orvanta
