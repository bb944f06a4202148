#pragma once
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace orvanta {

// One row of the income-tax slab master ("tax_master_2026.csv").
struct TaxSlabRow {
    QString assessmentYear;  // "2026-27"
    QString regime;          // "Old" or "New"
    QString ageGroup;        // "Normal", "Senior", "Super_Senior"; "All" in the new regime
    double slabMin = 0;      // orders the rows only
    double slabMax = 0;      // upper end of the band; negative: no upper end
    double ratePercent = 0;
    double stdDeductionSalary = 0;
    double rebate87aIncomeLimit = 0;
    double rebate87aMaxAmt = 0;
    bool marginalReliefApplicable = false;  // the cell is exactly the number 1
    double cessPercent = 0;

    // The row from a parsed CSV row and the map from trimmed header name to column position.
    // RAISES DataError when the header lacks a column or the row is too short for one.
    static TaxSlabRow fromCsvRow(const QStringList& row, const QHash<QString, int>& columns);
    // A number cell: its trimmed text as a decimal number, 0 when it is not one.
    static double _d(const QString& cell);
};

}  // namespace orvanta
