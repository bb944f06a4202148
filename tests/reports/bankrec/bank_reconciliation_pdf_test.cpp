// The bank reconciliation statement: its file name, the sample books' groups and entries, no
// sections without uncleared entries (the sheet keeps both), the letterhead on page 1 alone
// with page numbers on every page, and the sheet's numbers.
#include <gtest/gtest.h>

#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "reports/bankrec/bank_recon_books.h"
#include "reports/bankrec/bank_reconciliation_pdf.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/bank_reconciliation_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Feeds BankReconciliationPdfGenerator and checks the PDF by reading its text back, and the sheet
// by its rows and workbook XML. brsInput() fills in only the heading, leaving summary and entries
// for each test to set, either from the sample books through BankReconciliationHelper or by hand.
// The generator gets totals and entries separately, so a test that sets them by hand has to keep
// the two in agreement.
BankReconPdfInput brsInput() {
    BankReconPdfInput in;
    in.bankName = s("Sample Bank A/c 1234");
    in.companyName = s("Shree Ganesh Traders");
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    in.gstin = s("03AAACG1234A1Z5");
    in.fromText = s("01-04-2025");
    in.toText = s("30-06-2025");
    return in;
}

// An uncleared voucher row, since no clearing date is set. The label is the name printed for the
// other side of the voucher.
BankTxnRow brsEntry(const QString& label, const QString& no, const QString& date, double amount,
                    const QString& type = s("RECEIPT")) {
    BankTxnRow r;
    r.srcTable = s("PAYMENT");
    r.voucherType = type;
    r.otherLabel = label;
    r.voucherNo = no;
    r.date = date;
    r.amount = amount;
    return r;
}

}  // namespace

TEST(BankReconPdf, FileNameMakesEveryOtherRunOneUnderscore) {
    // The two spaces and the slash of "Bank A/c 1234" each become an underscore, while the hyphens
    // of the dates stay.
    EXPECT_EQ(BankReconciliationPdfGenerator::fileName(s("Sample Bank A/c 1234"), s("01-04-2025"),
                                                       s("30-06-2025")),
              s("BankRecon-Sample_Bank_A_c_1234-01-04-2025-to-30-06-2025.pdf"));
    // The double space gives one underscore, and the run of space, slash, space and rupee sign at
    // the end gives one more, which is not trimmed. In the dates a slash turns into a hyphen
    // instead.
    EXPECT_EQ(BankReconciliationPdfGenerator::fileName(s("City  Bank / ₹"), s("01/04/2025"),
                                                       s("31/03/2026")),
              s("BankRecon-City_Bank_-01-04-2025-to-31-03-2026.pdf"));
}

