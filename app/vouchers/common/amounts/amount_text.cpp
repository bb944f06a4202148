/*
 * Turns amount text into whole paise and paise back into text; text that readAmount() refuses
 * comes out as 0, the same as a typed zero.
 */
#include "vouchers/common/amounts/amount_text.h"

#include "language/app_strings.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"

namespace orvanta::amount_text {

qint64 paise(const QString& text) {
    const std::optional<double> rupees = figure_limits::readAmount(text);
    return rupees ? money::toPaise(*rupees) : 0;
}

QString tooLargeText() {
    return AppStrings::template_(
        QString::fromLatin1(figure_limits::kAmountTooLargeKey),
        {{QStringLiteral("max"), money::formatIndian(figure_limits::kAmountLimit, 0)}});
}

QString twoDecimals(qint64 paise) {
    // Split the size, not the signed value, since % keeps the sign: -5 gives 0 and 05, hence
    // "-0.05".
    const qint64 whole = paise < 0 ? -paise : paise;
    return (paise < 0 ? QStringLiteral("-") : QString()) + QString::number(whole / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(whole % 100, 2, 10, QLatin1Char('0'));
}

QString fieldText(qint64 paise) {
    return paise > 0 ? twoDecimals(paise) : QString();
}

}  // namespace orvanta::amount_text
