/*
 * Writes the income-tax records as text: the form names, the report of one regime's result, and
 * one-line forms of the figures typed from the tax statement and Form 16. The report shows whole
 * rupees through taxTextRupees, while the one-line forms keep decimals through statementNumber.
 * Apart from the sum in otherSources, nothing is computed here; the figures are printed as the
 * records hold them.
 */
#include "income_tax_records.h"

#include <cmath>

#include "utils/money.h"

namespace orvanta {

QString label(ApplicableItrForm form) {
    switch (form) {
        case ApplicableItrForm::itr1:
            return QStringLiteral("ITR-1 (Sahaj)");
        case ApplicableItrForm::itr2:
            return QStringLiteral("ITR-2");
        case ApplicableItrForm::itr3:
            return QStringLiteral("ITR-3");
        case ApplicableItrForm::itr4:
            return QStringLiteral("ITR-4 (Sugam)");
    }
    return {};
}

QString TaxRegimeResult::slabYearNote() const {
    // An empty slabYear means no slab year was recorded, so there is nothing to compare. With
    // slabs of 2025-26 and an assessment year of 2026-27 the note names both.
    if (slabYear.isEmpty() || slabYear == assessmentYear) return {};
    return QStringLiteral("Tax master of AY ") + slabYear + QStringLiteral(" used for AY ") +
           assessmentYear + QStringLiteral(" \u2014 check this year's rates");
}

namespace {
QString taxTextRupees(double v) {
    // Going through an integer keeps decimals and exponents out of the text; no thousands
    // separators are added, so 1250000 prints as 1250000.
    return QString::number(static_cast<long long>(std::llround(money::round(v, 0))));
}
}  // namespace

QString TaxRegimeResult::toString() const {
    const QString rupee = QStringLiteral("\u20b9");
    QString out =
        regime == TaxRegime::old ? QStringLiteral("OLD REGIME") : QStringLiteral("NEW REGIME");
    // Puts the rupee sign before the first amount only; further amounts on the same line get
    // theirs from the separator below.
    const auto line = [&](const char* label, const QString& amounts) {
        out += QStringLiteral("\n  ") + QString::fromUtf8(label) + rupee + amounts;
    };
    const QString sep = QStringLiteral(" / ") + rupee;
    line("Gross Total Income   : ", taxTextRupees(grossTotalIncome));
    line("Total Deductions     : ", taxTextRupees(totalDeductions));
    line("Taxable Income (normal): ", taxTextRupees(taxableIncome));
    line("Tax as per Slab      : ", taxTextRupees(slabTax));
    line("Rebate u/s 87A       : ", taxTextRupees(rebate87A));
    line("Marginal Relief      : ", taxTextRupees(marginalRelief));
    line("Tax after Rebate     : ", taxTextRupees(taxAfterRebate));
    // Three amounts share this line: a gross of 200000 with 125000 exempt and 75000 taxable prints
    // as ₹200000 / ₹125000 / ₹75000.
    line("LTCG 112A (Gross/Exempt/Taxable): ", taxTextRupees(ltcgGross) + sep +
                                                   taxTextRupees(ltcgExempt) + sep +
                                                   taxTextRupees(ltcgTaxable));
    line("LTCG 112A Tax (12.5%): ", taxTextRupees(ltcgTax));
    line("STCG 111A (Gross/Tax @20%): ", taxTextRupees(stcgGross) + sep + taxTextRupees(stcgTax));
    line("Surcharge            : ", taxTextRupees(surcharge));
    line("Health & Edu. Cess(4%): ", taxTextRupees(cess));
    out += QStringLiteral("\n  ") + QString(36, QLatin1Char('-'));
    line("TOTAL TAX LIABILITY  : ", taxTextRupees(totalTax));
    out += QLatin1Char('\n');
    return out;
}

namespace {
// Shortest text that reads back, with at least one decimal ("0.0", "1000.0", "12.5").
QString statementNumber(double v) {
    // Whole numbers below 1e15 are printed as integers with ".0", so 1000 gives "1000.0" and never
    // an exponent. The limit also keeps the cast within the range of qint64.
    if (std::isfinite(v) && std::fabs(v) < 1e15 && v == std::trunc(v))
        return QString::number(static_cast<qint64>(v)) + QStringLiteral(".0");
    QString t = money::shortestText(v);
    // A text with a point or an exponent already reads as a real number, and the letter n marks
    // "nan" and "inf", which must not get a decimal.
    if (!t.contains(QLatin1Char('.')) && !t.contains(QLatin1Char('e')) &&
        !t.contains(QLatin1Char('n')))
        t += QStringLiteral(".0");
    return t;
}
}  // namespace

// Rent and the capital gains stay out of the sum too. Dividend 1000, savings interest 200, deposit
// interest 300 and other income 500 give 2000.
double TisData::otherSources() const {
    return dividend + savingsInterest + depositInterest + commission + otherIncome;
}

QString TisData::toString() const {
    return QStringLiteral("TisData(Salary: ") + statementNumber(salary) +
           QStringLiteral(", Dividend: ") + statementNumber(dividend) +
           QStringLiteral(", SavingsInterest: ") + statementNumber(savingsInterest) +
           QStringLiteral(", DepositInterest: ") + statementNumber(depositInterest) +
           QStringLiteral(", STCG: ") + statementNumber(stcg) + QStringLiteral(", LTCG: ") +
           statementNumber(ltcg) + QStringLiteral(", Rent: ") + statementNumber(rent) +
           QStringLiteral(", Commission: ") + statementNumber(commission) +
           QStringLiteral(", OtherIncome: ") + statementNumber(otherIncome) +
           QStringLiteral(", Sale: ") + statementNumber(sale) + QStringLiteral(", Purchase: ") +
           statementNumber(purchase) + QLatin1Char(')');
}

// A missing year prints as "null", while a year that is present but empty prints as nothing after
// "AY: ".
QString Form16Data::toString() const {
    return QStringLiteral("Form16Data(AY: ") + (ay ? *ay : QStringLiteral("null")) +
           QStringLiteral(", Gross: ") + statementNumber(gross) + QStringLiteral(", StdDed: ") +
           statementNumber(stdDed) + QStringLiteral(", Taxable: ") + statementNumber(taxable) +
           QStringLiteral(", Payable: ") + statementNumber(payable) + QStringLiteral(", TDS: ") +
           statementNumber(tds) + QStringLiteral(", Employer: ") + employer + QLatin1Char(')');
}

}  // namespace orvanta
