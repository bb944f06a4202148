#pragma once
// The process-wide current interface language, observable by screens.
#include <QtCore/QObject>

#include "language/app_language.h"

namespace orvanta {

class AppLanguageNotifier : public QObject {
    Q_OBJECT

  public:
    // The one instance, created on first use with `english`; it lives until the process ends.
    static AppLanguageNotifier& instance();
    // Puts the value back to `english` without notifying anybody (tests).
    static void resetForTests();

    AppLanguage value() const { return value_; }
    // Assigns the language; listeners hear of it only when it differs from the current value.
    void setValue(AppLanguage language);

  Q_SIGNALS:
    void changed(orvanta::AppLanguage language);

  private:
    AppLanguageNotifier() = default;
    AppLanguage value_ = AppLanguage::english;
};

// Shorthand for AppLanguageNotifier::instance().
inline AppLanguageNotifier& appLanguageNotifier() {
    return AppLanguageNotifier::instance();
}

}  // namespace orvanta
