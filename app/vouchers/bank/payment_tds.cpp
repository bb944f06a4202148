/*
 * Works out what a payment that deposits one month's deducted tax owes, and carries the result
 * into the debit lines and the grid. The functions keep no state: the caller holds the month, the
 * amount text and the lines, and passes them in. Months travel as "yyyy-MM" text and are parsed
 * where a date is needed. Data runs from the due amount to the interest on it, then into the
 * automatic interest line, then into the grid. So applyInterest has to run before pushToGrid,
 * which copies the automatic lines it finds.
 */
#include "vouchers/bank/payment_tds.h"

#include <algorithm>

#include "language/app_strings.h"
#include "services/tax/tds/company_tds_helper.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "utils/money.h"
#include "vouchers/common/amount_text.h"
#include "vouchers/common/picker_dates.h"

namespace orvanta {

namespace {

QString monthText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM"));
}

// Adds a first day so the month parses as a full date: "2025-04" becomes 2025-04-01. An empty text
// or "2025-13" gives nothing, and callers choose their own fallback.
std::optional<QDate> monthDate(const QString& tdsMonth) {
    const QDate d =
        QDate::fromString(tdsMonth + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Reduces the lines to side, account and amount, as in "D|code|1500.00" joined by semicolons, so
// two states of the grid can be compared. Amounts go through whole paise first, so tiny
// floating-point differences do not count as a change. Names and narrations are left out, so a
// difference in those alone does not count either.
QString signature(const std::vector<DcLine>& lines) {
    QStringList parts;
    for (const DcLine& l : lines)
        parts << l.side + QLatin1Char('|') + l.accountCode + QLatin1Char('|') +
                     amount_text::twoDecimals(money::toPaise(l.amount));
    return parts.join(QLatin1Char(';'));
}

}  // namespace

bool PaymentTds::isTdsPayment(const QString& partyCode, bool dynamicMode, bool viewMode,
                              bool hasViewChallan) {
    return CompanyTdsHelper::isTdsPayableCode(partyCode) &&
           (dynamicMode || (viewMode && hasViewChallan));
}

QString PaymentTds::defaultMonth(const QDate& voucherDate) {
    return monthText(QDate(voucherDate.year(), voucherDate.month(), 1).addMonths(-1));
}

QStringList PaymentTds::monthOptions(const QDate& voucherDate,
                                     const std::optional<QString>& tdsMonth) {
    QStringList options;
    const QDate first(voucherDate.year(), voucherDate.month(), 1);
    // The count starts at 0, so the voucher's own month comes first: for April 2025 the list runs
    // from 2025-04 back to 2024-05.
    for (int i = 0; i < 12; ++i) options << monthText(first.addMonths(-i));
    // Keeps an older stored choice selectable after the voucher date moves the twelve-month
    // window.
    if (tdsMonth && !tdsMonth->isEmpty() && !options.contains(*tdsMonth)) options << *tdsMonth;
    return options;
}

QString PaymentTds::monthLabel(const QString& tdsMonth) {
    static const char* const names[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto d = monthDate(tdsMonth);
    if (!d) return tdsMonth;
    // QDate months count from 1 and the array from 0. The fixed names keep the label in English
    // whatever the locale.
    return QString::fromUtf8(names[d->month() - 1]) + QLatin1Char(' ') + QString::number(d->year());
}

QString PaymentTds::dueAmountText(SqliteDatabase& db, const QString& companyId,
                                  const QString& tdsLedgerCode, const QString& tdsMonth) {
    // Both totals become whole paise before the subtraction, so the difference is exact. It is
    // negative when more was deposited than deducted, and the field then stays empty.
    const qint64 due =
        money::toPaise(TdsPaymentHelper::deductedInMonth(db, companyId, tdsLedgerCode, tdsMonth)) -
        money::toPaise(TdsPaymentHelper::paidForMonth(db, companyId, tdsLedgerCode, tdsMonth));
    return due > 1 ? amount_text::twoDecimals(due) : QString();
}

qint64 PaymentTds::interest(const QString& tdsMonth, const QDateTime& voucherDate, qint64 amount) {
    const auto d = monthDate(tdsMonth);
    if (!d) return 0;
    return money::toPaise(TdsPaymentHelper::lateInterest(d->month(), d->year(), voucherDate,
                                                         money::fromPaise(amount)));
}

void PaymentTds::applyInterest(std::vector<ExtraDebitLine>& lines, qint64 interest) {
    auto it = std::find_if(lines.begin(), lines.end(),
                           [](const ExtraDebitLine& l) { return l.isAutoInterest; });
    // Only the line flagged as automatic is touched; interest the user entered on a line of their
    // own stays.
    if (interest > 0) {
        if (it == lines.end()) {
            // Inserting can move the vector's storage, so the iterator is taken again from the
            // result before the amount is written through it.
            it = lines.insert(lines.begin(),
                              ExtraDebitLine{.accountCode = ExtraDebitLines::interestAccount(),
                                             .isAutoInterest = true});
        }
        it->amountText = amount_text::twoDecimals(interest);
    } else if (it != lines.end()) {
        // Must come before the erase, which destroys the element and invalidates the iterator.
        it->dispose();
        lines.erase(it);
    }
}

std::optional<std::vector<DcLine>> PaymentTds::pushToGrid(
    const std::vector<DcLine>& gridLines, const QString& partyCode, const QString& amountText,
    const std::vector<ExtraDebitLine>& extraLines,
    const std::function<QString(const QString&)>& accountName) {
    std::vector<DcLine> lines = gridLines;
    const auto party =
        std::find_if(lines.begin(), lines.end(), [](const DcLine& l) { return l.isDebit(); });
    if (party == lines.end() || party->accountCode != partyCode) return std::nullopt;
    // Taken before the party amount is written; taken later, a changed amount would go unnoticed
    // in the final comparison.
    const QString before = signature(lines);
    party->amount = money::fromPaise(amount_text::paise(amountText));
    // The party is the first debit line, so no line before it is dropped below.
    const auto partyAt = party - lines.begin();
    // Clears the interest lines of an earlier push, so repeated calls do not pile them up. When no
    // automatic line is left, this alone removes the interest from the grid.
    std::erase_if(lines, [](const DcLine& l) {
        return l.isDebit() && l.accountCode == ExtraDebitLines::interestAccount();
    });
    // The position is rebuilt from the index because the erase may invalidate iterators. With
    // party, old interest and bank lines, the index is 0, the erase leaves party and bank, and the
    // new interest goes in at 1, between them.
    auto at = lines.begin() + partyAt + 1;
    for (const ExtraDebitLine& extra : extraLines) {
        if (!extra.isAutoInterest) continue;
        // Stepping past the inserted line keeps several automatic lines in their list order.
        at = lines.insert(at, DcLine{.side = QStringLiteral("D"),
                                     .accountCode = extra.accountCode,
                                     .accountName = accountName(extra.accountCode),
                                     .amount = money::fromPaise(extra.amount()),
                                     .narration = extra.narration}) +
             1;
    }
    if (signature(lines) == before) return std::nullopt;
    return lines;
}

QString PaymentTds::note(const std::vector<ExtraDebitLine>& lines) {
    const qint64 interest = ExtraDebitLines::noteInterest(lines);
    if (interest > 0) {
        return AppStrings::template_(
            QStringLiteral("payment_tds_interest_note"),
            {{QStringLiteral("amount"), amount_text::twoDecimals(interest)}});
    }
    return AppStrings::of(QStringLiteral("payment_tds_on_time_note"));
}

RowMap PaymentTds::challanRow(const QString& companyId, const QString& tdsLedgerCode,
                              const QString& tdsMonth, qint64 tdsAmount, qint64 interest) {
    return {{QStringLiteral("company_id"), companyId},
            {QStringLiteral("tds_ledger_code"), tdsLedgerCode},
            {QStringLiteral("tds_month"), tdsMonth},
            {QStringLiteral("tds_amount"), money::fromPaise(tdsAmount)},
            {QStringLiteral("interest_amount"), money::fromPaise(interest)}};
}

QString PaymentTds::challanLine(const QVariantMap& challan) {
    const QString no = challan.value(QStringLiteral("challan_no")).toString();
    // The challan number alone decides: a missing key reads as empty text, so the row counts as
    // pending even if a BSR code is present.
    if (no.isEmpty()) return AppStrings::of(QStringLiteral("payment_challan_pending"));
    return QStringLiteral("BSR ") + challan.value(QStringLiteral("bsr_code")).toString() +
           QStringLiteral(" · Challan ") + no + QStringLiteral(" · ") +
           challan.value(QStringLiteral("challan_date")).toString();
}

std::optional<QString> PaymentTds::checkChallan(const QString& bsrCode, const QString& challanNo) {
    // The BSR code is checked first, so when both texts are wrong only its message is reported.
    if (!TdsPaymentHelper::isValidBsr(bsrCode)) return QStringLiteral("tds_challan_bsr_invalid");
    if (!TdsPaymentHelper::isValidChallanNo(challanNo))
        return QStringLiteral("tds_challan_no_invalid");
    return std::nullopt;
}

int PaymentTds::storeChallan(SqliteDatabase& db, qint64 paymentVoucherId, const QString& bsrCode,
                             const QString& challanNo, const QDate& challanDate) {
    // The helper takes the date text between the BSR code and the challan number, unlike this
    // function's own parameters. All three are passed as strings, so a swap would still compile.
    return TdsPaymentHelper::updateChallanDetails(
        db, bsrCode.trimmed(), challanDate.toString(QStringLiteral("yyyy-MM-dd")),
        challanNo.trimmed(), paymentVoucherId);
}

QDate PaymentTds::pickerFirst() {
    return PickerDates::first();
}

QDate PaymentTds::pickerLast(const QDate& today) {
    return PickerDates::last(today);
}

}  // namespace orvanta
