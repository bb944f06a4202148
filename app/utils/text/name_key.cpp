/*
 * Reduces names and column headings to keys that ignore case, spaces and punctuation, so
 * differently typed forms compare equal.
 */
#include "utils/text/name_key.h"

#include <QtCore/QChar>

namespace orvanta {

QString NameKey::of(const QString& name) {
    const QString folded = name.normalized(QString::NormalizationForm_C).toCaseFolded();
    QString key;
    key.reserve(folded.size());
    for (const char32_t ch : folded.toUcs4()) {
        const QChar::Category c = QChar::category(ch);
        // Marks are kept because Hindi vowel signs are marks; without them different names would
        // share a key.
        const bool kept = QChar::isLetter(ch) || QChar::isDigit(ch) ||
                          c == QChar::Mark_NonSpacing || c == QChar::Mark_SpacingCombining ||
                          c == QChar::Mark_Enclosing;
        if (!kept) continue;
        if (QChar::requiresSurrogates(ch)) {
            key += QChar(QChar::highSurrogate(ch));
            key += QChar(QChar::lowSurrogate(ch));
        } else {
            key += QChar(char16_t(ch));
        }
    }
    return key.isEmpty() ? name.trimmed() : key;
}

QString NameKey::heading(const QString& heading) {
    QString key;
    // A heading with no ASCII letter or digit gives an empty key, with no fallback as in of().
    for (const QChar ch : heading.toLower())
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'0' && ch <= u'9')) key += ch;
    return key;
}

}  // namespace orvanta
