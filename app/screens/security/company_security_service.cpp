/*
 * Connects the password dialogs and the saver to the credentials kept in a company's books.
 * userName(), verify() and save() each wrap one CompanyCredentials call and await it through
 * runOnBooks. confirm() and change() build on them: they read the stored user name, choose the
 * dialog that fits and act on its outcome. Both can outlast the widget they were called for, so
 * they hold it in a QPointer and test it after a wait before opening another dialog.
 */
#include "screens/security/company_security_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "language/app_strings.h"
#include "screens/security/security_dialog.h"
#include "services/company/company_credentials.h"
#include "services/db/company_books.h"

namespace orvanta {

// The coroutines below build each task they await in a statement of its own: GCC 12 destroys a
// by-value argument twice when the call that takes it stands inside the co_await expression.

QCoro::Task<std::optional<QString>> CompanySecurityService::userName(CompanyBooks& books,
                                                                     QString companyId) {
    // Captures the parameter by reference, which holds because this coroutine's frame stays alive
    // until the awaited task is done. Returning the task without awaiting it would leave the
    // reference dangling.
    auto read = [&companyId](SqliteDatabase& db) {
        return CompanyCredentials::userName(db, companyId);
    };
    QCoro::Task<std::optional<QString>> run = runOnBooks(books, companyId, read);
    co_return co_await std::move(run);
}

// A stored user name is what counts as having a password set; the password itself is not looked
// at.
QCoro::Task<bool> CompanySecurityService::isSet(CompanyBooks& books, QString companyId) {
    QCoro::Task<std::optional<QString>> read = userName(books, companyId);
    const std::optional<QString> user = co_await std::move(read);
    co_return user.has_value();
}

QCoro::Task<bool> CompanySecurityService::verify(CompanyBooks& books, QString companyId,
                                                 QString password) {
    auto check = [&companyId, &password](SqliteDatabase& db) {
        return CompanyCredentials::verify(db, companyId, password);
    };
    QCoro::Task<bool> run = runOnBooks(books, companyId, check);
    co_return co_await std::move(run);
}

QCoro::Task<bool> CompanySecurityService::save(CompanyBooks& books, QString companyId, QString user,
                                               QString password,
                                               CompanyCredentials::Saving saving) {
    auto store = [&companyId, &user, &password, saving](SqliteDatabase& db) {
        return CompanyCredentials::save(db, companyId, user, password, saving);
    };
    QCoro::Task<bool> run = runOnBooks(books, companyId, store);
    co_return co_await std::move(run);
}

// False for a widget that is hidden as well as for one already destroyed, whose QPointer reads as
// null.
bool CompanySecurityService::isShown(const QWidget* context) {
    return context && context->isVisible();
}

// Not a coroutine itself: it hands back the dialog's own task. Callers test the context before
// calling.
QCoro::Task<SecurityDialogState::Outcome> CompanySecurityService::showSetupDialog(
    CompanyBooks& books, QWidget* context, QString companyId, QString initialUser,
    SecurityDialogState::Mode mode) {
    return SecurityDialog::ask(context, companyId, initialUser, mode, QString(),
                               SecurityDialog::operationsOn(books));
}

// With a user stored, asks for the password; with none, offers to set one up. Any outcome but
// closed counts as confirmed, so saving a first password here returns true as well.
QCoro::Task<bool> CompanySecurityService::confirm(CompanyBooks& books, QWidget* context,
                                                  QString companyId, QString reason) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(books, companyId);
    const std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return false;
    QCoro::Task<SecurityDialogState::Outcome> dialog =
        user ? SecurityDialog::ask(guard, companyId, *user, SecurityDialogState::Mode::verify,
                                   reason, SecurityDialog::operationsOn(books))
             : showSetupDialog(books, guard, companyId, QString());
    const SecurityDialogState::Outcome outcome = co_await std::move(dialog);
    co_return outcome != SecurityDialogState::Outcome::closed;
}

// Works in up to three steps: confirm the current password if there is one, show the setup dialog,
// and show it once more if that ended in verified. Closing a dialog on the way ends the change
// without a notice.
QCoro::Task<> CompanySecurityService::change(CompanyBooks& books, QWidget* context,
                                             QString companyId, Notice notice) {
    using Mode = SecurityDialogState::Mode;
    using Outcome = SecurityDialogState::Outcome;
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(books, companyId);
    std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return;
    if (user) {
        QCoro::Task<bool> check = confirm(
            books, guard, companyId, AppStrings::of(QStringLiteral("sec_enter_current_password")));
        const bool current = co_await std::move(check);
        if (!current || !isShown(guard)) co_return;
    }
    // A stored user "admin" opens the dialog in replace mode with that name filled in; no stored
    // user opens it in setup mode with an empty name.
    QCoro::Task<Outcome> setup = showSetupDialog(books, guard, companyId, user.value_or(QString()),
                                                 user ? Mode::replace : Mode::setup);
    Outcome outcome = co_await std::move(setup);
    if (outcome == Outcome::verified && isShown(guard)) {
        // Another window set a password first and the user has given it: the change goes on
        // over that password.
        QCoro::Task<std::optional<QString>> reread = userName(books, companyId);
        // Read again because the name fetched at the start predates the password set in the other
        // window.
        user = co_await std::move(reread);
        if (!user || !isShown(guard)) co_return;
        QCoro::Task<Outcome> replace =
            showSetupDialog(books, guard, companyId, *user, Mode::replace);
        outcome = co_await std::move(replace);
    }
    // Reports only a change that was saved, whichever of the two dialogs saved it. `notice` may be
    // empty.
    if (outcome == Outcome::saved && isShown(guard) && notice)
        notice(AppStrings::of(QStringLiteral("sec_saved")), true);
}

}  // namespace orvanta
