#pragma once
// The years the change of year offers a company, and how a year is written.
#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

struct YearChoices {
    int current = 0;
    std::optional<int> newYear;  // offered from 15 March of its start year on
    std::vector<int> years;      // current and stored, once each, newest first

    // The active year (else the one `today` falls in), the stored years, and the year after the
    // newest once its 15 March has come.
    static YearChoices of(const QDate& today, const std::vector<int>& storedStartYears,
                          std::optional<int> activeStartYear);
    // "2025-26".
    static QString label(int startYear);
};

}  // namespace orvanta
