/*
 * Maps languages to stored codes and back; both functions must change together, or a saved code
 * would not be read back as the same language.
 */
#include "app_language.h"

namespace orvanta {

QString appLanguageCode(AppLanguage language) {
    switch (language) {
        case AppLanguage::punjabi:
            return QStringLiteral("pa");
        case AppLanguage::hindi:
            return QStringLiteral("hi");
        // Shares the return below with values outside the enum. Without a default label, compilers
        // can warn about a language that has no case.
        case AppLanguage::english:
            break;
    }
    return QStringLiteral("en");
}

std::optional<AppLanguage> appLanguageFromCode(const QString& code) {
    if (code == QLatin1String("en")) return AppLanguage::english;
    if (code == QLatin1String("hi")) return AppLanguage::hindi;
    if (code == QLatin1String("pa")) return AppLanguage::punjabi;
    return std::nullopt;
}

}  // namespace orvanta
