#include "entry/screen_dialogs.h"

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

}  // namespace

void installScreenDialogs() {
    QtVoucherDialogs::installScreenDialogs(&CompanySecurityService::confirm,
                                           &closedYearChangesOver);
}

}  // namespace orvanta
