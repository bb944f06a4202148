#include "tax_master_engine.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

#include "utils/data_error.h"
#include "services/master_data/app_data_store.h"
#include "utils/files/master_csv.h"
#include "services/master_data/income_tax_calculator.h"
#include "utils/money.h"

namespace orvanta {

namespace {
std::optional<std::vector<TaxSlabRow>>& slabCache() {
    static std::optional<std::vector<TaxSlabRow>> rows;
    return rows;
}

// The start year of an assessment-year label "2026-27"; -1 when it is not one.
int assessmentStartYear(const QString& label) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = pattern.match(label.trimmed());
    if (!m.hasMatch()) return -1;
    const int start = m.captured(1).toInt();
    return (start + 1) % 100 == m.captured(2).toInt() ? start : -1;
}

// Surcharge lines, highest first: income above `above` pays the rate of the regime. The 25 %
// and 37 % lines test the total income without the gains u/s 111A and 112A (dividends are not
// apart in the input: they stay in other sources); the lower lines test it with them.
struct SurchargeLine {
    double above;
    double oldRate;
    double newRate;
    bool withoutGains;
};
constexpr SurchargeLine kSurchargeLines[] = {
    {50000000, 0.37, 0.25, true},
    {20000000, 0.25, 0.25, true},
    {10000000, 0.15, 0.15, false},
    {5000000, 0.10, 0.10, false},
};
// Tax on gains u/s 111A and 112A carries at most this surcharge.
constexpr double kGainsSurchargeCap = 0.15;
constexpr double kLtcgExemption = 125000;
constexpr double kLtcgRate = 0.125;
constexpr double kStcgRate = 0.20;

// The gains' part of a computation.
struct GainsTax {
    double ltcgExempt = 0;
    double ltcgTaxable = 0;  // after the exemption and the unused basic exemption
    double ltcgTax = 0;
    double stcgTax = 0;
    double total() const { return ltcgTax + stcgTax; }
};

// The tax of a 111A gain and a 112A gain (both not negative) beside `normalIncome`: 1,25,000 of
// the 112A gain is exempt, and a resident's basic exemption that the normal income leaves
// unused absorbs the short-term gain first, then the taxable long-term gain.
GainsTax taxOfGains(const TaxSlabRow& first, double normalIncome, double stcg, double ltcg) {
    GainsTax g;
    g.ltcgExempt = std::min(ltcg, kLtcgExemption);
    double unused = 0;
    if (first.ratePercent == 0 && first.slabMax > 0)
        unused = std::max(0.0, first.slabMax - normalIncome);
    const double stcgCharged = std::max(0.0, stcg - unused);
    unused = std::max(0.0, unused - stcg);
    g.ltcgTaxable = std::max(0.0, ltcg - g.ltcgExempt - unused);
    g.ltcgTax = money::round(g.ltcgTaxable * kLtcgRate);
    g.stcgTax = money::round(stcgCharged * kStcgRate);
    return g;
}

bool paiseNotAbove(double a, double b) {
    return money::toPaise(a) <= money::toPaise(b);
}
}  // namespace

double TaxMasterEngine::_computeSlabTax(const std::vector<TaxSlabRow>& rows, double income) {
    if (income <= 0) return 0;
    double tax = 0;
    double start = 0;
    for (const TaxSlabRow& row : rows) {
        const bool open = row.slabMax < 0;
        const double end = open ? income : std::min(income, row.slabMax);
        if (end > start) tax += (end - start) * row.ratePercent / 100.0;
        if (open || income <= row.slabMax) break;
        start = row.slabMax;
    }
    return money::round(tax);
}

