#include "income_tax_calculator.h"

#include <algorithm>

#include "utils/money.h"

namespace orvanta {

namespace {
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
    // House property (sections 24(b) and 71(3A)): the interest on a self-occupied house's loan
    // (old regime, up to 2,00,000) belongs to the head; the loss of the head, that interest
    // included, is set off against the other heads up to 2,00,000. The new regime allows
    // neither the interest nor the set-off.
    const double interest = isNewRegime ? 0.0 : deductionUpTo(in.homeLoanInterest, 200000);
    out.housePropertyBeforeSetOff = in.housePropertyIncome - interest;
    out.housePropertyIncome = out.housePropertyBeforeSetOff >= 0 ? out.housePropertyBeforeSetOff
                              : isNewRegime                      ? 0.0
                                            : std::max(out.housePropertyBeforeSetOff, -200000.0);
    // Employer's NPS contribution (80CCD(2)): up to 10 % of the salary (basic and dearness
    // allowance, `basicSalary`) in the old regime, 14 % in the new; nothing without a salary
    // (business income) or without basic and DA. A government employer's 14 % in the old regime
    // too is not asked for.
    const double npsShare = isNewRegime ? 0.14 : 0.10;
    const double npsSalary =
        in.isBusinessIncome ? 0.0
                            : std::min(notNegative(in.basicSalary), notNegative(in.grossSalary));
    const double employerNps = deductionUpTo(in.employerNps80CCD2, npsShare * npsSalary);
    const double blockGain = notNegative(in.stcgSection50);
    out.standardDeduction =
        in.isBusinessIncome ? 0.0
                            : std::min(notNegative(standardDeduction), notNegative(in.grossSalary));
    const double common =
        notNegative(employerNps) + notNegative(in.agniveer80CCH) + notNegative(in.deduction80JJAA);

    if (isNewRegime) {
        out.adjustedIncome =
            in.grossSalary + out.housePropertyIncome + in.otherSourcesIncome + blockGain;
        out.totalDeductions = out.standardDeduction + common;
    } else {
        if (in.basicSalary > 0 && in.hraReceived > 0) {
            out.hraExemption =
                std::min({in.hraReceived, notNegative(in.rentPaid - 0.10 * in.basicSalary),
                          (in.isMetroCity ? 0.50 : 0.40) * in.basicSalary});
        }
        out.ltaExemption = in.ltaExemption;
        out.adjustedIncome = in.grossSalary - out.hraExemption - out.ltaExemption +
                             out.housePropertyIncome + in.otherSourcesIncome + blockGain;
        const bool below60 = in.ageCategory == AgeCategory::below60;
        const double chapterVIA =
            common + deductionUpTo(in.deduction80C, 150000) +
            deductionUpTo(in.healthInsuranceSelf, in.selfSeniorCitizen ? 50000 : 25000) +
            deductionUpTo(in.healthInsuranceParents, in.parentsSeniorCitizen ? 50000 : 25000) +
            deductionUpTo(in.deduction80CCD1B, 50000) +
            (below60 ? deductionUpTo(in.deduction80TTA, 10000) : 0.0) +
            (below60 ? 0.0 : deductionUpTo(in.deduction80TTB, 50000)) +
            deductionUpTo(in.deduction80DD, in.severeDisability80DD ? 125000 : 75000) +
            deductionUpTo(in.deduction80DDB, in.patientSeniorCitizen ? 100000 : 40000) +
            deductionUpTo(in.deduction80U, in.severeDisability80U ? 125000 : 75000) +
            deductionUpTo(in.deduction80EEA, 150000) + notNegative(in.deduction80E) +
            notNegative(in.deduction80G) + notNegative(in.otherDeductions);
        // 80GG's adjusted total income: the total income before 80GG itself, that is after the
        // standard deduction and the other chapter VI-A deductions. The gains u/s 111A and 112A
        // are not in adjustedIncome, so they stay out of it.
        const double beforeRent = out.adjustedIncome - out.standardDeduction - chapterVIA;
        if (in.claim80GG && in.rentPaid80GG > 0 && beforeRent > 0) {
            out.deduction80GG = std::min(
                {notNegative(in.rentPaid80GG - 0.10 * beforeRent), 0.25 * beforeRent, 60000.0});
        }
        out.totalDeductions = out.standardDeduction + chapterVIA + out.deduction80GG;
    }
    out.salaryIncome =
        money::round(in.grossSalary - out.hraExemption - out.ltaExemption - out.standardDeduction);
    out.housePropertyBeforeSetOff = money::round(out.housePropertyBeforeSetOff);
    out.housePropertyIncome = money::round(out.housePropertyIncome);
    out.adjustedIncome = money::round(out.adjustedIncome);
    out.totalDeductions = money::round(out.totalDeductions);
    out.hraExemption = money::round(out.hraExemption);
    out.deduction80GG = money::round(out.deduction80GG);
    return out;
}

}  // namespace orvanta
