/*
 * Works out the facts of a financial year from its start year alone: the number of its closing
 * journal, the groups that journal clears and whether the year is locked. A date is first turned
 * into a start year, then into a lock moment, which is compared with Clock.
 */
#include "services/fy/rules/financial_year_rules.h"

#include "utils/clock.h"
#include "utils/data_error.h"

namespace orvanta {

QString FinancialYearRules::closingVoucherNo(int startYear) {
    return QStringLiteral("FYCLOSE-") + QString::number(startYear);
}

const QStringList& FinancialYearRules::closingRootGroups() {
    static const QStringList roots = {
        QStringLiteral("GRP_SALES"),           QStringLiteral("GRP_PURCHASE"),
        QStringLiteral("GRP_DIRECT_EXPENSE"),  QStringLiteral("GRP_DIRECT_INCOME"),
        QStringLiteral("GRP_INDIRECT_EXPENSE"), QStringLiteral("GRP_INDIRECT_INCOME"),
        QStringLiteral("GRP_DEPRECIATION"),    QStringLiteral("GRP_CAPITAL_GAINS")};
    return roots;
}

int FinancialYearRules::fyStartYearForDate(const QString& date) {
    const QStringList parts = date.split(QLatin1Char('-'));
    bool yearOk = false;
    bool monthOk = false;
    const int year = parts.value(0).toInt(&yearOk);
    // Text without a "-" leaves monthOk false, so "2025" alone throws below.
    const int month = parts.size() > 1 ? parts.at(1).toInt(&monthOk) : 0;
    if (!yearOk || !monthOk) throw DataError(QStringLiteral("Not a date: ") + date);
    // January to March belong to the year that began before: 2025-03 gives 2024, 2025-04 gives
    // 2025.
    return month < 4 ? year - 1 : year;
}

bool FinancialYearRules::isDateLocked(const QString& date) {
    return isFYLocked(fyStartYearForDate(date));
}

bool FinancialYearRules::isFYLocked(int startYear) { return Clock::now() > lockMoment(startYear); }

QDateTime FinancialYearRules::lockMoment(int startYear) {
    return QDateTime(QDate(startYear + 1, 9, 30), QTime(23, 59, 59));
}

}  // namespace orvanta
