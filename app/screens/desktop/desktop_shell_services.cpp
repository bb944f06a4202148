#include "desktop_shell_services.h"

#include "platform/window_control.h"
#include "screens/desktop/change_fy_dialog.h"
#include "screens/desktop/desktop_flyout_menu.h"
#include "screens/desktop/desktop_home_shell.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/locks/company_window_lock.h"
#include "services/tax/company_gst_helper.h"
#include "vouchers/voucher_hotkeys.h"
#include "widgets/desktop_title_bar.h"

namespace orvanta {

DesktopShellServices DesktopShellServices::defaults() {
    DesktopShellServices s;
    // Until company security is built no company has a password: no user, nothing to change.
    s.securityUserName = [](const QString&) { return QString(); };
    s.changeUserPassword = [](QWidget*, QString) -> QCoro::Task<> { co_return; };
    // Until the closed-years dialog and the closing summary are built they show nothing.
    s.showClosedYearChanges = [](QWidget*, QString, int) -> QCoro::Task<> { co_return; };
    s.showClosingSummary = [](QWidget*, FyClosingResult) -> QCoro::Task<> { co_return; };
    s.chooseFinancialYear = &ChangeFyDialog::ask;
    s.clearCopiedVoucher = []() { VoucherHotkeys::copied().reset(); };

    s.flushSettings = [](const QString& companyId) { CompanyDataStore::flush(companyId); };
    s.deselectDatabase = []() { DatabaseHelper::instance().selectCompany(QString()); };
    s.clearOpenCompanyPrefs = []() { DesktopHomeShell::clearOpenCompany(); };
    s.releaseLock = [](const QString& companyId) { CompanyWindowLock::release(companyId); };
    s.setTitles = [](const QString& name) {
        DesktopTitleBar::company().setValue(name.trimmed());
        WindowControl::setTitle(DesktopHomeShellState::windowTitleFor(name));
    };
    s.refreshTaxFlags = []() { CompanyGstHelper::refreshNotifier(); };
    return s;
}

}  // namespace orvanta
