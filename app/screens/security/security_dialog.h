#pragma once
// The company's security dialog: in verify mode it checks the password of the stored user (shown
// read-only), in set-up and replace modes it stores a new user and password. A first set-up
// that finds a password stored meanwhile turns into a check of it. Modal, frameless, accepted
// only when the password was verified or saved; the close icon, Cancel and Esc close it.
// The password field is emptied when the dialog closes.
#include <qcoro/qcorotask.h>
#include <QtWidgets/QDialog>

#include <functional>
#include <optional>

#include "screens/security/security_dialog_state.h"
#include "services/company/company_credentials.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvanta {

class CompanyBooks;

class SecurityDialog final : public QDialog {
    Q_OBJECT
  public:
    // The checks the dialog awaits: CompanySecurityService's over the opener's books
    // (operationsOn), or a test's own.
    struct Operations {
        std::function<QCoro::Task<bool>(QString companyId, QString password)> verify;
        std::function<QCoro::Task<bool>(QString companyId, QString user, QString password,
                                        CompanyCredentials::Saving saving)>
            save;
        // The stored user when a password is set: asked after a first set-up stored nothing.
        std::function<QCoro::Task<std::optional<QString>>(QString companyId)> userName;
    };
    // CompanySecurityService's checks on `books`, which must outlive the dialog.
    static Operations operationsOn(CompanyBooks& books);

    SecurityDialog(const QString& companyId, const QString& userName,
                   SecurityDialogState::Mode mode, const QString& reason, QWidget* parent,
                   Operations operations);
    ~SecurityDialog() override;

    const SecurityDialogState& state() const { return state_; }
    QLineEdit* userField() const { return user_; }
    QLineEdit* passwordField() const { return password_; }
    QToolButton* eyeButton() const { return eye_; }
    QToolButton* closeIcon() const { return close_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* actionButton() const { return action_; }
    QLabel* errorLine() const { return line_; }

    // Shows the dialog over `parent` and resumes with how it ended.
    static QCoro::Task<SecurityDialogState::Outcome> ask(QWidget* parent, QString companyId,
                                                         QString userName,
                                                         SecurityDialogState::Mode mode,
                                                         QString reason, Operations operations);

    // Submits as the action button does; ignored while busy.
    QCoro::Task<> submit();

  protected:
    void done(int result) override;
    void showEvent(QShowEvent* event) override;

  private:
    void refresh();
    // The title, the action button, the user field and the reminder box of the current mode.
    void showMode();

    // A password is set by now: the dialog checks it for `holder` instead.
    void turnToCheck(const QString& holder);

    QString companyId_;
    SecurityDialogState state_;
    SecurityDialogState::Outcome outcome_ = SecurityDialogState::Outcome::closed;
    Operations operations_;
    QWidget* body_;
    QLabel* title_;
    QFrame* remember_;
    QLineEdit* user_;
    QLineEdit* password_;
    QToolButton* eye_;
    QToolButton* close_;
    QPushButton* cancel_;
    QPushButton* action_;
    QLabel* line_;
};

}  // namespace orvanta
