/*
 * Joins two dialogs of the upper screens to the voucher screens through plain function pointers,
 * so nothing captured has to be kept alive.
 */
#include "entry/screen_dialogs.h"

#include "entry/program_sources.h"
#include "screens/desktop/years/closed_year_changes_dialog.h"
#include "screens/security/company_security_service.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"

namespace orvanta {

namespace {

QCoro::Task<void> closedYearChangesOver(QWidget* screen, std::shared_ptr<SqliteDatabase> db,
                                        QString companyId, int startYear) {
    return ClosedYearChangesDialog::checkAndShow(screen, std::move(db), std::move(companyId),
                                                 startYear);
}

// The company's own password check, on the program's books.
QCoro::Task<bool> confirmOnProgramBooks(QWidget* screen, QString companyId, QString reason) {
    // The books pointer refers to a function static, so it is never null and outlasts the awaited
    // check.
    return CompanySecurityService::confirm(*programItemBillSources().books, screen,
                                           std::move(companyId), std::move(reason));
}

}  // namespace

// Until this has run, the voucher dialogs have not been given these two functions, so it belongs
// before the first voucher screen.
void installScreenDialogs() {
    QtVoucherDialogs::installScreenDialogs(&confirmOnProgramBooks, &closedYearChangesOver);
}

}  // namespace orvanta
