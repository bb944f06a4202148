#pragma once
// The figures of one income-tax computation of a resident individual and the result of each
// regime; the figures typed from Form 16 and from the annual tax statement.
#include <QtCore/QString>

#include <optional>
#include <vector>

namespace orvanta {

enum class AgeCategory { below60, senior60to79, superSenior80Plus };
enum class TaxRegime { old, newRegime };
enum class ApplicableItrForm { itr1, itr2, itr3, itr4 };

// "ITR-1 (Sahaj)", "ITR-2", "ITR-3", "ITR-4 (Sugam)".
QString label(ApplicableItrForm form);

// Every figure of one computation; amounts in rupees. The engine reads neither tdsDeducted nor
// advanceTaxPaid (the report does).
struct IncomeTaxComputationInput {
    AgeCategory ageCategory = AgeCategory::below60;
    double grossSalary = 0;          // in business mode: the income from business or profession
    double housePropertyIncome = 0;  // negative for a loss
    double otherSourcesIncome = 0;
    double basicSalary = 0;
    double hraReceived = 0;
    double rentPaid = 0;
    bool isMetroCity = false;
    double ltaExemption = 0;
    double deduction80C = 0;
    double healthInsuranceSelf = 0;
    bool selfSeniorCitizen = false;
    double healthInsuranceParents = 0;
    bool parentsSeniorCitizen = false;
    double deduction80CCD1B = 0;
    double deduction80TTA = 0;
    double deduction80TTB = 0;
    double homeLoanInterest = 0;
    double deduction80DD = 0;
    bool severeDisability80DD = false;
    double deduction80DDB = 0;
    bool patientSeniorCitizen = false;
    double deduction80E = 0;
    double deduction80EEA = 0;
    double deduction80G = 0;
    double rentPaid80GG = 0;
    bool claim80GG = false;
    double deduction80U = 0;
    bool severeDisability80U = false;
    double otherDeductions = 0;
    double employerNps80CCD2 = 0;
    double agniveer80CCH = 0;
    double deduction80JJAA = 0;
    double ltcg112A = 0;  // negative for a loss
    double stcg111A = 0;  // negative for a loss
    double tdsDeducted = 0;
    double advanceTaxPaid = 0;
    // The assessment year whose law applies ("2026-27" for the financial year 2025-26).
    QString assessmentYear = QStringLiteral("2026-27");
    // Business mode: no standard deduction of salary.
    bool isBusinessIncome = false;
    // Short-term gain on a block of depreciable assets (section 50), taxed at the normal rates;
    // a loss counts 0.
    double stcgSection50 = 0;
};

struct DeductionComputationResult {
    double totalDeductions = 0;  // the standard deduction included
    // Salary after its exemptions (before the standard deduction), house property as set off,
    // other sources and a section 50 gain.
    double adjustedIncome = 0;
    double hraExemption = 0;
    double ltaExemption = 0;
    double deduction80GG = 0;
    double standardDeduction = 0;  // the part of totalDeductions that is the standard deduction
    // The salary head: salary after its exemptions and the standard deduction (in business
    // mode the business income).
    double salaryIncome = 0;
    // The house-property head before and after its set-off against the other heads: the rent
    // income less the home-loan interest (old regime), then a loss counted up to 2,00,000 (old
    // regime) or not at all (new regime).
    double housePropertyBeforeSetOff = 0;
    double housePropertyIncome = 0;
};

// One band of the slabs a result was worked out on: from `from` up to `to` (negative: no end).
struct TaxBand {
    double from = 0;
    double to = 0;
    double ratePercent = 0;
};

struct TaxRegimeResult {
    TaxRegime regime = TaxRegime::old;
    // The heads added up: salary after the standard deduction, house property as set off, other
    // sources and every capital gain.
    double grossTotalIncome = 0;
    // The deductions of chapter VI-A allowed, taken from the gross total income (the standard
    // deduction is the salary head's, not one of them): at most the income other than the gains
    // u/s 111A and 112A, which they cannot reduce.
    double totalDeductions = 0;
    double taxableIncome = 0;  // taxed at the normal rates, rounded to the nearest ten
    double slabTax = 0;
    double rebate87A = 0;
    double marginalRelief = 0;  // of the rebate u/s 87A
    double taxAfterRebate = 0;
    double ltcgGross = 0;
    double ltcgExempt = 0;
    double ltcgTaxable = 0;
    double ltcgTax = 0;
    double stcgGross = 0;
    double stcgTax = 0;
    // The surcharge charged, after its marginal relief; the relief is what it took off the
    // surcharge at the rate (so the surcharge at the rate is surcharge + surchargeRelief).
    double surcharge = 0;
    double surchargeRelief = 0;
    double cess = 0;
    double totalTax = 0;
    double hraExemption = 0;
    double ltaExemption = 0;
    double deduction80GG = 0;
    double standardDeduction = 0;
    double salaryIncome = 0;  // the heads, as DeductionComputationResult
    double housePropertyBeforeSetOff = 0;
    double housePropertyIncome = 0;
    // The assessment year of the slab rows used; differs from the input's when that year has
    // no rows of its own (see slabYearNote()).
    QString slabYear;
    QString assessmentYear;  // the input's
    std::vector<TaxBand> bands;
    double cessPercent = 0;

    // Empty, or "Tax master of AY <slabYear> used for AY <assessmentYear> — check this year's
    // rates" when the two differ.
    QString slabYearNote() const;
    // The fixed text form: a heading line, one line per figure, a rule and the total.
    QString toString() const;
};

struct IncomeTaxComputationResult {
    TaxRegimeResult oldResult;
    TaxRegimeResult newResult;
    const TaxRegimeResult& of(TaxRegime regime) const {
        return regime == TaxRegime::old ? oldResult : newResult;
    }
};

// The figures copied by hand from the annual information statement (AIS/TIS), in rupees.
struct TisData {
    double salary = 0;
    double dividend = 0;
    double savingsInterest = 0;
    double depositInterest = 0;
    double stcg = 0;
    double ltcg = 0;
    double rent = 0;
    double commission = 0;
    double otherIncome = 0;
    double sale = 0;
    double purchase = 0;

    // Dividend, both interests, commission and other income (not salary, sale or purchase).
    double otherSources() const;
    // "TisData(Salary: 0.0, Dividend: 1000.0, ...)", each number shortest with a decimal.
    QString toString() const;
};

// The figures copied by hand from the employer's Form 16.
struct Form16Data {
    std::optional<QString> ay;
    double gross = 0;
    double stdDed = 0;
    double taxable = 0;
    double payable = 0;
    double tds = 0;
    QString employer;
    int months = 0;
    double perquisites = 0;

    // "Form16Data(AY: 2026-27, Gross: ..., Employer: ...)"; "null" without a year; months and
    // perquisites are not printed.
    QString toString() const;
};

}  // namespace orvanta
