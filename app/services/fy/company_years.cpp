/*
 * Turns the year rows that FinancialYearHelper returns for one company into plain values, which
 * can then be listed or filtered without another query.
 */
#include "services/fy/company_years.h"

#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include "services/fy/financial_year_helper.h"

namespace orvanta {

std::vector<int> CompanyYears::startYears() const {
    std::vector<int> out;
    for (const StoredYear& y : stored) out.push_back(y.startYear);
    return out;
}

// The bound is strict: with 2025 open, 2024 open and 2023 closed, asking for 2025 gives only 2024.
std::vector<int> CompanyYears::unclosedBefore(int year) const {
    std::vector<int> out;
    for (const StoredYear& y : stored)
        if (y.startYear < year && !y.closed) out.push_back(y.startYear);
    return out;
}

CompanyYears CompanyYears::read(SqliteDatabase& db, const QString& companyId) {
    CompanyYears out;
    out.active = FinancialYearHelper::getActiveFYStartYear(db, companyId);
    for (const QVariantMap& fy : FinancialYearHelper::getAllFYs(db, companyId)) {
        // NULL, empty text, 0 and text that is no number leave the year open; any other whole
        // number marks it closed.
        const QVariant closed = fy.value(QStringLiteral("is_closed"));
        out.stored.push_back(
            {fy.value(QStringLiteral("fy_start_year")).toInt(),
             !(closed.isNull() || closed.toString().isEmpty() || closed.toInt() == 0)});
    }
    return out;
}

CompanyYears CompanyYears::readStartingAt(SqliteDatabase& db, const QString& companyId,
                                          int startYear) {
    FinancialYearHelper::bootstrapIfNeeded(db, companyId, startYear);
    return read(db, companyId);
}

}  // namespace orvanta
