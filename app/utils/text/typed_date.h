#pragma once
// A date as a user types it in a date box: day, month and year in that order, separated by "-",
// "/", "." or blanks (5/4/24, 05-04-2024, 5 4 2024), or run together as six or eight digits
// (050424, 05042024). A year of one or two digits is in the 2000s.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

class TypedDate {
  public:
    // The date typed; nothing when the text is not such a date, the year lies outside 2000 to
    // 2100, or the day does not exist in that month (31/02/2024).
    static std::optional<QDate> parse(const QString& typed);
    // A date read from outside text (a scanned challan, a bank statement): day, month, year as
    // parse() reads them, or year-month-day when the first part has four digits (2025-04-05,
    // 2025/4/5); none for anything else, for a year outside 2000 to 2100 and for a day that does
    // not exist (2025-02-30).
    static std::optional<QDate> parseDayFirstOrIso(const QString& text);
};

}  // namespace orvanta
