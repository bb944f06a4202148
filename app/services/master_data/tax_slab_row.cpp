/*
 * Converts one split CSV row of the slab master into a TaxSlabRow, finding cells by header name so
 * that the column order is free. A missing column or cell throws, while an unreadable number
 * becomes 0; TaxMasterEngine::parseSlabs therefore checks the number cells before it calls
 * fromCsvRow.
 */
#include "tax_slab_row.h"

#include <cmath>

#include "utils/data_error.h"

namespace orvanta {

namespace {
QString cell(const QStringList& row, const QHash<QString, int>& columns, const char* name) {
    const QString key = QString::fromLatin1(name);
    const auto it = columns.constFind(key);
    if (it == columns.constEnd())
        throw DataError(QStringLiteral("Slab master column missing: ") + key);
    if (*it < 0 || *it >= row.size())
        throw DataError(QStringLiteral("Slab master row too short for column ") + key);
    return row.at(*it);
}
}  // namespace

double TaxSlabRow::_d(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

TaxSlabRow TaxSlabRow::fromCsvRow(const QStringList& row, const QHash<QString, int>& columns) {
    TaxSlabRow r;
    // Header names are matched with their case, capital A included. The text cells are trimmed
    // because _computeRegime compares them for equality.
    r.assessmentYear = cell(row, columns, "Assessment_year").trimmed();
    r.regime = cell(row, columns, "regime").trimmed();
    r.ageGroup = cell(row, columns, "age_group").trimmed();
    r.slabMin = _d(cell(row, columns, "slab_min"));
    r.slabMax = _d(cell(row, columns, "slab_max"));
    r.ratePercent = _d(cell(row, columns, "rate_percent"));
    r.stdDeductionSalary = _d(cell(row, columns, "std_deduction_salary"));
    r.rebate87aIncomeLimit = _d(cell(row, columns, "rebate_87a_income_limit"));
    r.rebate87aMaxAmt = _d(cell(row, columns, "rebate_87a_max_amt"));
    // "1" and "1.0" switch the relief on; "TRUE" reads as 0 and leaves it off, as does 2.
    r.marginalReliefApplicable = _d(cell(row, columns, "marginal_relief_applicable")) == 1.0;
    r.cessPercent = _d(cell(row, columns, "cess_percent"));
    return r;
}

}  // namespace orvanta
