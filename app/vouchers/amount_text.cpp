#include "vouchers/amount_text.h"

#include <cmath>

#include "utils/money.h"

namespace orvanta::amount_text {

qint64 paise(const QString& text) {
    bool ok = false;
    const double rupees = text.trimmed().toDouble(&ok);
    // 2^62 paise is what money::toPaise takes; a larger number is no amount anyone keys.
    if (!ok || !std::isfinite(rupees) || std::fabs(rupees) >= 4.6e16) return 0;
    return money::toPaise(rupees);
}

QString twoDecimals(qint64 paise) {
    const qint64 whole = paise < 0 ? -paise : paise;
    return (paise < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString fieldText(qint64 paise) {
    return paise > 0 ? twoDecimals(paise) : QString();
}

}  // namespace orvanta::amount_text