TEST(BankReconPdf, TheSampleBooksPrintTheirGroupsAndEntries) {
    DbTestEnv env;
    DatabaseHelper::instance().selectCompany(BankReconBooks::kCompany);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, BankReconBooks::kCompany);
    BankReconBooks sample(books);
    BankReconPdfInput in = brsInput();
    const QString bank = BankReconBooks::kBank, co = BankReconBooks::kCompany;
    // The summary and the entries are asked for the same period, or the totals would not fit the
    // lines under them. From 15,500 in the books, 1,500 and 10,000 of deposits come off and 2,000
    // and 7,500 of cheques go back on, which gives 13,500.
    in.summary = BankReconciliationHelper::getSummary(bank, co, s("2025-04-01"), s("2025-06-30"));
    in.entries = BankReconciliationHelper::getCategorizedUnclearedEntries(bank, co, s("2025-04-01"),
                                                                          s("2025-06-30"));
    const RenderedDocument doc = BankReconciliationPdfGenerator::buildDocument(in);
    keepPdfForReview(s("bank_reconciliation_sample"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // The wanted texts have single spaces between label and amount, so the column gaps and line
    // breaks of the page must be collapsed first.
    const QString text = collapsedText(tool.text());
    for (const char* want :
         {"Shree Ganesh Traders", "GSTIN : 03AAACG1234A1Z5", "Bank Reconciliation Statement",
          "Account : Sample Bank A/c 1234 From 01-04-2025 to 30-06-2025",
          "Bank Balance as per ledger as on 30-06-2025 15,500.00 Dr", "Less :",
          "Cheques deposited before 01-04-2025 but not cleared 1,500.00",
          "1. Opening Balance (CHQ-778, 28-03-2025) 1,500.00",
          "Cheques deposited from 01-04-2025 to 30-06-2025 but not cleared 10,000.00",
          "1. Alpha & Sons (R/12, 05-04-2025) 5,000.00",
          "2. Beta Traders (R/15, 09-04-2025) 5,000.00", "Add :",
          "1. Kappa Suppliers (P/7, 30-03-2025) 2,000.00",
          "1. Kappa Suppliers (P/9, 02-05-2025) 7,500.00",
          "Actual Bank Balance as on 30-06-2025 13,500.00 Dr", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(s(want))) << want << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(s("Office Rent"))) << "P/9 prints as one merged line";
    EXPECT_FALSE(text.contains(s("Gamma"))) << "R/20 is cleared";
}

TEST(BankReconPdf, NothingUnclearedPrintsTheBalancesAloneAndTheSheetKeepsBothSections) {
    BankReconPdfInput in = brsInput();
    // With nothing uncleared the two balances are equal. The minus sign is not printed: a negative
    // balance shows as its amount with Cr.
    in.summary.bookBalance = -1250.50;
    in.summary.bankBalance = -1250.50;
    PdfTool tool(BankReconciliationPdfGenerator::buildDocument(in).bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = collapsedText(tool.text());
    EXPECT_TRUE(text.contains(s("Actual Bank Balance as on 30-06-2025 1,250.50 Cr")));
    EXPECT_FALSE(text.contains(s("Less :")));
    EXPECT_FALSE(text.contains(s("Add :")));

    const ReportSheet sheet = BankReconciliationPdfGenerator::sheet(in);
    // Stays at -1 if the heading row is missing, and the assertion after the loop stops the test
    // before the value is used as an index.
    int titles = -1;
    for (size_t i = 0; i < sheet.rows.size(); ++i)
        if (!sheet.rows[i].isEmpty() && sheet.rows[i][0] == s("Particulars")) titles = int(i);
    ASSERT_GE(titles, 0);
    EXPECT_EQ(sheet.rows[size_t(titles)],
              (QStringList{s("Particulars"), s("Cheque/Vch No"), s("Date"), s("Amount (Rs.)"),
                           s("Total (Rs.)"), s("Dr/Cr")}));
    // Four rows follow the headings, and with no entries the Less and Add rows stand directly one
    // after the other.
    ASSERT_EQ(sheet.rows.size(), size_t(titles) + 5);
    EXPECT_EQ(sheet.rows[size_t(titles) + 2], QStringList{s("Less :")});
    EXPECT_EQ(sheet.rows[size_t(titles) + 3], QStringList{s("Add :")});
    const QStringList last = sheet.rows.back();
    // The sheet holds the amount without a thousands comma and puts Cr in a column of its own,
    // which lets the workbook store the amount as a number.
    EXPECT_EQ(last, (QStringList{s("Actual Bank Balance as on 30-06-2025"), QString(), QString(),
                                 QString(), s("1250.50"), s("Cr")}));
    for (int r = titles; r < int(sheet.rows.size()); ++r) EXPECT_TRUE(sheet.boldRows.count(r)) << r;

    // In the workbook the balance is a number cell, "Cr" a text.
    const QString xml =
        test::xlsxMember(SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true),
                         s("xl/worksheets/sheet1.xml"));
    // A number cell drops the trailing zero, so 1250.50 is stored as 1250.5.
    EXPECT_TRUE(xml.contains(s("<v>1250.5</v>"))) << xml.toStdString();
}

TEST(BankReconPdf, FortyEntriesRunOnWithoutTheLetterheadAndNumberEveryPage) {
    BankReconPdfInput in = brsInput();
    double total = 0;
    for (int i = 1; i <= 40; ++i) {
        const double amount = 1000 + i;
        // Every fifth entry has no voucher number. The day 1 + i % 28 stays between 1 and 28, so
        // each date exists: entry 27 falls on the 28th and entry 28 on the 1st.
        in.entries.depositedWithin.push_back(
            brsEntry(s("Party %1").arg(i, 2, 10, QChar(u'0')), i % 5 ? s("R/%1").arg(i) : QString(),
                     s("2025-05-%1").arg(1 + i % 28, 2, 10, QChar(u'0')), amount));
        total += amount;
    }
    // The amounts 1,001 to 1,040 add up to 40,820, which leaves a bank balance of 59,180.
    in.summary.depositedWithin = total;
    in.summary.bookBalance = 100000;
    in.summary.bankBalance = 100000 - total;
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    const RenderedDocument doc = BankReconciliationPdfGenerator::buildDocument(in);
    keepPdfForReview(s("bank_reconciliation_40_entries"), doc.bytes);
    // With a single page the checks on later pages would prove nothing, so the test stops here.
    ASSERT_GE(doc.pages, 2);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString all = collapsedText(tool.text());
    for (int i = 1; i <= 40; ++i)
        EXPECT_TRUE(all.contains(s("%1. Party %2").arg(i).arg(i, 2, 10, QChar(u'0')))) << i;
    EXPECT_TRUE(all.contains(s("5. Party 05 (")) && !all.contains(s("Party 05 (R/5")))
        << "without a number only the date stands in the parenthesis";
    // Pages count from 1. Comparing with page == 1 checks both sides at once: the company's name
    // must be on the first page and must be absent from the others.
    for (int page = 1; page <= doc.pages; ++page) {
        const QString text = collapsedText(tool.text(page));
        EXPECT_TRUE(text.contains(s("Page %1 / %2").arg(page).arg(doc.pages))) << page;
        EXPECT_EQ(text.contains(s("Shree Ganesh Traders")), page == 1) << page;
    }
}
