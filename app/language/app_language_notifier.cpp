#include "app_language_notifier.h"

namespace orvanta {

AppLanguageNotifier& AppLanguageNotifier::instance() {
    // Never deleted: screens may still hold connections while static objects go away at exit.
    static AppLanguageNotifier* const notifier = new AppLanguageNotifier;
    return *notifier;
}

void AppLanguageNotifier::resetForTests() {
    instance().value_ = AppLanguage::english;
}

void AppLanguageNotifier::setValue(AppLanguage language) {
    if (language == value_) return;
    value_ = language;
    Q_EMIT changed(language);
}

}  // namespace orvanta
