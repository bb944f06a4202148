#pragma once
// Each company's user and password (CompanyCredentials), asked before sensitive actions. Every
// database step runs on the named company's own database as a unit of work of the books handed
// in (`books.runWithCompany`), so it works whether or not that company is the selected one. All
// on the interface thread; the books must outlive the call's task.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <functional>
#include <optional>

#include "screens/security/security_dialog_state.h"
#include "services/company/company_credentials.h"

class QWidget;

namespace orvanta {

class CompanyBooks;

class CompanySecurityService {
  public:
    // Shows a notice: green when `success`, red otherwise.
    using Notice = std::function<void(const QString& text, bool success)>;

    // The user name when the company's security is set (empty for a NULL user), nothing when
    // not set or there is no `companies` row. RAISES DataError.
    static QCoro::Task<std::optional<QString>> userName(CompanyBooks& books, QString companyId);
    // Whether userName() gives a value. RAISES DataError.
    static QCoro::Task<bool> isSet(CompanyBooks& books, QString companyId);
    // Whether `password` is the company's password; false when security is not set.
    // RAISES DataError.
    static QCoro::Task<bool> verify(CompanyBooks& books, QString companyId, QString password);
    // Stores the trimmed user with a new salt and the password's digest. False when nothing was
    // stored: the company has no `companies` row, or a first set-up finds a password set.
    // RAISES DataError.
    static QCoro::Task<bool> save(CompanyBooks& books, QString companyId, QString user,
                                  QString password, CompanyCredentials::Saving saving);

    // The dialog that stores a user and password (`mode` set-up or replace), its user field
    // filled with `initialUser`. A first set-up that finds a password set meanwhile asks for
    // that one instead, and ends `verified` when it is given.
    static QCoro::Task<SecurityDialogState::Outcome> showSetupDialog(
        CompanyBooks& books, QWidget* context, QString companyId, QString initialUser = {},
        SecurityDialogState::Mode mode = SecurityDialogState::Mode::setup);
    // The check before a guarded action: false when `context` is gone; the set-up dialog when
    // the company has no password (true when it saved, or when it found a password set by
    // another window and that one was given); else the verify dialog with `reason`, true only
    // for a verified password. RAISES DataError from reading the user name.
    static QCoro::Task<bool> confirm(CompanyBooks& books, QWidget* context, QString companyId,
                                     QString reason);
    // Changes the user and password: the current password first when one is set (a refusal
    // stops without a message), then the dialog that replaces it, filled with the current user;
    // with none set, a first set-up. A save shows the green "sec_saved" through `notice`.
    // RAISES DataError from reading the user name.
    static QCoro::Task<> change(CompanyBooks& books, QWidget* context, QString companyId,
                                Notice notice = {});

    // Whether the calling screen is still shown (a null or hidden context is not).
    static bool isShown(const QWidget* context);
};

}  // namespace orvanta
