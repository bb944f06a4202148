// The computation of total income as printed: particulars and years, the heads, the tax with
// its formula over the bands used, the balance rounded u/s 288B, the business detail, the file
// name, and every column adding up to its printed total; checked through qpdf and pdftotext.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <cmath>

#include "documents/itr_computation_pdf.h"
#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "screens/incometax/itr_computation_state.h"
#include "services/master_data/tax_master_engine.h"
#include "utils/files/document_saver.h"
#include "fakes/shipped_slabs.h"

using namespace orvanta;
using F = ItrComputationState::Field;

namespace {

ItrReportInputs report(IncomeTaxComputationInput input, bool isNew, bool business = false,
                       QString fy = QStringLiteral("2025-26")) {
    ItrReportInputs in;
    in.name = QStringLiteral("Sample Traders");
    in.financialYear = fy;
    in.pan = QStringLiteral("ABCDE1234F");
    in.isBusiness = business;
    input.isBusinessIncome = business;
    in.isNewRegime = isNew;
    in.input = input;
    const auto result = TaxMasterEngine::computeOver(test::shippedSlabRows(), input);
    in.result = isNew ? result.newResult : result.oldResult;
    in.standardDeduction = in.result.standardDeduction;
    return in;
}

// The document's text with every run of blanks and line breaks made one blank.
QString printed(const ItrReportInputs& in, const char* keepAs, int* pages = nullptr) {
    const RenderedDocument doc = ItrComputationPdfGenerator::render(in);
    test::keepPdfForReview(QString::fromLatin1(keepAs), doc.bytes);
    const test::PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    if (pages) *pages = doc.pages;
    return test::collapsedText(tool.text()).simplified();
}

void expectAll(const QString& text, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        EXPECT_TRUE(text.contains(QString::fromUtf8(p))) << p << "\n in: " << text.toStdString();
}

TEST(ItrComputationPdf, NewRegimeRefundRoundedToTen) {
    IncomeTaxComputationInput x;
    x.grossSalary = 1285004;
    x.tdsDeducted = 15004;
    const ItrReportInputs in = report(x, true);
    EXPECT_EQ(ItrComputationPdfGenerator::fileName(in),
              QStringLiteral("Computation_Sample_Traders_2025-2026.pdf"));
    int pages = 0;
    const QString text = printed(in, "itr_new_refund", &pages);
    expectAll(text, {"Previous year : 2025-2026", "Assessment Year : 2026-2027",
                     "Computation of Total Income (as per 115BAC)",
                     "Income from Salary 12,10,004 12,10,004", "Gross Total Income 12,10,004",
                     "Less : Deduction under Chapter VIA 0", "Total Income 12,10,004",
                     "Rounding off u/s 288A 12,10,000", "Basic Exemption Limit Rs. 4,00,000",
                     "((12,10,000-12,00,000)*15%+60,000)", "Less : Marginal Relief 51,500",
                     "Less : TDS/TCS 15,004", "Assessed Tax -4,604", "Amount Refundable 4,604",
                     "Amount Refundable Rounded Off u/s 288B 4,600", "Standard Deduction 75,000",
                     "Verified By : Sample Traders"});
    EXPECT_FALSE(text.contains(QStringLiteral("Rebate")));
    EXPECT_FALSE(text.contains(QStringLiteral("Surcharge")));
    EXPECT_FALSE(text.contains(QStringLiteral("Tax master of AY")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 / %1").arg(pages)));
}

TEST(ItrComputationPdf, OldRegimeFormulaAndPayable) {
    IncomeTaxComputationInput x;
    x.grossSalary = 1550000;
    const QString text = printed(report(x, false), "itr_old_payable");
    expectAll(text, {"Basic Exemption Limit Rs. 2,50,000", "((15,00,000-10,00,000)*30%+1,12,500)",
                     "Amount Payable 2,73,000", "Tax Rounded Off u/s 288B 2,73,000",
                     "Less : TDS/TCS 0", "Standard Deduction 50,000"});
    EXPECT_FALSE(text.contains(QStringLiteral("115BAC")));
    // The first band alone: no running sum.
    IncomeTaxComputationInput low;
    low.grossSalary = 375000;
    EXPECT_EQ(ItrComputationPdfGenerator::slabFormula(report(low, true).result),
              QStringLiteral("((3,00,000-0)*0%)"));
}

// The standard deduction is the salary head's, printed as itself: the head and the gross total
// income are after it, and chapter VI-A holds only its own deductions.
TEST(ItrComputationPdf, TheStandardDeductionIsTheSalaryHeadsOwn) {
    IncomeTaxComputationInput x;
    x.grossSalary = 771000;
    const QString text = printed(report(x, true), "itr_standard_deduction");
    expectAll(text, {"Income from Salary 6,96,000 6,96,000", "Gross Total Income 6,96,000",
                     "Less : Deduction under Chapter VIA 0", "Total Income 6,96,000",
                     "Gross Salary 7,71,000", "Standard Deduction 75,000",
                     "Total Taxable Salary 6,96,000"});
    EXPECT_FALSE(text.contains(QStringLiteral("7,71,000 7,71,000")));

    // Old regime: exemptions, the home-loan interest in the house-property head (its loss set
    // off up to 2,00,000) and chapter VI-A apart.
    IncomeTaxComputationInput o;
    o.grossSalary = 1200000;
    o.basicSalary = 600000;
    o.hraReceived = 300000;
    o.rentPaid = 240000;
    o.isMetroCity = true;
    o.housePropertyIncome = -150000;
    o.homeLoanInterest = 200000;
    o.deduction80C = 150000;
    ItrReportInputs old = report(o, false);
    old.hraExemption = old.result.hraExemption;
    const QString oldText = printed(old, "itr_old_heads");
    expectAll(
        oldText,
        {"Income from Salary 9,70,000 9,70,000", "Income from House Property -3,50,000 -2,00,000",
         "Gross Total Income 7,70,000", "Less : Deduction under Chapter VIA 1,50,000",
         "Total Income 6,20,000", "Less : Exempt Allowances u/s 10 1,80,000",
         "Standard Deduction 50,000", "Total Taxable Salary 9,70,000"});
}

TEST(ItrComputationPdf, BusinessDetailWithSoldAssetsAndABlockGain) {
    IncomeTaxComputationInput x;
    x.grossSalary = 1179500;
    ItrReportInputs in = report(x, true, true);
    in.netProfit = 1190000;
    in.bookDepreciation = 35250;
    in.itActDepreciation = 45750;
    expectAll(printed(in, "itr_business"),
              {"Income From Business or Profession 11,79,500",
               "Net Profit As per P&L A/c 11,90,000", "Depreciation Separately Considered 35,250",
               "Sub Total 12,25,250", "Depreciation Allowed as Per IT Act 45,750",
               "Income From Sample Traders 11,79,500", "Total of Business & Profession 11,79,500"});
    EXPECT_FALSE(printed(in, "itr_business").contains(QStringLiteral("Sale of Fixed Assets")));

    in.fixedAssetSaleResult = 70000;
    x.stcgSection50 = 15000;
    ItrReportInputs withGain = report(x, true, true);
    withGain.netProfit = 1190000;
    withGain.bookDepreciation = 35250;
    withGain.itActDepreciation = 45750;
    withGain.fixedAssetSaleResult = 70000;
    const QString text = printed(withGain, "itr_business_sold");
    expectAll(text,
              {"Add: Loss on Sale of Fixed Assets 70,000", "Sub Total 12,95,250",
               "Income From Sample Traders 12,49,500", "Income from Capital Gains 15,000 15,000",
               "Short Term Capital Gain u/s 50 15,000", "Taxable S.T.C.G. Under Sec.111A 0",
               "Income Taxable at Normal Rate 11,94,500"});
    EXPECT_FALSE(text.contains(QStringLiteral("Income Taxable at Special Rate")));
    EXPECT_FALSE(text.contains(QStringLiteral("Income from salary")));
}

TEST(ItrComputationPdf, YearsNamesAndTheStandInNote) {
    IncomeTaxComputationInput x;
    x.grossSalary = 1285000;
    ItrReportInputs odd = report(x, true, false, QStringLiteral("FY25"));
    odd.input.assessmentYear = QStringLiteral("FY25");
    odd.result = TaxMasterEngine::computeOver(test::shippedSlabRows(), odd.input).newResult;
    EXPECT_EQ(ItrComputationPdfGenerator::previousYear(QStringLiteral("FY25")),
              QStringLiteral("FY25"));
    EXPECT_TRUE(ItrComputationPdfGenerator::assessmentYear(QStringLiteral("FY25")).isEmpty());
    const QString text = printed(odd, "itr_fy25");
    expectAll(text, {"Previous year : FY25",
                     "Tax master of AY 2026-27 used for AY FY25 — check this year's rates"});
    EXPECT_EQ(ItrComputationPdfGenerator::fileName(odd),
              QStringLiteral("Computation_Sample_Traders_FY25.pdf"));

    odd.name = QStringLiteral("M/s Sample Traders");
    odd.financialYear = QStringLiteral("2025-26");
    EXPECT_EQ(ItrComputationPdfGenerator::fileName(odd),
              QStringLiteral("Computation_M_s_Sample_Traders_2025-2026.pdf"));
    EXPECT_EQ(DocumentSaver::safeFileName(QStringLiteral("a\\b:c*d?e\"f<g>h|i\tj")),
              QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
}

// What the computation screen hands the report once the figures are typed into its state.
ItrReportInputs typedIntoTheScreen(TaxRegime regime,
                                   std::initializer_list<std::pair<F, const char*>> typed) {
    ItrServices s;
    s.compute = [](const IncomeTaxComputationInput& in) {
        return TaxMasterEngine::computeOver(test::shippedSlabRows(), in);
    };
    std::optional<ItrReportInputs> handed;
    s.report = [&handed](ItrReportInputs in) -> QCoro::Task<> {
        handed = std::move(in);
        co_return;
    };
    ItrComputationState state(QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
                              QStringLiteral("2025-26"), QString(), ItrLoaders{}, s);
    state._selectRegime(regime);
    for (const auto& [field, text] : typed) state.setText(field, QString::fromUtf8(text));
    QCoro::waitFor(state._generateReport());
    EXPECT_TRUE(handed);
    return handed.value_or(ItrReportInputs{});
}

// Every row of the printed tax adds up to "Total Tax" and then to "Total", and the heads to the
// gross total income and on to the total income, in each surcharge band, with gains and without
// (gains of an odd rupee leave paise in the tax, the surcharge and the cess), and the
// surcharge is printed at its rate with its relief on a row of its own.
TEST(ItrComputationPdf, EveryPrintedRowAddsUpToItsTotal) {
    struct Case {
        const char* name;
        TaxRegime regime;
        const char *salary, *stcg;
    };
    const TaxRegime N = TaxRegime::newRegime, O = TaxRegime::old;
    const Case cases[] = {
        {"10 %, with gains", N, "40,75,000", "10,10,003"},
        {"10 %", N, "50,85,000", "0"},
        {"15 %, with gains", N, "90,75,000", "10,10,003"},
        {"15 %", N, "1,00,85,000", "0"},
        {"25 %, with gains", N, "2,00,85,000", "50,00,003"},
        {"25 %", N, "2,00,85,000", "0"},
        {"37 %, with gains", O, "5,00,60,000", "1,00,00,003"},
        {"37 %", O, "5,00,60,000", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ItrReportInputs in =
            typedIntoTheScreen(c.regime, {{F::grossSalary, c.salary}, {F::stcg111A, c.stcg}});
        const test::PdfTool tool(ItrComputationPdfGenerator::render(in).bytes);
        const QString text = tool.text();

        qint64 sum = 0;
        bool relief = false;
        const auto tax =
            test::printedRows(text, QStringLiteral("Tax at Normal Rates"), QStringLiteral("Total"));
        ASSERT_FALSE(tax.empty());
        EXPECT_EQ(tax.back().first, QStringLiteral("Total"));
        for (std::size_t i = 0; i + 1 < tax.size(); ++i) {
            const auto& [label, rupees] = tax[i];
            if (label == QStringLiteral("Total Tax")) {
                EXPECT_EQ(rupees, sum) << "Total Tax";
                continue;
            }
            relief = relief || label == QStringLiteral("Less : Marginal Relief on Surcharge");
            sum += label.startsWith(QStringLiteral("Less :")) ? -rupees : rupees;
        }
        EXPECT_EQ(sum, tax.back().second);
        EXPECT_EQ(tax.back().second, std::llround(in.result.totalTax));
        EXPECT_TRUE(relief);

        // The heads (their column after set-off), less chapter VI-A, to the total income.
        const auto heads = test::printedRows(text, QStringLiteral("Income from Salary"),
                                             QStringLiteral("Total Income"));
        ASSERT_GE(heads.size(), 3u);
        EXPECT_EQ(heads.back().first, QStringLiteral("Total Income"));
        qint64 income = 0;
        for (std::size_t i = 0; i + 1 < heads.size(); ++i) {
            const auto& [label, rupees] = heads[i];
            if (label == QStringLiteral("Gross Total Income")) {
                EXPECT_EQ(rupees, income) << "Gross Total Income";
                continue;
            }
            income += label.startsWith(QStringLiteral("Less :")) ? -rupees : rupees;
        }
        EXPECT_EQ(income, heads.back().second);
    }

    // 40,00,000 at the slab rates and 10,10,000 u/s 111A: the surcharge of 98,200 less its
    // relief of 90,200, and no relief of the rebate.
    const ItrReportInputs fifty = typedIntoTheScreen(
        TaxRegime::newRegime, {{F::grossSalary, "4075000"}, {F::stcg111A, "1010000"}});
    const QString text = printed(fifty, "itr_surcharge_relief");
    expectAll(text, {"Total Tax 9,82,000", "Add : Surcharge 98,200",
                     "Less : Marginal Relief on Surcharge 90,200",
                     "Add : Health and Education Cess 39,600", "Total 10,29,600"});
    EXPECT_FALSE(text.contains(QStringLiteral("Less : Marginal Relief 9")));
}

// Chapter VI-A reduces no gain u/s 111A: of 1,50,000 under 80C, 50,000 is allowed against a
// salary head of 50,000, and the total income is the gain of 5,00,000 the tax is worked on.
TEST(ItrComputationPdf, ChapterVIAIsPrintedAsAllowed) {
    const ItrReportInputs in = typedIntoTheScreen(
        TaxRegime::old,
        {{F::grossSalary, "1,00,000"}, {F::d80C, "1,50,000"}, {F::stcg111A, "5,00,000"}});
    expectAll(printed(in, "itr_chapter_via_allowed"),
              {"Gross Total Income 5,50,000", "Less : Deduction under Chapter VIA 50,000",
               "Total Income 5,00,000", "Total 39,000"});
}

}  // namespace
