/*
 * Answers from the clock and a date string whether a voucher may be written, and prepares the
 * texts of a year's closing summary. checkLocked() asks the month lock first and the financial
 * year rule second, and the first that holds gives the message. closingSummary() builds the view
 * without showing anything, and showClosingSummaryDialog() passes it to the screen. Profit, loss
 * and row limits are judged in whole paise, so fractions of a paisa do not tip a decision.
 */
#include "voucher_lock_helper.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cmath>

#include "language/app_strings.h"
#include "services/fy/rules/financial_year_rules.h"
#include "utils/clock.h"
#include "utils/money.h"

namespace orvanta {

namespace {

bool isBillType(const QString& type) {
    return type == QLatin1String("SALE") || type == QLatin1String("PURCHASE") ||
           type == QLatin1String("CREDIT_NOTE") || type == QLatin1String("DEBIT_NOTE");
}

// A code outside the table is returned as it is, so its row still has a label.
QString groupLabel(const QString& code) {
    static const std::pair<const char*, const char*> labels[] = {
        {"GRP_SALES", "Sale"},
        {"GRP_PURCHASE", "Purchase"},
        {"GRP_DIRECT_EXPENSE", "Direct Expense"},
        {"GRP_DIRECT_INCOME", "Direct Income"},
        {"GRP_INDIRECT_EXPENSE", "Indirect Expense"},
        {"GRP_INDIRECT_INCOME", "Indirect Income"},
        {"GRP_DEPRECIATION", "Depreciation"},
        {"GRP_CAPITAL_GAINS", "Capital Gains/Loss"},
    };
    for (const auto& [c, label] : labels)
        if (code == QLatin1String(c)) return QString::fromLatin1(label);
    return code;
}

}  // namespace

bool VoucherLockHelper::isGstr1Locked(const QString& voucherType, const QString& date) {
    if (!isBillType(voucherType)) return false;
    const QStringList parts = date.split(QLatin1Char('-'));
    // The day is not needed: "2024-05" is judged like "2024-05-20".
    if (parts.size() < 2) return false;
    bool yearOk = false;
    bool monthOk = false;
    int year = parts.at(0).toInt(&yearOk);
    int month = parts.at(1).toInt(&monthOk);
    if (!yearOk || !monthOk) return false;
    // The lock falls in the following month: "2024-12-05" gives month 13, which wraps to January
    // 2025, so the last open day is 2025-01-11.
    month += 1;
    if (month > 12) {
        month = 1;
        year += 1;
    }
    const QDate day(year, month, 11);
    // Catches numbers that form no date, such as year 0, which QDate does not have.
    if (!day.isValid()) return false;
    return Clock::now() > QDateTime(day, QTime(23, 59, 59));
}

std::optional<QString> VoucherLockHelper::checkLocked(const QString& date,
                                                      const QString& voucherType) {
    if (isGstr1Locked(voucherType, date))
        return AppStrings::of(QStringLiteral("vlock_gstr1_month_locked"));
    // A bill date whose month cannot be read comes through the month test as not locked and is
    // left to this rule.
    if (FinancialYearRules::isDateLocked(date))
        return AppStrings::of(QStringLiteral("vlock_fy_locked"));
    return std::nullopt;
}

QString VoucherLockHelper::fyLabel(int startYear) {
    // Two digits with a leading zero: 2008 gives "2008-09", and 2099 gives "2099-00".
    return QString::number(startYear) + QLatin1Char('-') +
           QStringLiteral("%1").arg((startYear + 1) % 100, 2, 10, QLatin1Char('0'));
}

std::optional<ClosingSummaryView> VoucherLockHelper::closingSummary(const FyClosingResult& result) {
    if (result.alreadyClosed) return std::nullopt;
    // Zero counts as a profit; the sign is judged in whole paise, so -0.001 is no loss.
    const bool profit = money::toPaise(result.netProfitLoss) >= 0;
    ClosingSummaryView view;
    view.title = AppStrings::template_(QStringLiteral("vlock_fy_closed_title"),
                                       {{QStringLiteral("fy"), fyLabel(result.fyStartYear)}});
    view.summaryLine = AppStrings::template_(
        QStringLiteral("vlock_fy_closed_summary_template"),
        {{QStringLiteral("result"),
          AppStrings::of(profit ? QStringLiteral("vlock_profit") : QStringLiteral("vlock_loss"))}});
    for (const auto& [code, amount] : result.groupBreakdown) {
        // Only magnitudes above one paisa get a row.
        if (std::llabs(money::toPaise(amount)) <= 1) continue;
        // Rows show the magnitude only, so a negative group total appears without a sign.
        view.rows.emplace_back(groupLabel(code), _fmtAmount(std::abs(amount)));
    }
    view.netLabel = AppStrings::of(profit ? QStringLiteral("vlock_net_profit")
                                          : QStringLiteral("vlock_net_loss"));
    view.netAmount = _fmtAmount(std::abs(result.netProfitLoss));
    return view;
}

// `result` is taken by value so that the coroutine owns it across a suspension; `dialogs` is only
// referenced and must outlive the task.
QCoro::Task<void> VoucherLockHelper::showClosingSummaryDialog(VoucherDialogs& dialogs,
                                                              FyClosingResult result) {
    const std::optional<ClosingSummaryView> view = closingSummary(result);
    if (!view || !dialogs.isShown()) co_return;
    co_await dialogs.showClosingSummary(*view);
}

// These are the days on which last month's bills can still be written; on the 12th isGstr1Locked()
// already refuses them.
bool VoucherLockHelper::isGstr1LockNoticeDue() {
    return Clock::today().day() <= 11;
}

QString VoucherLockHelper::_fmtAmount(double amount) {
    // The sign comes from the paise value and stands before the currency mark: -123456.5 gives
    // "-₹1,23,456.50", while -0.001 gets no minus.
    const bool negative = money::toPaise(amount) < 0;
    return (negative ? QStringLiteral("-") : QString()) + QStringLiteral("₹") +
           money::formatIndian(std::abs(amount));
}

}  // namespace orvanta
