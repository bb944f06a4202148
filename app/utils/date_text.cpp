/*
 * The public forms differ only in separator and padding; one helper joins day, month and year, so
 * the order and the empty text for an invalid date are the same in all.
 */
#include "utils/date_text.h"

namespace orvanta::date_text {

namespace {

QString withSeparator(const QDate& date, QChar separator, bool padded) {
    if (!date.isValid()) return {};
    // Width 0 leaves 5 as "5", since rightJustified does not shorten; width 2 gives "05".
    const int width = padded ? 2 : 0;
    return QString::number(date.day()).rightJustified(width, QLatin1Char('0')) + separator +
           QString::number(date.month()).rightJustified(width, QLatin1Char('0')) + separator +
           QString::number(date.year());
}

}  // namespace

QString slashed(const QDate& date) {
    return withSeparator(date, QLatin1Char('/'), true);
}

QString hyphenated(const QDate& date) {
    return withSeparator(date, QLatin1Char('-'), true);
}

QString unpadded(const QDate& date) {
    return withSeparator(date, QLatin1Char('/'), false);
}

QString dotted(const QDate& date) {
    return withSeparator(date, QLatin1Char('.'), true);
}

}  // namespace orvanta::date_text
