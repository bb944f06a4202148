/*
 * Settles a voucher date outside the active year by asking the user and, on consent, switching the
 * year: first the changes are shown, then the database is switched, listeners are told and the
 * closing summary appears.
 */
#include "services/fy/voucher_year_check.h"

#include <optional>

#include "models/notifiers/app_notifiers.h"
#include "services/fy/financial_year_helper.h"
#include "services/vouchers/voucher_lock_helper.h"

namespace orvanta {

// The values are copied into the coroutine and survive its awaits, but `dialogs` is a reference
// and must outlive the task.
QCoro::Task<bool> VoucherYearCheck::resolveFYMismatch(QString companyId, VoucherDialogs& dialogs,
                                                      std::shared_ptr<SqliteDatabase> db,
                                                      QString date) {
    const int dateFy = FinancialYearHelper::fyStartYearForDate(date);
    const std::optional<int> active = FinancialYearHelper::getActiveFYStartYear(*db, companyId);
    if (!active || *active == dateFy) co_return true;
    if (!dialogs.isShown()) co_return false;
    const bool switchYear = co_await dialogs.askSwitchFinancialYear(
        VoucherLockHelper::fyLabel(dateFy), VoucherLockHelper::fyLabel(*active));
    if (!switchYear) co_return false;
    if (dialogs.isShown()) co_await dialogs.showClosedYearChanges(db, companyId, dateFy);
    // From here the year is switched even when the screen has gone meanwhile.
    const std::optional<FyClosingResult> closing =
        FinancialYearHelper::setActiveFY(*db, companyId, dateFy);
    // Set only after the database switch has returned; if that throws, the notifier keeps its old
    // year.
    activeFYStartYearNotifier().setValue(dateFy);
    if (closing && dialogs.isShown())
        co_await VoucherLockHelper::showClosingSummaryDialog(dialogs, *closing);
    co_return true;
}

}  // namespace orvanta
