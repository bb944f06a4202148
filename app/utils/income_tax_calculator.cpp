/*
 * Turns one income input into the adjusted income and the total of deductions, under either tax
 * regime. The two results stay separate: nothing here subtracts the deductions from the income.
 * Both regimes share the standard deduction, employer NPS and two further amounts; the old one
 * also lowers the income by HRA and LTA, then adds 80GG and the capped amounts. Sums run unrounded
 * until the end.
 */
#include "income_tax_calculator.h"

#include <algorithm>

#include "utils/money.h"

namespace orvanta {

namespace {
// A negative amount counts as 0: with a cap of 150000, 180000 gives 150000 and -500 gives 0.
double deductionUpTo(double amount, double cap) {
    return std::min(std::max(amount, 0.0), cap);
}
double notNegative(double v) {
    return std::max(v, 0.0);
}
}  // namespace

DeductionComputationResult IncomeTaxCalculator::computeDeductionsAndAdjustedIncome(
    const IncomeTaxComputationInput& in, bool isNewRegime, double standardDeduction) {
    DeductionComputationResult out;
    // A loss is dropped in the new regime and limited in the old one: -350000 becomes -200000.
    const double houseProperty = in.housePropertyIncome >= 0 ? in.housePropertyIncome
                                 : isNewRegime               ? 0.0
                                               : std::max(in.housePropertyIncome, -200000.0);
    // Without a basic salary the 14% limit would be 0 and wipe out the contribution, so it is then
    // taken as entered.
    const double employerNps = in.basicSalary > 0
                                   ? std::min(in.employerNps80CCD2, 0.14 * in.basicSalary)
                                   : in.employerNps80CCD2;
    const double blockGain = notNegative(in.stcgSection50);
    out.standardDeduction =
        in.isBusinessIncome ? 0.0
                            : std::min(notNegative(standardDeduction), notNegative(in.grossSalary));
    const double common = out.standardDeduction + notNegative(employerNps) +
                          notNegative(in.agniveer80CCH) + notNegative(in.deduction80JJAA);

    if (isNewRegime) {
        out.adjustedIncome = in.grossSalary + houseProperty + in.otherSourcesIncome + blockGain;
        out.totalDeductions = common;
    } else {
        if (in.basicSalary > 0 && in.hraReceived > 0) {
            // The least of three: basic 600000, HRA 240000 and rent 200000 outside a metro give
            // min(240000, 140000, 240000) = 140000.
            out.hraExemption =
                std::min({in.hraReceived, notNegative(in.rentPaid - 0.10 * in.basicSalary),
                          (in.isMetroCity ? 0.50 : 0.40) * in.basicSalary});
        }
        out.ltaExemption = in.ltaExemption;
        out.adjustedIncome = in.grossSalary - out.hraExemption - out.ltaExemption + houseProperty +
                             in.otherSourcesIncome + blockGain;
        // Needs the income already reduced by HRA and LTA. An income of zero or less is kept out,
        // as its 25% share could make the deduction negative.
        if (in.claim80GG && in.rentPaid80GG > 0 && out.adjustedIncome > 0) {
            out.deduction80GG = std::min({notNegative(in.rentPaid80GG - 0.10 * out.adjustedIncome),
                                          0.25 * out.adjustedIncome, 60000.0});
        }
        const bool below60 = in.ageCategory == AgeCategory::below60;
        const double chapterVIA =
            deductionUpTo(in.deduction80C, 150000) +
            deductionUpTo(in.healthInsuranceSelf, in.selfSeniorCitizen ? 50000 : 25000) +
            deductionUpTo(in.healthInsuranceParents, in.parentsSeniorCitizen ? 50000 : 25000) +
            deductionUpTo(in.deduction80CCD1B, 50000) +
            (below60 ? deductionUpTo(in.deduction80TTA, 10000) : 0.0) +
            (below60 ? 0.0 : deductionUpTo(in.deduction80TTB, 50000)) +
            deductionUpTo(in.homeLoanInterest, 200000) +
            deductionUpTo(in.deduction80DD, in.severeDisability80DD ? 125000 : 75000) +
            deductionUpTo(in.deduction80DDB, in.patientSeniorCitizen ? 100000 : 40000) +
            deductionUpTo(in.deduction80U, in.severeDisability80U ? 125000 : 75000) +
            deductionUpTo(in.deduction80EEA, 150000) + notNegative(in.deduction80E) +
            notNegative(in.deduction80G) + notNegative(in.otherDeductions);
        // HRA and LTA are left out, having already lowered adjustedIncome.
        out.totalDeductions = common + chapterVIA + out.deduction80GG;
    }
    out.adjustedIncome = money::round(out.adjustedIncome);
    out.totalDeductions = money::round(out.totalDeductions);
    out.hraExemption = money::round(out.hraExemption);
    out.deduction80GG = money::round(out.deduction80GG);
    return out;
}

}  // namespace orvanta
