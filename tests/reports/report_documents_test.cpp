// Every report document printed with an amount of 1,11,11,11,111.49 (and, where it shows one, a
// voucher number longer than its column): read back with pdftotext -layout, the amount stands
// whole on one line as often as the document draws it; the long number loses none of its
// characters. (The GST returns and the TDS report are saved as JSON and CSV files; they print
// no document.)
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include <functional>

#include "fakes/pdf_tool.h"
#include "fakes/utf8_text.h"
#include "reports/balancesheet/balance_sheet_pdf.h"
#include "reports/bankrec/bank_reconciliation_pdf.h"
#include "reports/ledger/ledger_pdf.h"
#include "reports/outstanding/outstanding_bills_pdf.h"
#include "reports/outstanding/outstanding_pdf.h"
#include "reports/profitloss/profit_loss_pdf.h"
#include "reports/trialbalance/trial_balance_pdf.h"
#include "documents/depreciation_schedule_pdf.h"
#include "documents/itr_computation_pdf.h"

using namespace orvanta;
using test::PdfTool;

namespace {

constexpr double kBig = 1111111111.49;
const char* const kLongNo = "J/BIG-2026-11-28-000000000123456789";

QString companyName() { return s("Shree Ganesh Traders and Commission Agents of Ludhiana"); }
QString address() { return s("12 Mall Rd\nCivil Lines, Punjab-141001"); }

RenderedDocument ledger() {
    LedgerPdfInput in;
    in.accountName = s("Suspense Account of the Proprietor");
    in.companyName = companyName();
    in.address = address();
    in.fromText = s("01-04-2026");
    in.toText = s("31-03-2027");
    in.rows = {{s("28-11-2026"), s("Journal"), s(kLongNo), s("Capital Account of the Proprietor"),
                kBig, 0, kBig, true}};
    in.totalDebit = kBig;
    in.closing = kBig;
    return LedgerPdfGenerator::render(in);
}

RenderedDocument trialBalance() {
    TrialBalancePdfInput in;
    in.companyName = companyName();
    in.address = address();
    in.fromText = s("01/04/2026");
    in.toText = s("31/03/2027");
    in.rows = {{s("A"), s("Suspense Account of the Proprietor"), kBig},
               {s("B"), s("Capital Account of the Proprietor"), -kBig}};
    return TrialBalancePdfGenerator::render(in);
}

PLHeading plHeading(const char* title, const char* line) {
    PLHeading h;
    h.title = s(title);
    if (line) {
        h.items = {{s("ACC_") + s(title).left(4).toUpper(), s(line), kBig, false}};
        h.total = kBig;
    }
    return h;
}

RenderedDocument profitLoss() {
    ProfitLossPdfInput in;
    in.companyName = companyName();
    in.address = address();
    in.periodEnd = s("31/03/2027");
    ProfitLossResult& r = in.result;
    r.fromDate = s("2026-04-01");
    r.toDate = s("2027-03-31");
    r.purchase = plHeading("Purchase", "Purchase of Goods within the State at Eighteen Percent");
    r.directExpenses = plHeading("Expenses (Direct/Mfg.)", nullptr);
    r.sales = plHeading("Sale", "Sales of Goods within the State at Eighteen Percent");
    r.directIncome = plHeading("Income (Direct/Opr.)", nullptr);
    r.indirectExpenses = plHeading("Expenses (Indirect/Admn.)", "Commission Paid to Agents");
    r.indirectIncome = plHeading("Income (Indirect)", "Commission Received from Principals");
    return ProfitLossPdfGenerator::render(in);
}

RenderedDocument balanceSheet() {
    BalanceSheetPdfInput in;
    in.asOnText = s("31/03/2027");
    in.companyName = companyName();
    in.address = address();
    in.result.capital = {s("Capital Account"), kBig, -kBig,
                         {{s("Capital Account of the Proprietor"), kBig, {}, -kBig}}};
    in.result.loans = {s("Loans (Liability)"), 0, 0, {}};
    in.result.fixedAssets = {s("Fixed Assets"), 0, 0, {}};
    in.result.investments = {s("Investments"), 0, 0, {}};
    in.assetsAnnexure = {{s("Sundry Debtors"), {}, kBig, true, kBig}};
    in.result.totalLiabilities = kBig;
    in.result.totalAssets = kBig;
    return BalanceSheetPdfGenerator::render(in);
}

OutstandingPrintHead outstandingHead() {
    return {address(), s("03AAAAA0000A1Z5"), companyName(), s("Sundry Debtors"), s("31-03-2027")};
}

RenderedDocument outstandingSummary() {
    return OutstandingPdfGenerator::renderSummary(
        outstandingHead(), {{s("ALPHA"), s("Alpha & Sons General Merchants and Traders"), kBig}});
}

RenderedDocument outstandingAgeing() {
    return OutstandingPdfGenerator::renderAgeing(
        outstandingHead(),
        {{s("ALPHA"), s("Alpha & Sons General Merchants and Traders"), kBig, 0, 0, 0, 0, kBig}});
}

RenderedDocument outstandingBills() {
    OutstandingBillsPdfInput in;
    in.companyName = companyName();
    in.address = address();
    in.partyName = s("Alpha & Sons General Merchants and Traders");
    in.reportDate = s("2027-03-31");
    OutstandingBill b;
    b.source = s("journal");
    b.vType = s("JOURNAL");
    b.refNo = s(kLongNo);
    b.refDate = s("2026-11-28");
    b.original = kBig;
    b.balanceDue = kBig;
    b.age = 123;
    in.billWise.bills = {b};
    in.billWise.balance = kBig;
    return OutstandingBillsPdfGenerator::buildDocument(in);
}

RenderedDocument bankReconciliation() {
    BankReconPdfInput in;
    in.bankName = s("Sample Bank A/c 1234");
    in.companyName = companyName();
    in.address = address();
    in.fromText = s("01-04-2026");
    in.toText = s("31-03-2027");
    BankTxnRow deposit;
    deposit.srcTable = s("PAYMENT");
    deposit.voucherType = s("RECEIPT");
    deposit.voucherNo = s(kLongNo);
    deposit.otherLabel = s("Alpha & Sons General Merchants and Traders");
    deposit.date = s("2026-11-28");
    deposit.amount = kBig;
    in.entries.depositedWithin = {deposit};
    in.summary.bookBalance = kBig;
    in.summary.depositedWithin = kBig;
    return BankReconciliationPdfGenerator::buildDocument(in);
}

RenderedDocument depreciation() {
    DepreciationSchedulePdfInput in;
    in.companyName = companyName();
    in.address = address();
    in.financialYear = s("2026-27");
    in.startText = s("01.04.2026");
    in.endText = s("31.03.2027");
    in.rows = {{s("PLANT"), s("Plant and Machinery of the Ludhiana Works"), 15,
                {kBig, 0, 0, 0, kBig, 0, kBig}}};
    in.totals = depreciationTotals(in.rows);
    return DepreciationSchedulePdfGenerator::render(in);
}

// Every figure of the computation at the one amount, whatever the tax on it would be: the
// document prints what it is given.
RenderedDocument incomeTax(bool business) {
    ItrReportInputs in;
    // A name that, after "Income From ", reaches the amount's place in the line.
    in.name = companyName() + s(" and Amritsar Hosiery Partnership Firm");
    in.financialYear = s("2026-27");
    in.pan = s("ABCDE1234F");
    in.isBusiness = business;
    in.input.isBusinessIncome = business;
    in.input.grossSalary = kBig;
    in.input.otherSourcesIncome = kBig;
    in.netProfit = kBig;
    in.form16 = Form16Data{};
    in.form16->employer = s("Ludhiana Hosiery and Woollen Mills Private Limited");
    in.form16->months = 12;
    in.form16->gross = kBig;
    TaxRegimeResult& r = in.result;
    r.salaryIncome = r.grossTotalIncome = r.taxableIncome = kBig;
    r.slabTax = r.totalTax = r.surcharge = kBig;
    r.stcgGross = kBig;
    in.input.tdsDeducted = kBig;
    return ItrComputationPdfGenerator::render(in);
}

struct DocumentCase {
    const char* name;
    std::function<RenderedDocument()> render;
    const char* figure;       // the amount as the document prints it
    bool longNumber = false;  // the document shows kLongNo
};

// The figure whole and set apart from what stands beside it on its line: a blank (or a
// bracket or minus of a formula) on either side.
QRegularExpression whole(const QString& figure) {
    return QRegularExpression(s("(?<![^\\s(])") + QRegularExpression::escape(figure) +
                              s("(?![^\\s)-])"));
}

}  // namespace

