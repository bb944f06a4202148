// The ledger document and sheet: file names, the letterhead's contact lines, the lines with
// their Grand Total and closing box, zero amounts left empty, later pages under their
// "(contd.)" line, and the sheet's opening row, numbers and Dr/Cr read back from the workbook.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "reports/ledger/ledger_pdf.h"

using namespace orvanta;
using test::PdfTool;

namespace {

// The statement of Cash of April 2025: opening 5,000 Dr and four lines.
LedgerPdfInput cashInput() {
    // Opening, lines, totals and closing agree with one another: 5,000 + 12,000 debit - 16,500
    // credit = 500. A test that adds or clears lines has to set the totals and closing itself,
    // since they are plain fields here.
    LedgerPdfInput in;
    in.accountName = s("Cash");
    in.companyName = s("Shree Ganesh Traders");
    // The line break splits the address into two printed lines, which the bare letterhead test
    // counts on when it looks for the title in fourth place.
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    in.opening = 5000;
    in.fromText = s("01-04-2025");
    in.toText = s("30-04-2025");
    // Each row holds the date, type, number, account, debit, credit, then the running balance
    // without a sign and whether it is a debit balance. The third line takes 3,000 - 4,500 =
    // -1,500, so it is written as 1500 with false, which prints as Cr.
    in.rows = {{s("05-04-2025"), s("Receipt"), s("R/1"), s("Alpha Traders"), 10000, 0, 15000, true},
               {s("10-04-2025"), s("Payment"), s("P/1"), s("Beta Supplies"), 0, 12000, 3000, true},
               {s("12-04-2025"), s("Journal"), s("J/1"), s("Cash withdrawn"), 0, 4500, 1500, false},
               {s("15-04-2025"), s("Contra"), s("C/1"), s("Sample Bank A/c 1234"), 2000, 0, 500,
                true}};
    in.totalDebit = 12000;
    in.totalCredit = 16500;
    in.closing = 500;
    return in;
}

}  // namespace

TEST(LedgerPdf, FileNamesKeepLettersAndDigitsOnly) {
    // The blank and the slash in the name each become an underscore, while the dashes of the dates
    // stay.
    EXPECT_EQ(LedgerPdfGenerator::fileName(s("Cash A/c"), s("01-04-2025"), s("31-03-2026")),
              s("Ledger-Cash_A_c-01-04-2025-to-31-03-2026.pdf"));
    // A run of refused characters shrinks to one underscore, so a name made of nothing else still
    // leaves a mark between the dashes.
    EXPECT_EQ(LedgerPdfGenerator::fileName(s("@@"), s("01-04-2025"), s("31-03-2026")),
              s("Ledger-_-01-04-2025-to-31-03-2026.pdf"));
    // The Hindi letters count as refused too: they and the blank after them form one run, giving
    // "_Traders". Slashes in the dates turn into dashes, not underscores.
    EXPECT_EQ(LedgerPdfGenerator::fileName(s("राम Traders"), s("01/04/2025"), s("31/03/2026")),
              s("Ledger-_Traders-01-04-2025-to-31-03-2026.pdf"));
}

TEST(LedgerPdf, ContactLineAndBalancesReadTheirSideAtThePaisa) {
    // The mobile number is trimmed before +91 is put in front. A missing part takes its label and
    // the comma with it, and a mobile of blanks counts as missing.
    EXPECT_EQ(LedgerPdfGenerator::contactLine(s(" 9814012345 "), s("acc@example.in")),
              s("Tel.: +919814012345, email: acc@example.in"));
    EXPECT_EQ(LedgerPdfGenerator::contactLine(s(""), s("acc@example.in")),
              s("email: acc@example.in"));
    EXPECT_EQ(LedgerPdfGenerator::contactLine(s(" "), s("")), QString());
    EXPECT_EQ(LedgerPdfGenerator::openingText(0, false), s("Opening Bal. = Rs. 0.00 Dr"));
    // A tiny negative must not print as "0.00 Cr": the side is settled on the amount rounded to
    // the paisa, so -1e-9 here and -0.004 in the closing both read 0.00 Dr.
    EXPECT_EQ(LedgerPdfGenerator::openingText(-1e-9, false), s("Opening Bal. = Rs. 0.00 Dr"));
    EXPECT_EQ(LedgerPdfGenerator::openingText(-1500, false), s("Opening Bal. = Rs. 1,500.00 Cr"));
    // The skip flag wins over the amount: 5,000 is given, yet no figure is printed.
    EXPECT_EQ(LedgerPdfGenerator::openingText(5000, true), s("Opening Bal. = Skipped"));
    EXPECT_EQ(LedgerPdfGenerator::closingText(-0.004), s("Closing Bal. = Rs. 0.00 Dr"));
}

