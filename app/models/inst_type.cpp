/*
 * Brings stored payment instrument codes to one of the known ones and gives their display text.
 */
#include "inst_type.h"

#include "language/app_strings.h"

namespace orvanta {

QString InstType::normalize(const std::optional<QString>& raw, const QString& fallback) {
    const QString code = raw.value_or(QString()).trimmed().toUpper();
    // The fallback is returned as passed, without trimming or a check against the known codes.
    if (code.isEmpty()) return fallback;
    if (code == QLatin1String(kCheque) || code == QLatin1String(kCash) ||
        code == QLatin1String(kDigital))
        return code;
    return QString::fromLatin1(kDigital);
}

QString InstType::label(const QString& code) {
    // The comparison is exact, so "chq" would get the digital label; normalize the code first.
    if (code == QLatin1String(kCheque)) return AppStrings::of(QStringLiteral("inst_cheque"));
    if (code == QLatin1String(kCash)) return AppStrings::of(QStringLiteral("inst_cash"));
    return AppStrings::of(QStringLiteral("inst_digital"));
}

}  // namespace orvanta