TaxRegimeResult TaxMasterEngine::_computeRegime(const std::vector<TaxSlabRow>& allRows,
                                                const IncomeTaxComputationInput& in,
                                                const QString& regimeName) {
    const bool isNew = regimeName == QStringLiteral("New");
    QString ageGroup = QStringLiteral("All");
    if (!isNew) {
        ageGroup = in.ageCategory == AgeCategory::superSenior80Plus ? QStringLiteral("Super_Senior")
                   : in.ageCategory == AgeCategory::senior60to79    ? QStringLiteral("Senior")
                                                                    : QStringLiteral("Normal");
    }
    // The year's law: the input's own year when the master has it, else the newest year before it
    // (any newest year for a label that is no assessment year).
    const int wanted = assessmentStartYear(in.assessmentYear);
    QString chosenYear;
    int chosenStart = -1;
    for (const TaxSlabRow& row : allRows) {
        if (row.regime != regimeName || row.ageGroup != ageGroup) continue;
        if (row.assessmentYear == in.assessmentYear.trimmed()) {
            chosenYear = row.assessmentYear;
            chosenStart = 1 << 30;
            continue;
        }
        const int start = assessmentStartYear(row.assessmentYear);
        if (start < 0 || (wanted >= 0 && start > wanted) || start <= chosenStart) continue;
        chosenYear = row.assessmentYear;
        chosenStart = start;
    }
    std::vector<TaxSlabRow> rows;
    for (const TaxSlabRow& row : allRows)
        if (!chosenYear.isEmpty() && row.assessmentYear == chosenYear &&
            row.regime == regimeName && row.ageGroup == ageGroup)
            rows.push_back(row);
    if (rows.empty())
        throw DataError(QStringLiteral("AY=") + in.assessmentYear + QStringLiteral(", regime=") +
                        regimeName + QStringLiteral(", age_group=") + ageGroup +
                        QStringLiteral(" के लिए टैक्स मास्टर में कोई स्लैब नहीं मिला।"));
    std::stable_sort(rows.begin(), rows.end(), [](const TaxSlabRow& a, const TaxSlabRow& b) {
        return a.slabMin < b.slabMin;
    });
    const TaxSlabRow& first = rows.front();

    TaxRegimeResult r;
    r.regime = isNew ? TaxRegime::newRegime : TaxRegime::old;
    r.slabYear = chosenYear;
    r.assessmentYear = in.assessmentYear;
    r.cessPercent = first.cessPercent;
    double bandStart = 0;
    for (const TaxSlabRow& row : rows) {
        r.bands.push_back({bandStart, row.slabMax, row.ratePercent});
        if (row.slabMax < 0) break;
        bandStart = row.slabMax;
    }

    const DeductionComputationResult d = IncomeTaxCalculator::computeDeductionsAndAdjustedIncome(
        in, isNew, first.stdDeductionSalary);
    // Chapter VI-A reduces the income other than the gains u/s 111A and 112A, down to 0.
    const double otherThanGains = std::max(0.0, d.adjustedIncome - d.standardDeduction);
    r.totalDeductions =
        money::round(std::min(d.totalDeductions - d.standardDeduction, otherThanGains));
    r.hraExemption = d.hraExemption;
    r.ltaExemption = d.ltaExemption;
    r.deduction80GG = d.deduction80GG;
    r.standardDeduction = d.standardDeduction;
    r.salaryIncome = d.salaryIncome;
    r.housePropertyBeforeSetOff = d.housePropertyBeforeSetOff;
    r.housePropertyIncome = d.housePropertyIncome;

    // Nearest multiple of ten rupees, five up (section 288A), in whole paise.
    const qint64 netPaise = std::max<qint64>(
        0, money::toPaise(d.adjustedIncome) - money::toPaise(d.totalDeductions));
    r.taxableIncome = money::fromPaise((netPaise + 500) / 1000 * 1000);
    r.slabTax = _computeSlabTax(rows, r.taxableIncome);

    // Gains: a short-term loss is set off against the long-term gain, a long-term loss against
    // nothing; what stays below 0 counts 0.
    r.ltcgGross = std::max(0.0, in.ltcg112A + std::min(0.0, in.stcg111A));
    r.stcgGross = std::max(0.0, in.stcg111A);
    const GainsTax gains = taxOfGains(first, r.taxableIncome, r.stcgGross, r.ltcgGross);
    r.ltcgExempt = gains.ltcgExempt;
    r.ltcgTaxable = gains.ltcgTaxable;
    r.ltcgTax = gains.ltcgTax;
    r.stcgTax = gains.stcgTax;
    const double totalIncome = r.taxableIncome + r.ltcgGross + r.stcgGross;

    // Rebate u/s 87A, for a total income (the gains included) within the limit. The old
    // regime's rebate is against the tax at the slab rates and on the 111A gain, never on the
    // 112A gain; the new regime's against the tax at the slab rates only.
    if (first.rebate87aMaxAmt > 0 && paiseNotAbove(totalIncome, first.rebate87aIncomeLimit))
        r.rebate87A = std::min(isNew ? r.slabTax : r.slabTax + r.stcgTax, first.rebate87aMaxAmt);
    // Its marginal relief (87A as amended in 2025) is measured on the total income too: the tax
    // on the total income, the gains' tax included, may exceed the total income's excess over
    // the limit by nothing; the relief is at most the tax at the slab rates.
    double rebateRelief = 0;
    if (first.marginalReliefApplicable && first.rebate87aIncomeLimit > 0 &&
        !paiseNotAbove(totalIncome, first.rebate87aIncomeLimit)) {
        const double excess = money::round(totalIncome - first.rebate87aIncomeLimit);
        const double taxOnTotal = money::round(r.slabTax - r.rebate87A + gains.total());
        if (money::toPaise(taxOnTotal) > money::toPaise(excess))
            rebateRelief = std::min(money::round(taxOnTotal - excess), r.slabTax - r.rebate87A);
    }
    r.marginalRelief = rebateRelief;
    r.taxAfterRebate = std::max(0.0, money::round(r.slabTax - r.rebate87A - rebateRelief));
    const double taxBefore =
        std::max(0.0, money::round(r.slabTax + gains.total() - r.rebate87A - rebateRelief));

    for (std::size_t i = 0; i < std::size(kSurchargeLines); ++i) {
        const SurchargeLine& line = kSurchargeLines[i];
        const double tested = line.withoutGains ? r.taxableIncome : totalIncome;
        if (paiseNotAbove(tested, line.above)) continue;
        const auto rateOf = [isNew](const SurchargeLine& l) {
            return isNew ? l.newRate : l.oldRate;
        };
        const double rate = rateOf(line);
        const double rateBelow =
            i + 1 < std::size(kSurchargeLines) ? rateOf(kSurchargeLines[i + 1]) : 0.0;
        const double gainsPart = money::round(taxBefore - r.taxAfterRebate);
        // In whole paise from the rates in whole percent: a product on a half paisa rounds up,
        // wherever its nearest double falls.
        const qint64 percent = qRound64(rate * 100);
        const qint64 gainsPercent = qRound64(std::min(rate, kGainsSurchargeCap) * 100);
        r.surcharge = money::fromPaise((percent * money::toPaise(r.taxAfterRebate) +
                                        gainsPercent * money::toPaise(gainsPart) + 50) /
                                       100);
        // Marginal relief: past a threshold, tax and surcharge may exceed the tax and surcharge
        // on an income of the threshold by no more than the income above it; only where the
        // rate steps up. The Act does not say how an income of the threshold is made up: it
        // keeps the normal income and reduces the gains to fit (the 112A gain first, so that the
        // higher-taxed income stays, as the normal income does). A line tested without the gains
        // measures its threshold and the excess over it on the normal income alone, the gains
        // staying as they are.
        if (rate > rateBelow) {
            double normalAt = line.above, stcgAt = r.stcgGross, ltcgAt = r.ltcgGross;
            double excess = r.taxableIncome - line.above;
            if (!line.withoutGains) {
                normalAt = std::min(r.taxableIncome, line.above);
                stcgAt = std::min(r.stcgGross, line.above - normalAt);
                ltcgAt = std::min(r.ltcgGross, line.above - normalAt - stcgAt);
                excess = totalIncome - line.above;
            }
            const GainsTax gainsAt = taxOfGains(first, normalAt, stcgAt, ltcgAt);
            // The threshold's own surcharge is one product rounded once, as the surcharge is.
            const qint64 slabAt = money::toPaise(_computeSlabTax(rows, normalAt));
            const qint64 gainsTaxAt = money::toPaise(gainsAt.total());
            const qint64 belowPercent = qRound64(rateBelow * 100);
            const qint64 gainsBelowPercent =
                qRound64(std::min(rateBelow, kGainsSurchargeCap) * 100);
            const double thresholdTax = money::fromPaise(
                slabAt + gainsTaxAt +
                (belowPercent * slabAt + gainsBelowPercent * gainsTaxAt + 50) / 100);
            const double partOver = taxBefore + r.surcharge - thresholdTax;
            if (money::toPaise(partOver) > money::toPaise(excess)) {
                r.surchargeRelief = std::min(r.surcharge, money::round(partOver - excess));
                r.surcharge = money::round(r.surcharge - r.surchargeRelief);
            }
        }
        break;
    }
    r.cess = money::round(first.cessPercent / 100.0 * (taxBefore + r.surcharge));
    r.totalTax = money::round(taxBefore + r.surcharge + r.cess);
    r.grossTotalIncome =
        money::round(d.adjustedIncome - d.standardDeduction + r.ltcgGross + r.stcgGross);
    return r;
}

