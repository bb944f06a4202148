#pragma once
// The application-lock session of this installation, kept in the preference store.
#include <QtCore/QString>

namespace orvanta {

class AuthService {
  public:
    // Removes the app PIN and its timers ("app_pin_hash", "app_pin_salt", "uses_app_pin_mode",
    // "last_active_timestamp", "went_to_background", in this order) and stores
    // "session_unlocked" as false. RAISES DataError when the store cannot be written.
    static void logout();
};

}  // namespace orvanta
