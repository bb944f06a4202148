#include "vouchers/common/amount_text.h"

#include "services/data_error.h"
#include "utils/money.h"

namespace orvanta::amount_text {

qint64 paise(const QString& text) {
    bool ok = false;
    const double rupees = text.trimmed().toDouble(&ok);
    if (!ok) return 0;
    // Beyond what money::toPaise counts (2^62 paise, or not a number) is no amount anyone keys.
    try {
        return money::toPaise(rupees);
    } catch (const DataError&) {
        return 0;
    }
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
