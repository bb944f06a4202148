#pragma once
// Whether a voucher date may still be written, and the closing summary a switch of the active
// year shows (VoucherYearCheck settles a date outside that year). Two locks: a sale, purchase,
// credit or debit note's month locks after the 11th of the next month, 23:59:59 (its GSTR-1 is
// over); every voucher of a financial year locks after 30 September, 23:59:59, of the year in
// which it ends. Now comes from Clock.
#include <QtCore/QString>

#include <optional>

#include <qcoro/qcorotask.h>

#include "services/fy/rules/fy_closing_result.h"
#include "services/vouchers/voucher_dialogs.h"

namespace orvanta {

class VoucherLockHelper {
  public:
    // Nothing when the date may be written, else the lock message in the interface language
    // ("vlock_gstr1_month_locked" first, then "vlock_fy_locked").
    // REQUIRES: a yyyy-mm-dd date; RAISES DataError for a date whose year and month are no
    // numbers (the year lock cannot be judged).
    static std::optional<QString> checkLocked(const QString& date, const QString& voucherType);
    // The return-month lock alone: false for other types and for a date whose year or month is
    // no number.
    static bool isGstr1Locked(const QString& voucherType, const QString& date);

    // Shows the closing summary of a year (nothing when it was already closed or the screen is
    // gone).
    static QCoro::Task<void> showClosingSummaryDialog(VoucherDialogs& dialogs,
                                                      FyClosingResult result);
    // What the summary shows; nothing when the year was already closed.
    static std::optional<ClosingSummaryView> closingSummary(const FyClosingResult& result);

    // True on days 1 to 11 of the current month.
    static bool isGstr1LockNoticeDue();

    // "-" for a negative amount, "₹", the magnitude with two decimals grouped the Indian way.
    static QString _fmtAmount(double amount);
    // "2024-25" for 2024.
    static QString fyLabel(int startYear);
};

}  // namespace orvanta
