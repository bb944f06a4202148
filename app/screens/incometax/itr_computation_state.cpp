/*
 * Keeps the typed texts and ticks of one year's income tax and turns them into a result that
 * covers both regimes. A setter stores its value, rebuilds the whole input, runs the compute
 * service unless the value has no part in it, and then calls onChanged, so listeners redraw from
 * finished results. The loading coroutines add the books' figures; each holds a lifeline watch and
 * drops what it read if the state was closed during a wait. Form 16, TIS and tax entries write
 * into the same texts and reopen the comparison warning. The report reads the final result of the
 * chosen regime, so both must exist first.
 */
#include "screens/incometax/itr_computation_state.h"
#include "screens/incometax/annual_statement_texts.h"

#include <QtCore/QRegularExpression>

#include <algorithm>
#include <cmath>

#include "language/app_strings.h"
#include "services/assets/depreciation_engine.h"
#include "services/db/company_books.h"
#include "services/master_data/tax_master_engine.h"
#include "services/prefs/preference_store.h"
#include "utils/data_error.h"
#include "utils/figure_limits.h"
#include "utils/money.h"
#include "utils/rupee_column.h"
#include "utils/text/typed_figure.h"
#include "vouchers/common/amount_text.h"

namespace orvanta {

namespace {
using F = ItrComputationState::Field;
using G = ItrComputationState::Flag;

// Fields that only redraw; every other editable field recomputes.
bool redrawOnly(F f) {
    // _buildInput() reads neither of these two, so running the tax again would give the same
    // result. The house count matters to the choice of ITR form alone.
    return f == F::houseCount || f == F::standardDeduction;
}
bool redrawOnly(G g) {
    // Both flags steer _applicableItrForm() and are absent from the computation's input. A flag
    // added to _buildInput() must not be listed here, or its tick would leave a stale result.
    return g == G::otherCapitalAssetSold || g == G::presumptive;
}
// The next financial year's label as an assessment year: "2025-26" -> "2026-27".
QString nextYearLabel(const QString& fy) {
    static const QRegularExpression pattern(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = pattern.match(fy.trimmed());
    if (!m.hasMatch()) return fy;
    const int start = m.captured(1).toInt();
    // The two halves must be consecutive years: "2025-27" fails, since 2026 ends in 26, and comes
    // back unchanged like any other label that does not fit.
    if ((start + 1) % 100 != m.captured(2).toInt()) return fy;
    // The remainder and the zero padding carry the label over a century: "2098-99" becomes
    // "2099-00".
    return QString::number(start + 1) + QLatin1Char('-') +
           QStringLiteral("%1").arg((start + 2) % 100, 2, 10, QLatin1Char('0'));
}

using YearSum = double (*)(SqliteDatabase&, const QString&, const QString&);

// A year's depreciation sum read in one unit of work on the books.
QCoro::Task<double> yearSumOn(CompanyBooks* books, QString companyId, QString financialYear,
                              YearSum sum) {
    // Capturing by reference is sound here because the id and year are the coroutine's own
    // parameters, kept in its frame until the awaited read is done.
    auto read = [&companyId, &financialYear, sum](SqliteDatabase& db) {
        return sum(db, companyId, financialYear);
    };
    QCoro::Task<double> reading = runOnBooks(*books, companyId, read);
    co_return co_await reading;
}

ItrServices::YearFigure yearFigureOn(CompanyBooks* books, YearSum sum) {
    // The function keeps the bare books pointer, so the books must outlive every copy of it. The
    // sum is a plain function pointer, which lets one wrapper serve all four yearly figures.
    return [books, sum](QString companyId, QString financialYear) {
        return yearSumOn(books, std::move(companyId), std::move(financialYear), sum);
    };
}

}  // namespace

ItrServices ItrServices::defaults(const ItemBillSources& sources) {
    ItrServices s;
    s.compute = [](const IncomeTaxComputationInput& in) { return TaxMasterEngine::compute(in); };
    // The preference source is called anew for each key, not once here. A key without a value
    // reads as an empty string, so callers need just one test for "not set".
    s.preference = [prefs = sources.prefs](const QString& key) {
        try {
            return prefs().getString(key).value_or(QString());
        } catch (const std::exception&) {
            return QString();  // an unreadable preference counts as empty
        }
    };
    s.bookDepreciation = yearFigureOn(sources.books, &DepreciationEngine::totalBookDepreciation);
    s.itActDepreciation = yearFigureOn(sources.books, &DepreciationEngine::totalItActDepreciation);
    s.fixedAssetSaleResult = yearFigureOn(sources.books, &DepreciationEngine::bookSaleResult);
    s.blockGain = yearFigureOn(sources.books, &DepreciationEngine::totalBlockGain);
    s.maker = sources.maker;
    s.report = [](ItrReportInputs in) {
        return ItrComputationPdfGenerator::generateAndPrint(std::move(in));
    };
    return s;
}

ItrComputationState::ItrComputationState(QString companyName, QString pan, QString financialYear,
                                         QString companyId, ItrLoaders loaders,
                                         ItrServices services)
    : companyName_(std::move(companyName)),
      pan_(std::move(pan)),
      financialYear_(std::move(financialYear)),
      companyId_(std::move(companyId)),
      loaders_(std::move(loaders)),
      services_(std::move(services)) {
    // Amounts start as "0", but the gross salary starts blank so that the regime cards ask for it,
    // and the house count starts at one, the number the simple forms accept.
    for (QString& t : texts_) t = QStringLiteral("0");
    texts_[static_cast<int>(F::grossSalary)].clear();
    texts_[static_cast<int>(F::standardDeduction)].clear();
    texts_[static_cast<int>(F::houseCount)] = QStringLiteral("1");
}

// Ending the lifeline expires the watches held by waiting coroutines, which then return without
// touching the destroyed members.
ItrComputationState::~ItrComputationState() {
    closed_.end();
}

QString ItrComputationState::assessmentYear() const {
    return nextYearLabel(financialYear_);
}

// Commas are dropped wherever they stand, so "1,25,000" reads as 125000. Text that gives no amount
// counts as zero; fieldNote() is where the user learns of it.
double ItrComputationState::_num(const QString& text) {
    QString t = text;
    t.remove(QLatin1Char(','));
    return figure_limits::readAmount(t).value_or(0.0);  // QString::toDouble reads the C locale
}

// Strips commas just as _num() does, so the check judges the same text that is later read as an
// amount.
bool ItrComputationState::refusesAmount(Field f) const {
    if (f == Field::count) return false;
    QString t = text(f);
    t.remove(QLatin1Char(','));
    return figure_limits::refusesAmount(t);
}

// The size check comes first, so a figure that is too large gets that message and not the one for
// unreadable text. Blank text is no error.
QString ItrComputationState::fieldNote(Field f) const {
    if (f == Field::count) return QString();
    if (refusesAmount(f)) return amount_text::tooLargeText();
    QString t = text(f);
    // The house count keeps its commas, because _applicableItrForm() reads it with toInt() and
    // does not strip them either.
    if (f != Field::houseCount) t.remove(QLatin1Char(','));
    if (t.trimmed().isEmpty() || readTypedFigure(t)) return QString();
    return uiText("figure_not_a_number");
}

void ItrComputationState::changed() {
    if (onChanged) onChanged();
}

void ItrComputationState::setText(Field f, const QString& text) {
    if (f == Field::count) return;
    // The text is stored exactly as typed, even when it is no figure, so the note can judge it and
    // the user's typing is not altered.
    texts_[static_cast<int>(f)] = text;
    // Recomputing comes before the signal; the other way round, listeners would draw the new text
    // beside the old tax.
    if (!redrawOnly(f)) _computeFinal();
    changed();
}

void ItrComputationState::setFlag(Flag f, bool on) {
    if (f == Flag::count) return;
    flags_[static_cast<int>(f)] = on;
    if (!redrawOnly(f)) _computeFinal();
    changed();
}

void ItrComputationState::setAgeCategory(AgeCategory age) {
    ageCategory_ = age;
    _computeFinal();
    changed();
}

// With no regime chosen nothing is shown. The special cases of the switch must come before the
// general rules below, which go by the enum's order.
bool ItrComputationState::isShown(Field f) const {
    if (!selectedRegime_) return false;
    switch (f) {
        case F::jjaa:
            return isBusiness_;
        case F::basicSalary:
            // The HRA exemption's and the employer's NPS contribution's salary (basic and DA);
            // business income is no salary.
            return *selectedRegime_ == TaxRegime::old ||
                   (!isBusiness_ && money::toPaise(_num(text(F::employerNps))) > 0);
        default:
            break;
    }
    // Fields declared ahead of basicSalary belong to both regimes, and those after it to the old
    // one, apart from the cases above. Moving a field in the enum therefore changes where it
    // appears.
    if (static_cast<int>(f) < static_cast<int>(F::basicSalary)) return true;
    if (*selectedRegime_ != TaxRegime::old) return false;
    // 80TTA and 80TTB exclude each other by age: below 60 the first is offered, from 60 on the
    // second.
    if (f == F::d80TTA) return ageCategory_ == AgeCategory::below60;
    if (f == F::d80TTB) return ageCategory_ != AgeCategory::below60;
    if (f == F::rent80GG) return flag(G::claim80GG);
    return f != F::count;
}

// Two flags depend on business mode and hold in either regime; the remaining ones go with
// old-regime fields.
bool ItrComputationState::isShown(Flag f) const {
    if (!selectedRegime_) return false;
    if (f == G::otherCapitalAssetSold) return !isBusiness_;
    if (f == G::presumptive) return isBusiness_;
    return *selectedRegime_ == TaxRegime::old && f != G::count;
}

// Texts go in whether or not their field is shown, so an amount typed before a change of regime or
// age still reaches the service, together with the age and flags that bear on it. The chosen
// regime is not part of the input, as the result holds both.
IncomeTaxComputationInput ItrComputationState::_buildInput() const {
    const auto n = [this](F f) { return _num(text(f)); };
    IncomeTaxComputationInput in;
    in.ageCategory = ageCategory_;
    in.grossSalary = n(F::grossSalary);
    in.housePropertyIncome = n(F::houseProperty);
    in.otherSourcesIncome = n(F::otherSources);
    in.basicSalary = n(F::basicSalary);
    in.hraReceived = n(F::hraReceived);
    in.rentPaid = n(F::rentPaid);
    in.isMetroCity = flag(G::metroCity);
    in.ltaExemption = n(F::lta);
    in.deduction80C = n(F::d80C);
    in.healthInsuranceSelf = n(F::healthSelf);
    in.selfSeniorCitizen = flag(G::selfSeniorCitizen);
    in.healthInsuranceParents = n(F::healthParents);
    in.parentsSeniorCitizen = flag(G::parentsSeniorCitizen);
    in.deduction80CCD1B = n(F::d80CCD1B);
    in.deduction80TTA = n(F::d80TTA);
    in.deduction80TTB = n(F::d80TTB);
    in.homeLoanInterest = n(F::homeLoan);
    in.deduction80DD = n(F::d80DD);
    in.severeDisability80DD = flag(G::dependantSevereDisability);
    in.deduction80DDB = n(F::d80DDB);
    in.patientSeniorCitizen = flag(G::patientSeniorCitizen);
    in.deduction80E = n(F::d80E);
    in.deduction80EEA = n(F::d80EEA);
    in.deduction80G = n(F::d80G);
    in.rentPaid80GG = n(F::rent80GG);
    in.claim80GG = flag(G::claim80GG);
    in.deduction80U = n(F::d80U);
    in.severeDisability80U = flag(G::selfSevereDisability);
    in.otherDeductions = n(F::otherDeductions);
    in.employerNps80CCD2 = n(F::employerNps);
    in.agniveer80CCH = n(F::agniveer);
    in.deduction80JJAA = n(F::jjaa);
    in.ltcg112A = n(F::ltcg112A);
    in.stcg111A = n(F::stcg111A);
    in.tdsDeducted = n(F::tds);
    in.advanceTaxPaid = n(F::advanceTax);
    // The service is given the assessment year, not the financial year: for 2025-26 it receives
    // "2026-27".
    in.assessmentYear = assessmentYear();
    in.isBusinessIncome = isBusiness_;
    // The fixed-asset blocks' gain is a business's: section 50, at the normal rates.
    in.stcgSection50 = isBusiness_ ? blockGain_ : 0.0;
    return in;
}

// Empty means no new result: the state is closed, no service is set, or the service threw. In the
// last case the reason goes to notice_, and callers keep the result they had.
std::optional<IncomeTaxComputationResult> ItrComputationState::run(
    const IncomeTaxComputationInput& input) {
    if (closed_.ended() || !services_.compute) return std::nullopt;
    try {
        return services_.compute(input);
    } catch (const std::exception& e) {
        notice_ = AppStrings::template_(QStringLiteral("itr_tax_master_error_template"),
                                        {{QStringLiteral("error"), messageOf(e)}});
        return std::nullopt;
    }
}

// The regime cards count what the final card counts (every field, the books' block gain);
// without a gross salary they ask for one.
void ItrComputationState::_computePreview() {
    // Written as a negated comparison so that a value that is not a number would also end here,
    // along with zero and negative amounts.
    if (!(_num(text(F::grossSalary)) > 0)) {
        preview_.reset();
        return;
    }
    // A failed run leaves the earlier preview standing instead of blanking the cards.
    if (auto r = run(_buildInput())) preview_ = std::move(r);
}

// One run feeds both the final result and the cards. Without a gross salary the cards are cleared,
// yet the final result is still renewed, since business or other income can be taxed without any
// salary.
void ItrComputationState::_computeFinal() {
    std::optional<IncomeTaxComputationResult> r = run(_buildInput());
    if (r) finalResult_ = r;
    if (!(_num(text(F::grossSalary)) > 0))
        preview_.reset();
    else if (r)
        preview_ = std::move(r);
}

// The first signal shows the choice at once with the results at hand, which already cover both
// regimes; the second follows the fresh run.
void ItrComputationState::_selectRegime(TaxRegime regime) {
    selectedRegime_ = regime;
    changed();
    _computeFinal();
    changed();
}

// Compares in whole paise, so the limits and the tests for zero are exact and free of
// floating-point remainders.
ApplicableItrForm ItrComputationState::_applicableItrForm() const {
    const qint64 blockGain = money::toPaise(isBusiness_ ? blockGain_ : 0.0);
    const qint64 stcg = money::toPaise(_num(text(F::stcg111A)));
    const qint64 ltcg = money::toPaise(_num(text(F::ltcg112A)));
    // The fifty-lakh limit is of the total income, after the standard deduction and chapter
    // VI-A, of the regime chosen (the new one, the default regime, until one is); without a
    // result the heads as typed stand in.
    qint64 total = 0;
    if (finalResult_) {
        const TaxRegimeResult& r = finalResult_->of(selectedRegime_.value_or(TaxRegime::newRegime));
        // A gross total income of 5075000 with deductions of 75000 leaves exactly 5000000, which
        // still passes the limit below; one paisa more does not.
        total = money::toPaise(r.grossTotalIncome) - money::toPaise(r.totalDeductions);
    } else {
        // Gains below zero are raised to zero here, so a capital loss of 20000 cannot pull the
        // total under the limit. A house property loss does reduce it.
        total = money::toPaise(_num(text(F::grossSalary))) +
                money::toPaise(_num(text(F::houseProperty))) +
                money::toPaise(_num(text(F::otherSources))) + std::max<qint64>(ltcg, 0) +
                std::max<qint64>(stcg, 0) + std::max<qint64>(blockGain, 0);
    }
    // Digits of other scripts are converted before parsing. Blank or unreadable text counts as one
    // house, so it does not by itself rule out the simple forms; "2" does.
    bool ok = false;
    int houses = withAsciiDigits(text(F::houseCount)).trimmed().toInt(&ok);
    if (!ok) houses = 1;
    // ITR-1 and ITR-4 take one house, no capital loss, no 111A gain, a 112A gain within its
    // exemption and no gain on a block of assets; a capital loss is reported in ITR-2 (ITR-3
    // with business income).
    const bool simple = total <= money::toPaise(5000000) && houses <= 1 && stcg == 0 && ltcg >= 0 &&
                        ltcg <= money::toPaise(125000) && blockGain == 0;
    // A business gets ITR-4 when the presumptive flag is set and every simple condition holds.
    // With a 112A gain of 125000 that is still possible; with 125001 it becomes ITR-3.
    if (isBusiness_)
        return flag(G::presumptive) && simple ? ApplicableItrForm::itr4 : ApplicableItrForm::itr3;
    // Without business income, the sale of another capital asset leads to ITR-2 even when all the
    // amounts are within the limits.
    return simple && !flag(G::otherCapitalAssetSold) ? ApplicableItrForm::itr1
                                                     : ApplicableItrForm::itr2;
}

// Reads the five figures one after another and stores them together at the end. If a loader is
// unset or throws, the whole load is dropped and the members keep their earlier values.
QCoro::Task<> ItrComputationState::_loadAppData() {
    const Lifeline::Watch closed = closed_.watch();
    // The copy lives in the coroutine's frame, and the pointers below refer to it, so the loop can
    // go on after the state itself is gone.
    const ItrLoaders loaders = loaders_;
    const ItrAmountLoader* order[] = {&loaders.netProfit, &loaders.salesTotal,
                                      &loaders.purchaseTotal, &loaders.tdsReceivable,
                                      &loaders.advanceTax};
    double values[5] = {};
    bool failed = false;
    for (int i = 0; i < 5; ++i) {
        if (!*order[i]) {
            failed = true;
            break;
        }
        try {
            QCoro::Task<double> task = (*order[i])();
            values[i] = co_await task;
        } catch (...) {
            failed = true;
            break;
        }
    }
    // This must stand before the first member access after the waits, because the object may have
    // been destroyed meanwhile.
    if (failed || closed.expired()) co_return;
    netProfit_ = values[0];
    salesTotal_ = values[1];
    purchaseTotal_ = values[2];
    tdsReceivable_ = values[3];
    advanceTaxPaid_ = values[4];
    const auto whole = [](double v) {
        return QString::number(static_cast<qint64>(money::round(v, 0)));
    };
    // A loaded amount fills the field just where it still reads as zero, so a figure the user
    // typed during the load is kept. The advance tax below follows the same rule.
    if (money::toPaise(_num(text(F::tds))) == 0 && tdsReceivable_ > 0)
        texts_[static_cast<int>(F::tds)] = whole(tdsReceivable_);
    if (money::toPaise(_num(text(F::advanceTax))) == 0 && advanceTaxPaid_ > 0)
        texts_[static_cast<int>(F::advanceTax)] = whole(advanceTaxPaid_);
    changed();
}

// The company counts as a business when its "_gstin" preference is more than blanks. Without a
// company id or a preference service the answer is no.
bool ItrComputationState::_checkGstLinked() const {
    if (companyId_.isEmpty() || !services_.preference) return false;
    return !services_.preference(companyId_ + QStringLiteral("_gstin")).trimmed().isEmpty();
}

// Settles the mode and signals it before the slower read of the block gain, so the screen need not
// wait for the books to show the right fields.
QCoro::Task<> ItrComputationState::_checkBusinessMode() {
    const Lifeline::Watch closed = closed_.watch();
    const bool linked = _checkGstLinked();
    if (closed.expired()) co_return;
    isBusiness_ = linked;
    checkingBusinessMode_ = false;
    changed();
    if (!isBusiness_ || companyId_.isEmpty() || !services_.blockGain) co_return;
    // Copied into the frame so that the function being awaited does not depend on the state's
    // lifetime.
    const ItrServices::YearFigure read = services_.blockGain;
    double gain = 0;
    try {
        QCoro::Task<double> reading = read(companyId_, financialYear_);
        gain = co_await reading;
    } catch (const std::exception& e) {
        // The computation goes on without the gain; the notice says why it is missing.
        if (closed.expired()) co_return;
        notice_ = AppStrings::template_(QStringLiteral("itr_block_gain_error_template"),
                                        {{QStringLiteral("error"), messageOf(e)}});
        changed();
        co_return;
    }
    if (closed.expired()) co_return;
    // The gain enters the input as section 50 income, so the results computed before this point
    // are out of date and must be renewed before the signal.
    blockGain_ = gain;
    _computeFinal();
    changed();
}

// Requires a final result and a chosen regime, as both are dereferenced at once. Everything taken
// from members is gathered before the first wait.
QCoro::Task<ItrReportInputs> ItrComputationState::_reportInputs() {
    ItrReportInputs in;
    in.input = _buildInput();
    in.result = finalResult_->of(*selectedRegime_);
    in.isNewRegime = *selectedRegime_ == TaxRegime::newRegime;
    in.isBusiness = isBusiness_;
    in.financialYear = financialYear_;
    in.pan = pan_;
    in.netProfit = netProfit_;
    in.form16 = _form16;
    in.hraExemption = in.result.hraExemption;
    in.ltaExemption = in.result.ltaExemption;
    in.standardDeduction = in.result.standardDeduction;
    in.name = companyName_;
    // Personal details and depreciation are added for a business with a company id. The company
    // name stands unless a proprietor's name is stored.
    if (isBusiness_ && !companyId_.isEmpty()) {
        const auto pref = [this](const char* suffix) {
            return services_.preference
                       ? services_.preference(companyId_ + QString::fromLatin1(suffix)).trimmed()
                       : QString();
        };
        const QString proprietor = pref("_proprietor_name");
        if (!proprietor.isEmpty()) in.name = proprietor;
        in.fatherName = pref("_father_name");
        in.address = pref("_proprietor_address");
        in.dateOfBirth = pref("_dob");
        // From here on the code works on local copies, so closing the state during one of the
        // three reads leaves nothing dangling. A service that is not set leaves its figure at the
        // default.
        const QString id = companyId_, fy = financialYear_;
        const ItrServices services = services_;
        if (services.bookDepreciation) {
            QCoro::Task<double> book = services.bookDepreciation(id, fy);
            in.bookDepreciation = co_await book;
        }
        if (services.itActDepreciation) {
            QCoro::Task<double> itAct = services.itActDepreciation(id, fy);
            in.itActDepreciation = co_await itAct;
        }
        if (services.fixedAssetSaleResult) {
            QCoro::Task<double> sold = services.fixedAssetSaleResult(id, fy);
            in.fixedAssetSaleResult = co_await sold;
        }
    }
    co_return in;
}

// The report function is copied before the first wait, and nothing is printed if the state was
// closed while the inputs were being built. Errors are not caught here; they reach whoever awaits
// this task.
QCoro::Task<> ItrComputationState::_generateReport() {
    const Lifeline::Watch closed = closed_.watch();
    const auto report = services_.report;
    QCoro::Task<ItrReportInputs> building = _reportInputs();
    ItrReportInputs in = co_await building;
    if (closed.expired() || !report) co_return;
    QCoro::Task<> printing = report(std::move(in));
    co_await printing;
}

// Has the destructor's effect on pending work while the object still exists: loads drop their
// figures, and run() gives no further results.
void ItrComputationState::close() {
    closed_.end();
}

// Rounds to whole rupees without grouping: 1234.4 becomes "₹1234".
QString ItrComputationState::rupees(double amount) {
    return QStringLiteral("\u20b9") + QString::number(static_cast<qint64>(money::round(amount, 0)));
}

// Returns a single prompt line without a preview, otherwise two lines, the taxable income and then
// the tax.
QStringList ItrComputationState::regimeCardLines(TaxRegime regime) const {
    if (!preview_) return {uiText("itr_card_enter_gross")};
    const TaxRegimeResult& r = preview_->of(regime);
    return {AppStrings::template_(QStringLiteral("itr_card_taxable_template"),
                                  {{QStringLiteral("amount"), rupees(r.taxableIncome)}}),
            AppStrings::template_(QStringLiteral("itr_card_tax_template"),
                                  {{QStringLiteral("amount"), rupees(r.totalTax)}})};
}

// Empty until there is both a result and a regime. Taxable income, slab tax, cess and total are
// listed even at zero; the other rows need a positive amount, and exemptions and reliefs appear
// with a minus sign.
std::vector<std::pair<QString, QString>> ItrComputationState::finalCardRows() const {
    std::vector<std::pair<QString, QString>> rows;
    if (!finalResult_ || !selectedRegime_) return rows;
    const TaxRegimeResult& r = finalResult_->of(*selectedRegime_);
    const auto add = [&rows](const char* key, double amount) {
        rows.emplace_back(uiText(key), rupees(amount));
    };
    const auto positive = [](double v) { return money::toPaise(v) > 0; };
    if (positive(r.hraExemption)) add("itr_row_hra", -r.hraExemption);
    if (positive(r.ltaExemption)) add("itr_row_lta", -r.ltaExemption);
    if (positive(r.deduction80GG)) add("itr_row_80gg", -r.deduction80GG);
    add("itr_row_taxable", r.taxableIncome);
    // The tax rows, in whole rupees that add up to the total shown.
    RupeeColumn tax;
    // The calls share one running column, so their order counts. Rounded singly, two steps of
    // 100.40 would show 100 and 100 under a total of 201; the column makes the rows agree with it.
    const auto step = [&](const char* key, double amount) {
        rows.emplace_back(uiText(key), rupees(static_cast<double>(tax.add(amount))));
    };
    step("itr_row_slab", r.slabTax);
    if (positive(r.rebate87A)) step("itr_row_rebate", -r.rebate87A);
    if (positive(r.marginalRelief)) step("itr_row_relief", -r.marginalRelief);
    if (positive(r.ltcgTax)) step("itr_row_ltcg", r.ltcgTax);
    if (positive(r.stcgTax)) step("itr_row_stcg", r.stcgTax);
    // The result's surcharge is already net of its relief, so the relief is added back here and
    // taken off in the next row: a net 8000 with relief of 2000 shows as 10000 and -2000.
    if (positive(r.surcharge + r.surchargeRelief))
        step("itr_row_surcharge", r.surcharge + r.surchargeRelief);
    if (positive(r.surchargeRelief)) step("itr_row_surcharge_relief", -r.surchargeRelief);
    step("itr_row_cess", r.cess);  // the label stays "4 %" whatever the master holds
    // The steps add up to the total in paise, so the rupees shown add up to it as well.
    add("itr_row_total", r.totalTax);
    return rows;
}

// Prefers the final result to the preview, and the old regime's note to the new one's; empty when
// there is nothing to note.
QString ItrComputationState::slabYearNote() const {
    const auto& shown = finalResult_ ? finalResult_ : preview_;
    if (!shown) return {};
    const QString note = shown->oldResult.slabYearNote();
    return note.isEmpty() ? shown->newResult.slabYearNote() : note;
}

// The tolerance is 100 paise, so whole-rupee rounding raises no alarm: 1234.40 in the books
// against a field filled with "1234" is 40 paise apart and counts as equal.
bool ItrComputationState::CompareRow::differs() const {
    return !money::withinPaise(appAmount, aisAmount, 100);
}

namespace {

QString wholeRupees(double amount) {
    return QString::number(static_cast<qint64>(money::round(amount, 0)));
}

}  // namespace

// The first message is there in either case, saying that other income was found or that there was
// none; the rest appear for positive amounts.
QStringList ItrComputationState::_buildAisTisCrossCheckMessages(const TisData& tis,
                                                                double form16Gross) {
    QStringList out;
    const double other = tis.otherSources();
    if (money::toPaise(other) > 0)
        out << statement_texts::otherSourcesFound(
            wholeRupees(other), wholeRupees(tis.dividend), wholeRupees(tis.savingsInterest),
            wholeRupees(tis.depositInterest), wholeRupees(tis.commission),
            wholeRupees(tis.otherIncome));
    else
        out << statement_texts::noOtherSources();
    if (money::toPaise(tis.rent) > 0) out << statement_texts::rentFound(wholeRupees(tis.rent));
    if (money::toPaise(tis.stcg) > 0) out << statement_texts::stcgFound(wholeRupees(tis.stcg));
    if (money::toPaise(tis.ltcg) > 0) out << statement_texts::ltcgFound(wholeRupees(tis.ltcg));
    if (money::toPaise(form16Gross) > 0)
        out << statement_texts::form16Gross(wholeRupees(form16Gross));
    return out;
}

// Each test adds its own warning, so one form can give up to three. They inform and do not block:
// _applyForm16() uses the figures regardless.
QStringList ItrComputationState::_form16SanityCheck(const Form16Data& form16) {
    QStringList out;
    if (!(money::toPaise(form16.gross) > 0)) out << statement_texts::form16GrossInvalid();
    if (!(money::toPaise(form16.stdDed) > 0)) out << statement_texts::form16StdDedZero();
    if (!(money::toPaise(form16.payable) > 0)) out << statement_texts::form16PayableInvalid();
    return out;
}

// 50000 for the old regime; 75000 for the new one and also while none is chosen.
double ItrComputationState::defaultStandardDeduction() const {
    return selectedRegime_ && *selectedRegime_ == TaxRegime::old ? 50000 : 75000;
}

// Merges the statement into the fields: an amount of zero leaves the typed text alone, so a TIS
// without gains does not erase gains entered by hand.
void ItrComputationState::_applyTisData(const TisData& tis) {
    _tisMessages = _buildAisTisCrossCheckMessages(tis, _form16 ? _form16->gross : 0.0);
    _tisData = tis;
    // An earlier "continue anyway" was given for other figures, so new data brings the comparison
    // warning back.
    _mismatchAccepted = false;
    const auto fill = [this](Field f, double value) {
        if (money::toPaise(value) > 0) texts_[static_cast<int>(f)] = wholeRupees(value);
    };
    fill(Field::otherSources, tis.otherSources());
    // AIS shows the gross rent; the field is the taxable income of the property, which the
    // message asks the user to work out.
    fill(Field::stcg111A, tis.stcg);
    fill(Field::ltcg112A, tis.ltcg);
    _computeFinal();
    changed();
}

// Unlike the TIS entry, this replaces the salary, standard deduction and TDS texts even when the
// form holds zero. A gross that is not positive blanks the salary, which makes the cards ask for
// it again.
void ItrComputationState::_applyForm16(const Form16Data& form16) {
    _form16 = form16;
    _form16Warnings = _form16SanityCheck(form16);
    _mismatchAccepted = false;
    // Perquisites are part of the taxed salary: 900000 and 50000 fill the field with 950000. The
    // comparison table uses the form's gross without them.
    const double gross = form16.gross + form16.perquisites;
    texts_[static_cast<int>(Field::grossSalary)] =
        money::toPaise(gross) > 0 ? wholeRupees(gross) : QString();
    texts_[static_cast<int>(Field::standardDeduction)] =
        wholeRupees(money::toPaise(form16.stdDed) > 0 ? form16.stdDed : defaultStandardDeduction());
    texts_[static_cast<int>(Field::tds)] =
        money::toPaise(form16.tds) > 0 ? wholeRupees(form16.tds) : QStringLiteral("0");
    _computeFinal();
    changed();
}

// Takes over the texts as typed, apart from outer blanks, and turns an empty one into "0". An
// unreadable entry thus stays visible in its field and counts as zero.
void ItrComputationState::_applyTdsAdvanceTax(const QString& tds, const QString& advanceTax) {
    const QString t = tds.trimmed();
    const QString a = advanceTax.trimmed();
    texts_[static_cast<int>(Field::tds)] = t.isEmpty() ? QStringLiteral("0") : t;
    texts_[static_cast<int>(Field::advanceTax)] = a.isEmpty() ? QStringLiteral("0") : a;
    _tdsAdvanceTaxEntered = true;
    _mismatchAccepted = false;
    _computeFinal();
    changed();
}

QString ItrComputationState::compareAppTitle() const {
    return isBusiness_ ? QStringLiteral("App Data") : QStringLiteral("Form 16");
}

// A business compares the books' totals with the statement, anyone else Form 16 with it. The tax
// rows are set against the typed fields, not the TIS, and a statement not yet entered counts as
// zeros.
std::vector<ItrComputationState::CompareRow> ItrComputationState::compareRows() const {
    const TisData tis = _tisData.value_or(TisData{});
    const double tdsField = _num(text(Field::tds));
    if (isBusiness_)
        return {{QStringLiteral("Sale / Turnover"), salesTotal_, tis.sale},
                {QStringLiteral("Purchase"), purchaseTotal_, tis.purchase},
                {QStringLiteral("TDS"), tdsReceivable_, tdsField},
                {QStringLiteral("Advance Tax"), advanceTaxPaid_, _num(text(Field::advanceTax))}};
    const Form16Data f16 = _form16.value_or(Form16Data{});
    return {{QStringLiteral("Gross Salary"), f16.gross, tis.salary},
            {QStringLiteral("TDS"), f16.tds, tdsField}};
}

// One differing row is enough. The rows are rebuilt at each call, so correcting a field clears the
// warning without further steps.
bool ItrComputationState::comparisonWarningShown() const {
    if (_mismatchAccepted) return false;
    const std::vector<CompareRow> rows = compareRows();
    return std::any_of(rows.begin(), rows.end(), [](const CompareRow& r) { return r.differs(); });
}

// The acceptance lasts until the next Form 16, TIS or tax entry resets it; typing in a field does
// not.
void ItrComputationState::continueAnyway() {
    _mismatchAccepted = true;
    changed();
}

}  // namespace orvanta