IncomeTaxComputationResult TaxMasterEngine::computeOver(const std::vector<TaxSlabRow>& rows,
                                                        const IncomeTaxComputationInput& input) {
    IncomeTaxComputationResult out;
    out.oldResult = _computeRegime(rows, input, QStringLiteral("Old"));
    out.newResult = _computeRegime(rows, input, QStringLiteral("New"));
    return out;
}

IncomeTaxComputationResult TaxMasterEngine::compute(const IncomeTaxComputationInput& input) {
    const std::vector<TaxSlabRow> rows = _loadSlabs();
    return computeOver(rows, input);
}

std::vector<TaxSlabRow> TaxMasterEngine::parseSlabs(const QString& text) {
    const MasterCsv csv(QStringLiteral("tax_master_2026.csv"), text);
    if (csv.isEmpty())
        throw DataError(
            QStringLiteral("assets/data/tax_master_2026.csv फ़ाइल खाली है या पढ़ी नहीं जा सकी।"));
    QHash<QString, int> columns;
    for (int i = 0; i < csv.header().size(); ++i) columns[csv.header().at(i).trimmed()] = i;
    // The number columns and what each may hold; a negative slab_max is a band without end.
    struct Range {
        const char* column;
        double min, max;
    };
    static const Range ranges[] = {
        {"slab_min", 0, MasterCsv::kNoLimit},
        {"slab_max", -MasterCsv::kNoLimit, MasterCsv::kNoLimit},
        {"rate_percent", 0, 100},
        {"std_deduction_salary", 0, MasterCsv::kNoLimit},
        {"rebate_87a_income_limit", 0, MasterCsv::kNoLimit},
        {"rebate_87a_max_amt", 0, MasterCsv::kNoLimit},
        {"marginal_relief_applicable", -MasterCsv::kNoLimit, MasterCsv::kNoLimit},
        {"cess_percent", 0, 100},
    };
    std::vector<TaxSlabRow> out;
    for (const MasterCsv::Row& row : csv.rows()) {
        csv.requireHeaderWidth(row);
        if (row.cells.at(0).trimmed().isEmpty()) continue;
        for (const Range& r : ranges) {
            const auto it = columns.constFind(QString::fromLatin1(r.column));
            if (it != columns.constEnd()) csv.number(row, *it, r.min, r.max);
        }
        out.push_back(TaxSlabRow::fromCsvRow(row.cells, columns));
    }
    return out;
}

std::vector<TaxSlabRow> TaxMasterEngine::_loadSlabs() {
    if (!slabCache()) slabCache() = parseSlabs(AppDataStore::load(assetPath()));
    return *slabCache();
}

void TaxMasterEngine::resetForTests() {
    slabCache().reset();
}

}  // namespace orvanta
