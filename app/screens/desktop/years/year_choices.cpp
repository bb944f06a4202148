/*
 * Works out which start years a company can switch to and writes a start year as a label.
 */
#include "screens/desktop/years/year_choices.h"

#include <functional>
#include <set>

namespace orvanta {

YearChoices YearChoices::of(const QDate& today, const std::vector<int>& storedStartYears,
                            std::optional<int> activeStartYear) {
    YearChoices c;
    // Years start in April: 10 February 2025 belongs to 2024, 1 April 2025 to 2025.
    c.current = activeStartYear ? *activeStartYear : today.year() - (today.month() < 4 ? 1 : 0);
    // The set sorts descending and drops duplicates. Inserting the current year keeps it from
    // being empty, so front() below is valid and the newest.
    std::set<int, std::greater<int>> years(storedStartYears.begin(), storedStartYears.end());
    years.insert(c.current);
    c.years.assign(years.begin(), years.end());
    const int next = c.years.front() + 1;
    // With 2024 as the newest, 2025 is offered from 15 March 2025.
    if (today >= QDate(next, 3, 15)) c.newYear = next;
    return c;
}

QString YearChoices::label(int startYear) {
    // The modulo and padding carry a century over: 1999 gives "1999-00".
    return QString::number(startYear) + QLatin1Char('-') +
           QString::number((startYear + 1) % 100).rightJustified(2, QLatin1Char('0'));
}

}  // namespace orvanta
