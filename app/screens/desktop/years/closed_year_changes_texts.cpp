/*
 * Turns the values of a change report into display strings. Figures are rounded to whole paise, or
 * to milli-rupees for one comparison, before they are tested or split, so tiny floating-point
 * remainders decide neither a sign nor a digit. amount() is the base on which balance(),
 * voucherAmount() and netResult() build, adding a side, an arrow or a label. The class keeps no
 * state, and translated words are looked up in AppStrings on each call.
 */
#include "screens/desktop/years/closed_year_changes_texts.h"

#include <QtCore/QStringList>

#include "language/app_strings.h"
#include "screens/desktop/years/year_choices.h"
#include "utils/money.h"

namespace orvanta {

QString ClosedYearChangesTexts::amount(double value) {
    // The sign goes before the split, since / and % on a negative number would both give negative
    // parts. -1250.5 is -125050 paise, hence 1250 and 50; a remainder of 5 is padded to "05".
    const qint64 paise = qAbs(money::toPaise(value));
    return QString::number(paise / 100) + QLatin1Char('.') +
           QString::number(paise % 100).rightJustified(2, QLatin1Char('0'));
}

QString ClosedYearChangesTexts::balance(double value) {
    const qint64 paise = money::toPaise(value);
    // Tested on the rounded paise, so -0.001 gets no " Cr".
    if (paise == 0) return QStringLiteral("0.00");
    return amount(value) + (paise > 0 ? QStringLiteral(" Dr") : QStringLiteral(" Cr"));
}

QString ClosedYearChangesTexts::date(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('-'));
    // Only the number of parts is checked. An empty string splits into one empty part and comes
    // back empty.
    if (parts.size() != 3) return stored;
    return parts[2] + QLatin1Char('-') + parts[1] + QLatin1Char('-') + parts[0];
}

QString ClosedYearChangesTexts::description(const QString& voucherType, const QString& voucherNo,
                                            const QString& party) {
    QString type = voucherType;
    if (voucherType == QStringLiteral("CREDIT_NOTE")) type = QStringLiteral("SALE RETURN");
    if (voucherType == QStringLiteral("DEBIT_NOTE")) type = QStringLiteral("PURCHASE RETURN");
    QString text = type + QLatin1Char(' ') + voucherNo;
    if (!party.isEmpty()) text += QStringLiteral(" — ") + party;
    return text;
}

QString ClosedYearChangesTexts::voucherAmount(std::optional<double> oldAmount,
                                              std::optional<double> newAmount) {
    // Half a paisa is 5 milli-rupees.
    if (oldAmount && newAmount &&
        qAbs(money::toMilli(*oldAmount) - money::toMilli(*newAmount)) >= 5)
        return amount(*oldAmount) + QStringLiteral(" → ") + amount(*newAmount);
    if (newAmount) return amount(*newAmount);
    if (oldAmount) return amount(*oldAmount);
    return amount(0);
}

QString ClosedYearChangesTexts::kind(const QString& kind) {
    return AppStrings::of(QStringLiteral("fychg_") + kind.toLower());
}

unsigned ClosedYearChangesTexts::kindColor(const QString& kind) {
    const QString k = kind.toUpper();
    if (k == QStringLiteral("ADDED") || k == QStringLiteral("RESTORED")) return 0xFF16A34A;
    if (k == QStringLiteral("CHANGED")) return 0xFFEA580C;
    // An unknown kind ends up here too and is shown in red.
    return 0xFFDC2626;
}

QString ClosedYearChangesTexts::netResult(int fyStartYear, double netProfitLoss) {
    // A loss that rounds to zero paise counts as a profit of 0.00. amount() drops the sign, so the
    // label alone tells profit from loss.
    const bool profit = money::toPaise(netProfitLoss) >= 0;
    return AppStrings::of(profit ? QStringLiteral("vlock_net_profit")
                                 : QStringLiteral("vlock_net_loss")) +
           QStringLiteral(" (") + YearChoices::label(fyStartYear) +
           QStringLiteral("): ") + amount(netProfitLoss);
}

QString ClosedYearChangesTexts::title(int fyStartYear) {
    return AppStrings::template_(
        QStringLiteral("fychg_title_template"),
        {{QStringLiteral("fy"), YearChoices::label(fyStartYear)}});
}

}  // namespace orvanta
