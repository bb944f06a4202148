#include "income_tax_records.h"

#include <cmath>

#include "utils/money.h"

namespace orvanta {

QString label(ApplicableItrForm form) {
    switch (form) {
    case ApplicableItrForm::itr1: return QStringLiteral("ITR-1 (Sahaj)");
    case ApplicableItrForm::itr2: return QStringLiteral("ITR-2");
    case ApplicableItrForm::itr3: return QStringLiteral("ITR-3");
    case ApplicableItrForm::itr4: return QStringLiteral("ITR-4 (Sugam)");
    }
    return {};
}

QString TaxRegimeResult::slabYearNote() const {
    if (slabYear.isEmpty() || slabYear == assessmentYear) return {};
    return QStringLiteral("Tax master of AY ") + slabYear + QStringLiteral(" used for AY ") +
           assessmentYear + QStringLiteral(" \u2014 check this year's rates");
}

namespace {
QString taxTextRupees(double v) {
    return QString::number(static_cast<long long>(std::llround(money::round(v, 0))));
}
}  // namespace

QString TaxRegimeResult::toString() const {
    const QString rupee = QStringLiteral("\u20b9");
    QString out = regime == TaxRegime::old ? QStringLiteral("OLD REGIME")
                                           : QStringLiteral("NEW REGIME");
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
    line("LTCG 112A (Gross/Exempt/Taxable): ",
         taxTextRupees(ltcgGross) + sep + taxTextRupees(ltcgExempt) + sep + taxTextRupees(ltcgTaxable));
    line("LTCG 112A Tax (12.5%): ", taxTextRupees(ltcgTax));
    line("STCG 111A (Gross/Tax @20%): ", taxTextRupees(stcgGross) + sep + taxTextRupees(stcgTax));
    line("Surcharge            : ", taxTextRupees(surcharge));
    line("Health & Edu. Cess(4%): ", taxTextRupees(cess));
    out += QStringLiteral("\n  ") + QString(36, QLatin1Char('-'));
    line("TOTAL TAX LIABILITY  : ", taxTextRupees(totalTax));
    out += QLatin1Char('\n');
    return out;
}

}  // namespace orvanta
