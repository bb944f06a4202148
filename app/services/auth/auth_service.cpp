/*
 * Ends the app-lock session: the PIN and timer entries are removed first, then the session is
 * stored as no longer unlocked.
 */
#include "auth_service.h"

#include "services/prefs/preference_store.h"

namespace orvanta {

void AuthService::logout() {
    auto& prefs = PreferenceStore::instance();
    for (const char* key : {"app_pin_hash", "app_pin_salt", "uses_app_pin_mode",
                            "last_active_timestamp", "went_to_background"})
        prefs.remove(QString::fromLatin1(key));
    prefs.setBool(QStringLiteral("session_unlocked"), false);
}

}  // namespace orvanta
