#pragma once
// What the company's security dialog shows and the rules of submitting it, apart from widgets.
// Idle until a submission passes the checks, busy while the check or save is awaited, then
// closed with true or idle again with an error in the error line. A first set-up that finds a
// password stored meanwhile (by another window) turns into a check of that password.
#include <QtCore/QString>

namespace orvanta {

class SecurityDialogState {
  public:
    enum class Mode {
        verify,   // checks the stored user's password
        setup,    // stores the first user and password; nothing when one is set meanwhile
        replace,  // stores a new user and password over the one just checked
    };
    // How the dialog ended.
    enum class Outcome { closed, verified, saved };

    explicit SecurityDialogState(Mode mode) : mode_(mode) {}

    Mode mode() const { return mode_; }
    // Whether the dialog stores a user and password (as opposed to checking one).
    bool storesPassword() const { return mode_ != Mode::verify; }
    bool busy() const { return busy_; }
    bool passwordHidden() const { return passwordHidden_; }
    // The error line's text; empty while there is none (the hint shows then).
    const QString& error() const { return error_; }
    // The text under the password field: the error, else the hint "sec_min_chars".
    QString lineText() const;
    bool showsError() const { return !error_.isEmpty(); }

    void togglePasswordHidden() { passwordHidden_ = !passwordHidden_; }

    // Checks a submission of the user field (already trimmed) and the password as typed. True
    // when it passes: the state is then busy with no error. False while busy (nothing changes),
    // or with the error "sec_user_required" (storing, empty user) or "sec_min_chars" (fewer than
    // two characters).
    bool begin(const QString& trimmedUser, const QString& password);
    // The check answered a wrong password: idle with "sec_wrong_password".
    void wrongPassword();
    // The save found no company row to write: idle with "sec_no_company_row".
    void nothingSaved();
    // The first set-up stored nothing because a password is set now: idle in verify mode with
    // "sec_already_set".
    void alreadySet();
    // The check or save raised `message`: idle with "pf_something_wrong_template".
    void failed(const QString& message);

  private:
    void endWith(const QString& error);

    Mode mode_;
    bool busy_ = false;
    bool passwordHidden_ = true;
    QString error_;
};

}  // namespace orvanta