TEST(LedgerPdf, TheStatementPrintsItsLinesTotalsAndClosingUnderTheLetterhead) {
    LedgerPdfInput in = cashInput();
    in.mobile = s("9814012345");
    in.email = s("acc@example.in");
    in.gstin = s("03AAACG1234A1Z5");
    in.msme = s("UDYAM-PB-01-0000001");
    // A zero charge line prints with both amount cells empty; so does a residue below a paisa.
    in.rows.push_back({s("20-04-2025"), s("Sale"), s("S/9"), s("Sales"), 0, 0, 500, true});
    // 0.004 rounds to 0.00, so the cell is empty like that of a true zero. Neither added line
    // changes the totals or the closing set by cashInput().
    in.rows.push_back({s("21-04-2025"), s("Sale"), s("S/10"), s("Sales"), 0.004, 0, 500, true});
    const RenderedDocument doc = LedgerPdfGenerator::render(in);
    test::keepPdfForReview(s("ledger_cash_april"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    // Single blanks part the cells in these strings, so an empty cell shows as nothing at all:
    // "Sales 500.00 Dr" matches when no amount stands between the account and the balance.
    for (const char* expected :
         {"Shree Ganesh Traders", "Civil Lines, Punjab-141001", "GSTIN : 03AAACG1234A1Z5",
          "Tel.: +919814012345, email: acc@example.in", "MSME : UDYAM-PB-01-0000001",
          "Account Ledger", "Account : Cash", "From 01-04-2025 to 30-04-2025",
          "Opening Bal. = Rs. 5,000.00 Dr",
          "Date Type Vch/Bill No Account Debit (Rs.) Credit (Rs.) Balance (Rs.)",
          "05-04-2025 Receipt R/1 Alpha Traders 10,000.00 15,000.00 Dr",
          "10-04-2025 Payment P/1 Beta Supplies 12,000.00 3,000.00 Dr",
          "12-04-2025 Journal J/1 Cash withdrawn 4,500.00 1,500.00 Cr",
          "15-04-2025 Contra C/1 Sample Bank A/c 1234 2,000.00 500.00 Dr",
          "20-04-2025 Sale S/9 Sales 500.00 Dr", "21-04-2025 Sale S/10 Sales 500.00 Dr",
          "Grand Total 12,000.00 16,500.00",
          "Closing Bal. = Rs. 500.00 Dr", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
    // The line above the table reads "Opening Bal. =", which this search does not match. The row
    // named "Opening Balance" belongs to the sheet.
    EXPECT_FALSE(text.contains(s("Opening Balance"))) << "no opening row in the table";
}

TEST(LedgerPdf, ABareLetterheadAndAllLinesHidden) {
    LedgerPdfInput in = cashInput();
    in.rows.clear();
    in.totalDebit = 0;
    in.totalCredit = 0;
    // With no lines there is no movement, so the closing equals the opening of 5,000.
    in.closing = in.opening;
    in.msme.clear();
    const RenderedDocument doc = LedgerPdfGenerator::render(in);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QStringList lines = test::collapsedText(tool.text()).split(u'\n', Qt::SkipEmptyParts);
    // Blank lines are dropped so that the indexes below count printed lines alone.
    QStringList shown;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) shown << line.trimmed();
    // Stops the test here when too little was printed, as reading shown[3] would otherwise run
    // past the end of the list.
    ASSERT_GE(shown.size(), 4);
    // Name, the two address lines, then straight to the title.
    EXPECT_EQ(shown[0], s("Shree Ganesh Traders"));
    EXPECT_EQ(shown[3], s("Account Ledger"));
    const QString text = shown.join(u'\n');
    EXPECT_FALSE(text.contains(s("GSTIN"))) << text.toStdString();
    EXPECT_FALSE(text.contains(s("Tel.:")));
    EXPECT_FALSE(text.contains(s("MSME")));
    // Zero totals are printed as 0.00, unlike zero amounts in a line, which are left empty.
    EXPECT_TRUE(text.contains(s("Grand Total 0.00 0.00")));
    EXPECT_TRUE(text.contains(s("Closing Bal. = Rs. 5,000.00 Dr")));
}

TEST(LedgerPdf, LaterPagesBeginWithTheContdLineAndTheHeadingRow) {
    LedgerPdfInput in = cashInput();
    in.rows.clear();
    double balance = in.opening;
    for (int i = 1; i <= 80; ++i) {
        balance += 100;
        in.rows.push_back({s("01-05-2025"), s("Receipt"), s("R/%1").arg(i), s("Party %1").arg(i),
                           100, 0, balance, true});
    }
    const RenderedDocument doc = LedgerPdfGenerator::render(in);
    test::keepPdfForReview(s("ledger_80_lines"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // With a single page the loop below would run zero times and the test would pass without
    // looking at a later page.
    ASSERT_GE(doc.pages, 2);
    for (int page = 2; page <= doc.pages; ++page) {
        const QStringList lines =
            test::collapsedText(tool.text(page)).trimmed().split(u'\n', Qt::SkipEmptyParts);
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].trimmed(), s("Shree Ganesh Traders - Account Ledger (contd.)"));
        EXPECT_EQ(lines[1].trimmed(),
                  s("Date Type Vch/Bill No Account Debit (Rs.) Credit (Rs.) Balance (Rs.)"));
        // The page count stands on each page, so it has to be known before the first footer is
        // complete.
        EXPECT_TRUE(lines.join(u'\n').contains(s("Page %1 / %2").arg(page).arg(doc.pages)));
    }
    EXPECT_TRUE(test::collapsedText(tool.text(1)).contains(s("Page 1 / %1").arg(doc.pages)));
    const QString all = test::collapsedText(tool.text());
    // The last line is found with its own balance, so the page breaks have not cut off the end of
    // the list.
    EXPECT_TRUE(all.contains(s("R/80 Party 80 100.00 13,000.00 Dr")));
}

TEST(LedgerPdf, TheSheetHasTheOpeningRowTheLinesAndTheGrandTotalAsNumbers) {
    LedgerPdfInput in = cashInput();
    const ReportSheet sheet = LedgerPdfGenerator::sheet(in);
    // The heading row is searched for because the letterhead rows above it can vary in number.
    // value(0) gives an empty string for a row without cells, where an index would be out of
    // range.
    int titles = -1;
    for (size_t i = 0; i < sheet.rows.size(); ++i)
        if (sheet.rows[i].value(0) == s("Date")) titles = static_cast<int>(i);
    ASSERT_GE(titles, 0);
    EXPECT_TRUE(sheet.boldRows.count(titles));
    // Counts from the heading row: row(1) is the opening, row(2) to row(5) are the four lines and
    // row(6) is the Grand Total.
    const auto row = [&](int i) { return sheet.rows[static_cast<size_t>(titles + i)]; };
    // Sheet amounts carry two decimals and no grouping commas, and Dr or Cr has its own column, so
    // the amount can be written as a number.
    EXPECT_EQ(row(1), (QStringList{QString(), QString(), QString(), s("Opening Balance"), QString(),
                                   QString(), s("5000.00"), s("Dr")}));
    EXPECT_EQ(row(2), (QStringList{s("05-04-2025"), s("Receipt"), s("R/1"), s("Alpha Traders"),
                                   s("10000.00"), QString(), s("15000.00"), s("Dr")}));
    EXPECT_EQ(row(4), (QStringList{s("12-04-2025"), s("Journal"), s("J/1"), s("Cash withdrawn"),
                                   QString(), s("4500.00"), s("1500.00"), s("Cr")}));
    const int total = titles + 6;
    // The Grand Total row also carries the closing balance, 500.00 Dr, in its last two cells.
    EXPECT_EQ(row(6), (QStringList{QString(), QString(), QString(), s("Grand Total"), s("12000.00"),
                                   s("16500.00"), s("500.00"), s("Dr")}));
    EXPECT_TRUE(sheet.boldRows.count(total));

    in.skipOpening = true;
    const ReportSheet skipped = LedgerPdfGenerator::sheet(in);
    for (const QStringList& r : skipped.rows) EXPECT_FALSE(r.contains(s("Opening Balance")));

    // Read back from the workbook: amounts are number cells, an empty amount no cell at all.
    const QString xml =
        test::xlsxMember(SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true),
                         s("xl/worksheets/sheet1.xml"));
    const auto cellsOf = [&xml](int sheetRow) {
        // Yields the cells of one row, or an empty string when the row is absent. The lazy match
        // ends at the first closing tag, so cells of later rows don't slip in.
        const QRegularExpression re(s("<row r=\"%1\"[^>]*>(.*?)</row>").arg(sheetRow));
        return re.match(xml).captured(1);
    };
    // Workbook rows count from 1 and sheet.rows from 0: the opening at index titles + 1 is row
    // titles + 2. The workbook is written from the sheet made before skipOpening was set, so
    // titles still fits.
    const QString opening = cellsOf(titles + 2);
    EXPECT_TRUE(opening.contains(s("<v>5000</v>"))) << opening.toStdString();
    const QString journal = cellsOf(titles + 5);
    // Column F is the credit and E the debit. Finding F first also proves that the row was
    // matched, without which the missing E would mean nothing.
    EXPECT_TRUE(journal.contains(s("<c r=\"F%1\"").arg(titles + 5))) << journal.toStdString();
    EXPECT_FALSE(journal.contains(s("<c r=\"E%1\"").arg(titles + 5))) << "zero debit: no cell";
    EXPECT_TRUE(journal.contains(s("<v>4500</v>")));
    const QString grand = cellsOf(total + 1);
    EXPECT_TRUE(grand.contains(s("<v>500</v>"))) << grand.toStdString();
    EXPECT_TRUE(grand.contains(s(" s=\""))) << "the Grand Total row carries a style";
}

// Crore amounts print whole, each on one line: the figures' columns are as wide as the widest
// figure and the account's column gives way; a voucher number longer than its column wraps
// and loses none of its characters.
TEST(LedgerPdf, CroreAmountsAndLongNumbersPrintWhole) {
    LedgerPdfInput in = cashInput();
    const QString longNo = s("J/BIG-2026-11-28-000000000123456789");
    // The balance follows on from the 500 Dr of cashInput(): 500 + 987,654,321.99 =
    // 987,654,821.99.
    in.rows.push_back({s("28-11-2026"), s("Journal"), longNo, s("Suspense"), 987654321.99, 0,
                       987659321.99 - 4500, true});
    // This balance is not carried on from the line above, which would give 99,76,54,821.99. It is
    // expected in print just as it is given.
    in.rows.push_back({s("29-11-2026"), s("Journal"), s("J/2"), s("Suspense"), 10000000, 0,
                       1111111111.49, true});
    // Comes to 997,666,321.99, printed with Indian grouping as 99,76,66,321.99: three digits last,
    // then pairs.
    in.totalDebit = 12000 + 987654321.99 + 10000000;
    in.closing = 1111111111.49;
    const RenderedDocument doc = LedgerPdfGenerator::render(in);
    test::keepPdfForReview(s("ledger_crore_amounts"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    for (const char* figure : {"98,76,54,321.99", "1,00,00,000.00", "1,11,11,11,111.49 Dr",
                               "99,76,66,321.99"})
        EXPECT_TRUE(text.contains(s(figure))) << figure << "\n" << text.toStdString();
    // In the order the page draws its texts, the number's lines follow one another.
    QString drawn = tool.run(s("pdftotext"), {s("-raw"), tool.pdf, s("-")}).first;
    // Taking out all white space joins the pieces of the wrapped number again, so it can be
    // compared whole.
    drawn.remove(QRegularExpression(s("\\s+")));
    EXPECT_TRUE(drawn.contains(longNo)) << drawn.toStdString();
}
