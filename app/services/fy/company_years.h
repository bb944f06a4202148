#pragma once
// A company's financial years as the control panel and the home shell show them: the stored
// years with their closed marks and the active one. Read from the company's file.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

class SqliteDatabase;

struct StoredYear {
    int startYear = 0;
    bool closed = false;  // is_closed set and not 0

    bool operator==(const StoredYear& other) const = default;
};

struct CompanyYears {
    std::optional<int> active;       // the active year's start year, none when none is stored
    std::vector<StoredYear> stored;  // in FinancialYearHelper::getAllFYs order

    // The start years of `stored`, in its order.
    std::vector<int> startYears() const;
    // The start years before `year` that are not closed, in the order of `stored`.
    std::vector<int> unclosedBefore(int year) const;

    // Reads the years. RAISES DataError.
    static CompanyYears read(SqliteDatabase& db, const QString& companyId);
    // Makes the first year (`startYear`) when the company has none, then reads. RAISES DataError.
    static CompanyYears readStartingAt(SqliteDatabase& db, const QString& companyId,
                                       int startYear);
};

}  // namespace orvanta
