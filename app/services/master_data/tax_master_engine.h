#pragma once
// The income-tax engine: the slab master and the tax of one resident individual in each regime.
#include <QtCore/QString>

#include <vector>

#include "models/income_tax_records.h"
#include "services/master_data/tax_slab_row.h"

namespace orvanta {

class TaxMasterEngine {
  public:
    static QString assetPath() { return QStringLiteral("assets/data/tax_master_2026.csv"); }

    // Every slab row of the file, read once and then kept for the process. RAISES DataError for
    // an unreadable or empty file, a missing column, or a row it refuses (nothing is kept then):
    // a row of another width than the header, or a number cell that is not a finite number in
    // its range (rates and cess 0 to 100, amounts 0 or more), named by file, line and column.
    static std::vector<TaxSlabRow> _loadSlabs();
    // The rows of a slab master's text (the same rules, without the cache).
    static std::vector<TaxSlabRow> parseSlabs(const QString& text);

    // Both regimes, the old one first, over the slab master's rows. RAISES DataError as
    // _loadSlabs(), and when a regime and age group has no row for the input's assessment year
    // or an earlier one.
    static IncomeTaxComputationResult compute(const IncomeTaxComputationInput& input);
    // The same over the given rows.
    static IncomeTaxComputationResult computeOver(const std::vector<TaxSlabRow>& rows,
                                                  const IncomeTaxComputationInput& input);
    // One regime ("Old" or "New"). Each regime and age group takes the rows of the newest year
    // not after the input's assessment year (of the newest year when the label is not of the
    // form "2026-27"). RAISES DataError when there is none.
    static TaxRegimeResult _computeRegime(const std::vector<TaxSlabRow>& rows,
                                          const IncomeTaxComputationInput& input,
                                          const QString& regimeName);
    // The tax of `income` over one regime's and age group's rows ordered by slab_min: the first
    // band starts at 0, each band ends at its slab_max (negative: no end), the next starts there.
    static double _computeSlabTax(const std::vector<TaxSlabRow>& rows, double income);

    // Forgets the kept rows.
    static void resetForTests();
};

}  // namespace orvanta