TEST(ReportDocuments, EveryAmountOfACroreReportPrintsWholeOnOneLine) {
    const char* const paise = "1,11,11,11,111.49";
    const char* const rupees = "1,11,11,11,111";
    const std::vector<DocumentCase> cases = {
        {"ledger", ledger, paise, true},
        {"trial_balance", trialBalance, paise},
        {"profit_loss", profitLoss, paise},
        {"balance_sheet", balanceSheet, paise},
        {"outstanding_summary", outstandingSummary, paise},
        {"outstanding_ageing", outstandingAgeing, paise},
        {"outstanding_bills", outstandingBills, paise, true},
        {"bank_reconciliation", bankReconciliation, paise, true},
        {"depreciation", depreciation, rupees},
        {"income_tax_salary", [] { return incomeTax(false); }, rupees},
        {"income_tax_business", [] { return incomeTax(true); }, rupees},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RenderedDocument doc = c.render();
        test::keepPdfForReview(s("crore_") + s(c.name), doc.bytes);
        const PdfTool tool(doc.bytes);
        EXPECT_EQ(tool.qpdfCheck(), 0);
        // As many whole figures on the lines read back as the document drew: a figure cut at
        // its cell's edge or broken over two lines reads as pieces, not as itself.
        const QRegularExpression figure = whole(s(c.figure));
        qsizetype drawn = 0;
        for (const LaidOutBox& box : doc.boxes)
            if (box.kind == LaidOutBox::Kind::text) drawn += box.text.count(figure);
        const QString text = tool.text();
        EXPECT_GE(drawn, 1);
        EXPECT_EQ(text.count(figure), drawn) << text.toStdString();
        if (c.longNumber) {
            // In the order the page draws its texts, the number's pieces follow one another.
            QString inOrder = tool.run(s("pdftotext"), {s("-raw"), tool.pdf, s("-")}).first;
            inOrder.remove(QRegularExpression(s("\\s+")));
            EXPECT_TRUE(inOrder.contains(s(kLongNo))) << inOrder.toStdString();
        }
    }
}
