/*
 * Joins the stored language code to the notifier that holds the current language: loading runs
 * from store to notifier, setting runs to the notifier first and then to the store.
 */
#include "services/prefs/app_language_store.h"

#include "language/app_language_notifier.h"
#include "services/prefs/preference_store.h"

namespace orvanta {

void AppLanguageStore::load() {
    const auto code = PreferenceStore::instance().getString(QString::fromLatin1(kPreferenceKey));
    // Two fallbacks in a row: no stored text becomes an empty code, and an unrecognised code
    // becomes English.
    appLanguageNotifier().setValue(
        appLanguageFromCode(code.value_or(QString())).value_or(AppLanguage::english));
}

void AppLanguageStore::set(AppLanguage language) {
    appLanguageNotifier().setValue(language);
    PreferenceStore::instance().setString(QString::fromLatin1(kPreferenceKey),
                                          appLanguageCode(language));
}

}  // namespace orvanta
