#pragma once
// A company's financial years: 1 April to 31 March, named by the start year (2024 is "2024-25").
// A year locks against changes after 30 September, 23:59:59 local time, of the year in which it
// ends; its closing moves the year's income and expense into ACC_PROFIT_LOSS with the journal
// "FYCLOSE-<start year>" dated on its last day. The rows live in financial_years; "now" comes
// from Clock.
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <optional>
#include <vector>

#include "services/fy/rules/fy_closing_result.h"

namespace orvanta {

class SqliteDatabase;

class FinancialYearHelper {
public:
    // "2024-04-01", "2025-03-31" and "2024-25" for 2024.
    static QString startDateFor(int startYear);
    static QString endDateFor(int startYear);
    static QString yearText(int startYear);
    // "FYCLOSE-2024".
    static QString closingVoucherNo(int startYear);
    // The eight groups whose ledgers (and the user-made groups below them) a closing clears
    // into ACC_PROFIT_LOSS: sales, purchase, direct and indirect expense and income,
    // depreciation and capital gains.
    static const QStringList& closingRootGroups();

    // The start year of the company's active year, or nothing.
    static std::optional<int> getActiveFYStartYear(SqliteDatabase& db, const QString& companyId);
    // Every year row of the company, all columns, newest start year first.
    static std::vector<QVariantMap> getAllFYs(SqliteDatabase& db, const QString& companyId);
    // Creates the year's row (not active, not closed) when missing; an existing row stays.
    static void ensureFYExists(SqliteDatabase& db, const QString& companyId, int startYear);

    // Makes the year active (creating its row when missing). Moving on into a year that had no
    // row closes the previously active year, and only when the new year comes after it: its
    // closing result is returned. Otherwise the change tracker remembers the year and nothing
    // is returned. The switch itself is one transaction. RAISES DataError.
    static std::optional<FyClosingResult> setActiveFY(SqliteDatabase& db, const QString& companyId,
                                                      int startYear);
    // setActiveFY only when the company has no active year (which then closes nothing).
    static void bootstrapIfNeeded(SqliteDatabase& db, const QString& companyId, int startYear);

    // Posts the year-end closing of the year and marks it closed; a year already marked closed
    // is left alone ("alreadyClosed"). Atomic, also inside an outer transaction: a failure
    // leaves no part of the journal and the year open. Totals the books of `db` itself.
    // RAISES DataError.
    static FyClosingResult closeFinancialYear(SqliteDatabase& db, const QString& companyId,
                                              int startYear);

    // Start year of the year holding a yyyy-mm-dd date (2025-03-31 -> 2024). RAISES DataError
    // when the text does not begin with two integers separated by "-".
    static int fyStartYearForDate(const QString& date);
    // Whether the date's year is past its lock moment. RAISES as fyStartYearForDate.
    static bool isDateLocked(const QString& date);
    // Whether now is strictly after the year's lock moment.
    static bool isFYLocked(int startYear);
    // 30 September of startYear + 1, 23:59:59, local time.
    static QDateTime lockMoment(int startYear);
    // In August and September the year whose lock moment ends this September; else nothing.
    static std::optional<int> lockNoticeFY();
    // lockNoticeFY() only when the company has a row for that year.
    static std::optional<int> lockNoticeFYFor(SqliteDatabase& db, const QString& companyId);
    // Year text of today's year, and of the year holding a moment.
    static QString currentFY();
    static QString fyStringFor(const QDateTime& at);
    // 1 April of the year text's start year / 31 March after it, at local midnight. RAISES
    // DataError when the text before the first "-" is not an integer.
    static QDateTime fyStartDate(const QString& yearText);
    static QDateTime fyEndDate(const QString& yearText);
};

}  // namespace orvanta
