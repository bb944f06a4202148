/*
 * Reads a date by cutting the text into three parts, checking that each is plain digits, and then
 * testing the year range and the calendar. parseDayFirstOrIso() settles year-first text itself and
 * hands everything else to parse(), so both give back a valid date or nothing.
 */
#include "typed_date.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace orvanta {

std::optional<QDate> TypedDate::parse(const QString& typed) {
    static const QRegularExpression separators(QStringLiteral("[-/. ]+"));
    static const QRegularExpression runTogether(QStringLiteral("^\\d{6}$|^\\d{8}$"));

    const QString text = typed.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QStringList parts = text.split(separators);
    // Without a separator the split gives a single part, which is cut by position: 050424 gives
    // 05, 04, 24 and 05042024 gives 05, 04, 2024.
    if (parts.size() == 1 && runTogether.match(parts.front()).hasMatch()) {
        const QString digits = parts.front();
        parts = {digits.mid(0, 2), digits.mid(2, 2), digits.mid(4)};
    }
    if (parts.size() != 3) return std::nullopt;

    // Digits only: toInt() would also take a sign or blanks around the number.
    static const QRegularExpression digitsOnly(QStringLiteral("^[0-9]{1,8}$"));
    int values[3];
    for (int i = 0; i < 3; ++i) {
        // A trailing separator leaves an empty last part ("5/4/"), which is refused here.
        if (!digitsOnly.match(parts.at(i)).hasMatch()) return std::nullopt;
        values[i] = parts.at(i).toInt();
    }
    const int day = values[0];
    const int month = values[1];
    int year = values[2];
    // The number of characters decides, not the value: "24" becomes 2024, while "024" stays 24 and
    // fails the range check below.
    if (parts.at(2).size() <= 2) year += 2000;
    if (year < 2000 || year > 2100) return std::nullopt;
    if (!QDate::isValid(year, month, day)) return std::nullopt;
    return QDate(year, month, day);
}

std::optional<QDate> TypedDate::parseDayFirstOrIso(const QString& text) {
    const QString t = text.trimmed();
    // Year first (2025-04-05): read as such, never as the 2025th day.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    const QRegularExpressionMatch m = yearFirst.match(t);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid() || date.year() < 2000 || date.year() > 2100) return std::nullopt;
        return date;
    }
    return parse(t);
}

}  // namespace orvanta
