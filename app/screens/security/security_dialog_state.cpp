/*
 * Tracks one submission at a time: begin sets busy_ and empties the error, and the result methods
 * go through endWith, which clears busy_ and keeps the message. After a success none of them is
 * called, so the state stays busy while the dialog closes.
 */
#include "screens/security/security_dialog_state.h"

#include "language/app_strings.h"

namespace orvanta {

QString SecurityDialogState::lineText() const {
    return showsError() ? error_ : AppStrings::of(QStringLiteral("sec_min_chars"));
}

bool SecurityDialogState::begin(const QString& trimmedUser, const QString& password) {
    if (busy_) return false;
    // Tested before the password, so an empty user with a one-character password reports the user.
    // In verify mode an empty user passes.
    if (storesPassword() && trimmedUser.isEmpty()) {
        error_ = AppStrings::of(QStringLiteral("sec_user_required"));
        return false;
    }
    // Characters as the user sees them: a letter outside the basic plane is one, not two.
    if (password.toUcs4().size() < 2) {
        error_ = AppStrings::of(QStringLiteral("sec_min_chars"));
        return false;
    }
    busy_ = true;
    error_.clear();
    return true;
}

void SecurityDialogState::wrongPassword() {
    endWith(AppStrings::of(QStringLiteral("sec_wrong_password")));
}

void SecurityDialogState::nothingSaved() {
    endWith(AppStrings::of(QStringLiteral("sec_no_company_row")));
}

void SecurityDialogState::alreadySet() {
    // From here on storesPassword is false, so begin no longer requires a user.
    mode_ = Mode::verify;
    endWith(AppStrings::of(QStringLiteral("sec_already_set")));
}

void SecurityDialogState::failed(const QString& message) {
    endWith(AppStrings::template_(QStringLiteral("pf_something_wrong_template"),
                                  {{QStringLiteral("error"), message}}));
}

void SecurityDialogState::endWith(const QString& error) {
    busy_ = false;
    error_ = error;
}

}  // namespace orvanta
