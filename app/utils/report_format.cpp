/*
 * Gives reports one way to write amounts, Dr/Cr sides and dates, and to find the bounds of a
 * financial year. Amounts and signs go through the money functions, so the side shown agrees with
 * the rounded figure.
 */
#include "utils/report_format.h"

#include <QtCore/QStringList>

#include <cmath>

#include "utils/date_text.h"
#include "utils/money.h"

namespace orvanta {

QString ReportFormat::formatIndianAmount(double amount) {
    // NaN and the infinities are answered here because formatIndian() raises on them.
    if (std::isnan(amount)) return QStringLiteral("NaN");
    if (std::isinf(amount))
        return amount < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    return money::formatIndian(amount, 2);
}

bool ReportFormat::isBelowZero(double amount) {
    // round() leaves -0.004 as a negative zero, which is not below zero.
    return money::round(amount, 2) < 0;
}

QString ReportFormat::drCr(double balance) {
    return isBelowZero(balance) ? QStringLiteral("Cr") : QStringLiteral("Dr");
}

QString ReportFormat::_iso(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString ReportFormat::_display(const QDate& date) {
    return date_text::slashed(date);
}

QString ReportFormat::_displayDate(const QString& stored) {
    const QStringList parts = stored.split(QLatin1Char('-'));
    // Only the number of parts is checked, not that they are digits: "2025-04-01" gives
    // "01-04-2025", and "a-b-c" gives "c-b-a".
    if (parts.size() != 3) return stored;
    return parts[2] + QLatin1Char('-') + parts[1] + QLatin1Char('-') + parts[0];
}

QDate ReportFormat::_fyStartFor(const QDate& date) {
    if (!date.isValid()) return {};
    // 31 March 2025 gives 1 April 2024; 1 April 2025 gives itself.
    return QDate(date.month() >= 4 ? date.year() : date.year() - 1, 4, 1);
}

QDate ReportFormat::_fyEndFor(const QDate& date) {
    if (!date.isValid()) return {};
    return QDate(_fyStartFor(date).year() + 1, 3, 31);
}

}  // namespace orvanta
