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

QCoro::Task<bool> CompanySecurityService::save(QString companyId, QString user, QString password) {
    return DatabaseHelper::instance().runWithCompany(
        companyId, [companyId, user, password](CompanyLease& lease) -> QCoro::Task<bool> {
            co_return CompanyCredentials::save(*lease.database(), companyId, user, password);
        });
}

bool CompanySecurityService::isShown(const QWidget* context) {
    return context && context->isVisible();
}

QCoro::Task<bool> CompanySecurityService::showSetupDialog(QWidget* context, QString companyId,
                                                          QString initialUser) {
    return SecurityDialog::ask(context, companyId, initialUser, SecurityDialogState::Mode::setup,
                               QString());
}

QCoro::Task<bool> CompanySecurityService::confirm(QWidget* context, QString companyId,
                                                  QString reason) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(companyId);
    const std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return false;
    QCoro::Task<bool> dialog = user ? SecurityDialog::ask(guard, companyId, *user,
                                                          SecurityDialogState::Mode::verify, reason)
                                    : showSetupDialog(guard, companyId, QString());
    const bool passed = co_await std::move(dialog);
    co_return passed;
}

QCoro::Task<> CompanySecurityService::change(QWidget* context, QString companyId, Notice notice) {
    QPointer<QWidget> guard(context);
    QCoro::Task<std::optional<QString>> read = userName(companyId);
    const std::optional<QString> user = co_await std::move(read);
    if (!isShown(guard)) co_return;
    if (user) {
        QCoro::Task<bool> check =
            confirm(guard, companyId, AppStrings::of(QStringLiteral("sec_enter_current_password")));
        const bool current = co_await std::move(check);
        if (!current || !isShown(guard)) co_return;
    }
    QCoro::Task<bool> setup = showSetupDialog(guard, companyId, user.value_or(QString()));
    const bool saved = co_await std::move(setup);
    if (saved && isShown(guard) && notice)
        notice(AppStrings::of(QStringLiteral("sec_saved")), true);
}

}  // namespace orvanta
