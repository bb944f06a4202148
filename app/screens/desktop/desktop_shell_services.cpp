/*
 * Fills the shell's table of replaceable functions with the real services. The entries are small
 * lambdas or function pointers that forward to a service when called; none of them runs while the
 * table is being made. The lambdas copy what they need out of `sources`, so that object may go
 * away afterwards, but the CompanyBooks it points to must outlive the table and the tasks started
 * from it.
 */
#include "screens/desktop/desktop_shell_services.h"

#include <QtCore/QPointer>

#include "language/app_strings.h"
#include "platform/window_control.h"
#include "screens/desktop/desktop_home_shell.h"
#include "screens/desktop/menu/desktop_flyout_menu.h"
#include "screens/desktop/years/closed_year_changes_dialog.h"
#include "screens/desktop/years/year_choice_dialog.h"
#include "screens/security/company_security_service.h"
#include "services/company/company_credentials.h"
#include "services/company/company_data_store.h"
#include "services/db/company_books.h"
#include "services/locks/company_window_lock.h"
#include "services/tax/gst/company_gst_helper.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/desktop_title_bar.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

namespace {

QString somethingWrong(const char* error) {
    return AppStrings::template_(QStringLiteral("pf_something_wrong_template"),
                                 {{QStringLiteral("error"), QString::fromUtf8(error)}});
}

// The change of the company's user and password; its outcome and any error show as a notice.
QCoro::Task<> changePassword(CompanyBooks& books, QWidget* context, QString companyId) {
    // The widget can be destroyed while the change is awaited; the QPointer then turns null and
    // the notice is dropped. companyId is taken by value so that it lives in the coroutine's own
    // frame across the wait.
    QPointer<QWidget> guard(context);
    auto notice = [guard](const QString& text, bool success) {
        if (guard)
            NoticeBar::of(guard)->post(text,
                                       success ? NoticeBar::Tone::success : NoticeBar::Tone::error);
    };
    try {
        QCoro::Task<> change = CompanySecurityService::change(books, context, companyId, notice);
        // Awaiting inside the try brings a failure of the change back here as an exception, so
        // that it ends as a notice and does not reach the caller.
        co_await std::move(change);
    } catch (const std::exception& e) {
        if (guard) notice(somethingWrong(e.what()), false);
    }
}

}  // namespace

DesktopShellServices DesktopShellServices::defaults(const DesktopSources& sources) {
    DesktopShellServices s;
    CompanyBooks* books = sources.books;
    // The open company is the selected one, so its own database answers.
    s.securityUserName = [books](const QString& companyId) {
        return CompanyCredentials::userName(*books->database(), companyId).value_or(QString());
    };
    // An ordinary lambda that returns the coroutine's task: `books` goes along as an argument, so
    // the suspended task does not depend on the lambda's captures.
    s.changeUserPassword = [books](QWidget* context, QString companyId) {
        return changePassword(*books, context, std::move(companyId));
    };
    s.showClosedYearChanges = [books](QWidget* context, QString companyId, int startYear) {
        return ClosedYearChangesDialog::checkAndShow(context, books->database(), companyId,
                                                     startYear);
    };
    // Until the closing summary is built it shows nothing.
    s.showClosingSummary = [](QWidget*, FyClosingResult) -> QCoro::Task<> { co_return; };
    s.chooseFinancialYear = &YearChoiceDialog::ask;
    s.clearCopiedVoucher = []() { VoucherHotkeys::copied().reset(); };

    s.flushSettings = [](const QString& companyId) { CompanyDataStore::flush(companyId); };
    s.deselectDatabase = [select = sources.selectCompany]() { select(QString()); };
    s.clearOpenCompanyPrefs = [prefs = sources.prefs]() {
        DesktopHomeShell::clearOpenCompany(prefs());
    };
    s.releaseLock = [](const QString& companyId) { CompanyWindowLock::release(companyId); };
    // For " Acme " the title bar gets "Acme" and the window "Acme - Orvanta"; a blank name empties
    // the first and leaves "Orvanta" in the second.
    s.setTitles = [](const QString& name) {
        DesktopTitleBar::company().setValue(name.trimmed());
        WindowControl::setTitle(DesktopHomeShellState::windowTitleFor(name));
    };
    s.refreshTaxFlags = []() { CompanyGstHelper::refreshNotifier(); };
    return s;
}

}  // namespace orvanta
