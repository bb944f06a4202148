/*
 * Runs the voucher engine's questions as dialogs over a screen and hands back the answers as
 * coroutine results. A request first checks that the screen still exists and is visible, and
 * otherwise ends with false or nothing; then it passes a form from VoucherDialogForms to
 * awaitDialog, or calls one of the callbacks. installScreenDialogs must run before
 * forVoucherScreen, which copies the installed functions into the object it makes.
 */
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"

#include <QtWidgets/QDialog>

#include <qcoro/qcorosignal.h>

#include "vouchers/common/dialogs/voucher_dialog_forms.h"

namespace orvanta {

QCoro::Task<bool> awaitDialog(std::unique_ptr<QDialog> dialog) {
    // The parent may delete the dialog while it is shown (the screen closes): a guarded pointer
    // then ends the wait with the plain answer.
    QPointer<QDialog> guard(dialog.release());
    guard->open();
    // open returns at once, so the coroutine waits here for finished, which a close by Escape
    // emits too.
    const int result = co_await qCoro(guard.data(), &QDialog::finished);
    // Deferred, as this can run inside the dialog's own finished signal, where a direct delete
    // would destroy the object while it is still emitting.
    if (guard) guard->deleteLater();
    co_return result == QDialog::Accepted;
}

namespace {

struct ScreenDialogs {
    QtVoucherDialogs::UserCheckOver userCheck = nullptr;
    QtVoucherDialogs::ClosedYearChangesOver closedYearChanges = nullptr;
};

// Made on first use with both pointers null, and shared by the whole program.
ScreenDialogs& installedScreenDialogs() {
    static ScreenDialogs dialogs;
    return dialogs;
}

}  // namespace

void QtVoucherDialogs::installScreenDialogs(UserCheckOver userCheck,
                                            ClosedYearChangesOver closedYearChanges) {
    installedScreenDialogs() = ScreenDialogs{userCheck, closedYearChanges};
}

QtVoucherDialogs::QtVoucherDialogs(QWidget* screen, Notice notice, UserCheck userCheck,
                                   ClosedYearChanges closedYearChanges)
    : screen_(screen),
      notice_(std::move(notice)),
      userCheck_(std::move(userCheck)),
      closedYearChanges_(std::move(closedYearChanges)) {}

std::shared_ptr<QtVoucherDialogs> QtVoucherDialogs::forVoucherScreen(QWidget* screen,
                                                                     Notice notice) {
    // Plain functions handing back the tasks, so that nothing a task reads lives in the lambda.
    QPointer<QWidget> guard(screen);
    const ScreenDialogs installed = installedScreenDialogs();
    UserCheck userCheck;
    // Without an installed check userCheck stays empty, which makes confirmCompanyUser answer
    // false.
    if (installed.userCheck)
        userCheck = [guard, check = installed.userCheck](QString companyId, QString reason) {
            return check(guard.data(), std::move(companyId), std::move(reason));
        };
    ClosedYearChanges changes;
    if (installed.closedYearChanges)
        changes = [guard, show = installed.closedYearChanges](
                      std::shared_ptr<SqliteDatabase> db, QString companyId, int startYear) {
            return show(guard.data(), std::move(db), std::move(companyId), startYear);
        };
    return std::make_shared<QtVoucherDialogs>(screen, std::move(notice), std::move(userCheck),
                                              std::move(changes));
}

// screen_ turns null when the widget is destroyed, so this can still be asked after the screen has
// gone.
bool QtVoucherDialogs::isShown() const {
    return screen_ && screen_->isVisible();
}

void QtVoucherDialogs::showMessage(const QString& text, bool success) {
    // A notice for a hidden screen is dropped, not kept for later.
    if (isShown() && notice_) notice_(text, success);
}

QCoro::Task<bool> QtVoucherDialogs::askSwitchFinancialYear(QString dateFy, QString activeFy) {
    // False also stands for a question that was not put, so a caller cannot tell it from a
    // refusal.
    if (!isShown()) co_return false;
    co_return co_await awaitDialog(VoucherDialogForms::fyMismatch(screen_, dateFy, activeFy));
}

QCoro::Task<void> QtVoucherDialogs::showClosedYearChanges(std::shared_ptr<SqliteDatabase> db,
                                                          QString companyId, int startYear) {
    if (isShown() && closedYearChanges_)
        co_await closedYearChanges_(std::move(db), companyId, startYear);
}

QCoro::Task<void> QtVoucherDialogs::showClosingSummary(ClosingSummaryView summary) {
    if (!isShown()) co_return;
    // The answer is dropped, since a summary leaves nothing to decide.
    co_await awaitDialog(VoucherDialogForms::closingSummary(screen_, summary));
}

QCoro::Task<bool> QtVoucherDialogs::askEwayBillCancelled() {
    if (!isShown()) co_return false;
    co_return co_await awaitDialog(VoucherDialogForms::ewayWarning(screen_));
}

QCoro::Task<bool> QtVoucherDialogs::askUnlockInvoice() {
    if (!isShown()) co_return false;
    co_return co_await awaitDialog(VoucherDialogForms::unlockInvoiceWarning(screen_));
}

QCoro::Task<bool> QtVoucherDialogs::confirmCompanyUser(QString companyId, QString reason) {
    if (!isShown() || !userCheck_) co_return false;
    co_return co_await userCheck_(companyId, reason);
}

}  // namespace orvanta
