#pragma once
// Every interface text, looked up by key in the current language. A key the table lacks is shown
// as the key itself; a row without a text in the asked language shows its English text.
#include <QtCore/QList>
#include <QtCore/QString>

#include <utility>

#include "language/app_language.h"

namespace orvanta {

class AppStrings {
  public:
    // Placeholder name (without braces) and its value, in the order the caller lists them.
    using Values = QList<std::pair<QString, QString>>;

    // The text of `key` in `language`, else its English text, else the key itself. The table is
    // built from the compiled-in file on the first lookup of the process.
    static QString get(const QString& key, AppLanguage language);
    // get() in the current language of appLanguageNotifier().
    static QString of(const QString& key);
    // of(key) with each "{name}" replaced by its value, entry by entry in the given order, as
    // plain case-sensitive text: a later entry also sees what an earlier one inserted. A
    // placeholder without an entry stays visible; an entry without a placeholder changes nothing.
    // (`template` is a C++ keyword, hence the underscore.)
    static QString template_(const QString& key, const Values& values);
};

// The current language's text of a key written as a literal: uiText("login_title").
inline QString uiText(const char* key) {
    return AppStrings::of(QString::fromLatin1(key));
}

// uiText for a button's or an action's text: each "&" is doubled, so that the toolkit draws it
// ("Save & Print") instead of taking it for a mnemonic and underlining what follows.
inline QString uiButtonText(const char* key) {
    return uiText(key).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

}  // namespace orvanta
