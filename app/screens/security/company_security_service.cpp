#include "screens/security/company_security_service.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include "language/app_strings.h"
#include "screens/security/security_dialog.h"
#include "services/company/company_credentials.h"
#include "services/db/database_helper.h"

namespace orvanta {

// The database steps return the unit of work's task itself, and the coroutines below build each
// task they await in a statement of its own: GCC 12 destroys a by-value argument twice when the
// call that takes it stands inside the co_await expression.

QCoro::Task<std::optional<QString>> CompanySecurityService::userName(QString companyId) {
    return DatabaseHelper::instance().runWithCompany(
        companyId, [companyId](CompanyLease& lease) -> QCoro::Task<std::optional<QString>> {
            co_return CompanyCredentials::userName(*lease.database(), companyId);
        });
}

QCoro::Task<bool> CompanySecurityService::isSet(QString companyId) {
    QCoro::Task<std::optional<QString>> read = userName(companyId);
    const std::optional<QString> user = co_await std::move(read);
    co_return user.has_value();
}

QCoro::Task<bool> CompanySecurityService::verify(QString companyId, QString password) {
    return DatabaseHelper::instance().runWithCompany(
        companyId, [companyId, password](CompanyLease& lease) -> QCoro::Task<bool> {
            co_return CompanyCredentials::verify(*lease.database(), companyId, password);
        });
}

QCoro::Task<bool> CompanySecurityService::save(QString companyId, QString user, QString password,
                                               CompanyCredentials::Saving saving) {
    return DatabaseHelper::instance().runWithCompany(
        companyId, [companyId, user, password, saving](CompanyLease& lease) -> QCoro::Task<bool> {
            co_return CompanyCredentials::save(*lease.database(), companyId, user, password,
                                               saving);
        });
}

bool CompanySecurityService::isShown(const QWidget* context) {
    return context && context->isVisible();
}

QCoro::Task<SecurityDialogState::Outcome> CompanySecurityService::showSetupDialog(
    QWidget* context, QString companyId, QString initialUser, SecurityDialogState::Mode mode) {
    return SecurityDialog::ask(context, companyId, initialUser, mode, QString());
}

QCoro::Task<bool> CompanySecurityService::confirm(QWidget* context, QString companyId,
                                                  QString reason) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(companyId);
    const std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return false;
    QCoro::Task<SecurityDialogState::Outcome> dialog =
        user ? SecurityDialog::ask(guard, companyId, *user, SecurityDialogState::Mode::verify,
                                   reason)
             : showSetupDialog(guard, companyId, QString());
    const SecurityDialogState::Outcome outcome = co_await std::move(dialog);
    co_return outcome != SecurityDialogState::Outcome::closed;
}

QCoro::Task<> CompanySecurityService::change(QWidget* context, QString companyId, Notice notice) {
    using Mode = SecurityDialogState::Mode;
    using Outcome = SecurityDialogState::Outcome;
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(companyId);
    std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return;
    if (user) {
        QCoro::Task<bool> check =
            confirm(guard, companyId, AppStrings::of(QStringLiteral("sec_enter_current_password")));
        const bool current = co_await std::move(check);
        if (!current || !isShown(guard)) co_return;
    }
    QCoro::Task<Outcome> setup = showSetupDialog(guard, companyId, user.value_or(QString()),
                                                 user ? Mode::replace : Mode::setup);
    Outcome outcome = co_await std::move(setup);
    if (outcome == Outcome::verified && isShown(guard)) {
        // Another window set a password first and the user has given it: the change goes on
        // over that password.
        QCoro::Task<std::optional<QString>> reread = userName(companyId);
        user = co_await std::move(reread);
        if (!user || !isShown(guard)) co_return;
        QCoro::Task<Outcome> replace = showSetupDialog(guard, companyId, *user, Mode::replace);
        outcome = co_await std::move(replace);
    }
    if (outcome == Outcome::saved && isShown(guard) && notice)
        notice(AppStrings::of(QStringLiteral("sec_saved")), true);
}

}  // namespace orvanta
