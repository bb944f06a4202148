#pragma once
// Exemptions, deductions and the income of the normal heads, for one regime.
#include "models/income_tax_records.h"

namespace orvanta {

class IncomeTaxCalculator {
  public:
    // The adjusted income (salary, house property, other sources and a section 50 gain, after the
    // exemptions), the heads, and every deduction of the regime. `standardDeduction` is the slab
    // master's; it counts up to the gross salary, and not at all for business income. Capped
    // deductions count up to their caps; the old regime sets a house-property loss (home-loan
    // interest included) off up to 2,00,000, the new one not at all.
    static DeductionComputationResult computeDeductionsAndAdjustedIncome(
        const IncomeTaxComputationInput& input, bool isNewRegime, double standardDeduction);
};

}  // namespace orvanta
