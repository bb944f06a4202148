// The outstanding documents and sheets: the group summary (third title, totals and side,
// file names), the ageing statement (landscape, totals, empty, three pages with the heading
// row alone atop the later ones) and a party's pending bills (title by side, the TDS and
// adjusted cells, totals, contact line, later pages), read back with the poppler tools and
// from the workbook.
#include <gtest/gtest.h>

#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "reports/outstanding/outstanding_bills_pdf.h"
#include "reports/outstanding/outstanding_pdf.h"

using namespace orvanta;
using test::PdfTool;

namespace {

// The group and date are printed as given, so the date is already written day first. The bills
// input further down takes its report date as 2025-03-31 and the document turns it round.
OutstandingPrintHead head(const char* group = "Sundry Debtors", const char* date = "31-03-2025") {
    return {s("Model Town\nLudhiana, Punjab-141001"), s("03AAAAA0000A1Z5"),
            s("Shree Ganesh Traders"), s(group), s(date)};
}

// Code, name, the four age buckets, the on-account amount and the net balance. The bucket total is
// not stored, so the document has to derive it: for Alpha 1180 + 2450 + 900 + 5000 = 9530, and
// 9530 - 250 = 9280. The three nets add to 9280 - 500 + 700 = 9480.
std::vector<PartyAgeing> debtorsAgeing() {
    return {{s("ALPHA"), s("Alpha & Sons"), 1180, 2450, 900, 5000, -250, 9280},
            {s("BETA"), s("Beta Traders"), 0, 0, 0, 0, -500, -500},
            {s("FOX"), s("Foxtrot Mills"), 700, 0, 0, 0, 0, 700}};
}

// The cells of the sheet row whose second cell is `second`, read back from the workbook.
QString sheetXml(const ReportSheet& sheet) {
    // Goes through a written workbook rather than the sheet's strings, because only the XML tells
    // whether an amount was stored as a number. A numeric cell holds its value between v tags, as
    // in <v>9280</v>.
    return test::xlsxMember(SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true),
                            s("xl/worksheets/sheet1.xml"));
}

// The first match wins and rows with fewer than two cells are passed over. The answer is an index
// into sheet.rows, which is also what boldRows holds, or -1 when no row matches.
int rowOf(const ReportSheet& sheet, const QString& second) {
    for (size_t i = 0; i < sheet.rows.size(); ++i)
        if (sheet.rows[i].size() > 1 && sheet.rows[i][1] == second) return static_cast<int>(i);
    return -1;
}

}  // namespace

TEST(OutstandingSummaryPdf, TotalsSidesTitlesAndFileNames) {
    // A positive balance is a debit and a negative one a credit. Having both sides among the rows
    // is what makes the third title "Balance", and the total nets them: 9280 - 500 + 700 = 9480
    // Dr.
    const std::vector<PartyBalance> rows = {{s("ALPHA"), s("Alpha & Sons"), 9280},
                                            {s("BETA"), s("Beta Traders"), -500},
                                            {s("FOX"), s("Foxtrot Mills"), 700}};
    const RenderedDocument doc = OutstandingPdfGenerator::renderSummary(head(), rows);
    test::keepPdfForReview(s("outstanding-summary"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    // The expected lines have single spaces between cells, so one string checks a whole row with
    // its cells in order. EXPECT lets the loop go on after a miss, and the message shows the
    // missing line with the full text.
    for (const char* line :
         {"Shree Ganesh Traders", "GSTIN : 03AAAAA0000A1Z5", "Group Balances",
          "Group : Sundry Debtors", "At the End of : 31-03-2025", "S.No. Account/Group Balance",
          "1 Alpha & Sons 9,280.00 Dr", "2 Beta Traders 500.00 Cr", "Grand Total 9,480.00",
          "Balance : Rs. 9,480.00 Dr", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(s(line))) << line << "\n" << text.toStdString();
    EXPECT_TRUE(tool.fonts().contains(s("Noto"))) << tool.fonts().toStdString();

    // All debits: "Debit". Empty: "Debit" and 0.00 Dr. A total of -250: 250.00 and 250.00 Cr.
    const QString debits = test::collapsedText(
        PdfTool(OutstandingPdfGenerator::renderSummary(head(), {rows[0]}).bytes).text());
    EXPECT_TRUE(debits.contains(s("S.No. Account/Group Debit")));
    const QString empty = test::collapsedText(
        PdfTool(OutstandingPdfGenerator::renderSummary(head(), {}).bytes).text());
    EXPECT_TRUE(empty.contains(s("Account/Group Debit")));
    EXPECT_TRUE(empty.contains(s("Balance : Rs. 0.00 Dr")));
    // The minus sign is dropped in both places, and the side after the balance is what still tells
    // that the total is a credit.
    const QString credit = test::collapsedText(
        PdfTool(OutstandingPdfGenerator::renderSummary(head(), {{s("B"), s("Beta"), -250}}).bytes)
            .text());
    EXPECT_TRUE(credit.contains(s("Grand Total 250.00")));
    EXPECT_TRUE(credit.contains(s("Balance : Rs. 250.00 Cr")));

    EXPECT_EQ(OutstandingPdfGenerator::summaryFileName(s("Sundry Debtors"), s("31-03-2025")),
              s("Outstanding-Sundry_Debtors-31-03-2025.pdf"));
    // A slash in the group or the date would split the name into folders, so it becomes a hyphen,
    // while a space becomes an underscore: "A/B C" gives "A-B_C".
    EXPECT_EQ(OutstandingPdfGenerator::summaryFileName(s("A/B C"), s("31/03/2025")),
              s("Outstanding-A-B_C-31-03-2025.pdf"));

    // The sheet parts the amount from its side into two cells and leaves out the thousands comma,
    // so that the amount can be a number in the workbook.
    const ReportSheet sheet = OutstandingPdfGenerator::summarySheet(head(), rows);
    const int titles = rowOf(sheet, s("Account/Group"));
    ASSERT_GE(titles, 0);
    EXPECT_EQ(sheet.rows[titles],
              (QStringList{s("S.No."), s("Account/Group"), s("Balance (Rs.)"), s("Dr/Cr")}));
    // The parties follow the titles directly, so titles + 1 is Alpha and titles + 2 is Beta, whose
    // -500 reads 500.00 with Cr beside it.
    EXPECT_EQ(sheet.rows[titles + 2],
              (QStringList{s("2"), s("Beta Traders"), s("500.00"), s("Cr")}));
    const int total = rowOf(sheet, s("Grand Total"));
    EXPECT_EQ(sheet.rows[total], (QStringList{QString(), s("Grand Total"), s("9480.00"), s("Dr")}));
    EXPECT_TRUE(sheet.boldRows.count(total));
    const QString xml = sheetXml(sheet);
    EXPECT_TRUE(xml.contains(s("<v>9280</v>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(s("<v>9480</v>")));
}

TEST(OutstandingAgeingPdf, LandscapeRowsTotalsAndTheLaterPages) {
    const RenderedDocument doc = OutstandingPdfGenerator::renderAgeing(head(), debtorsAgeing());
    test::keepPdfForReview(s("outstanding-ageing"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // Page sizes are given in points, 72 to the inch: 297 mm is about 842 and 210 mm about 595, so
    // the wider side comes first.
    EXPECT_TRUE(tool.info().contains(s("842 x 595"))) << tool.info().toStdString();
    const QString text = test::collapsedText(tool.text());
    // The Total row adds down the columns: 1180 + 0 + 700 = 1880 for 0-30, 9530 + 0 + 700 = 10230
    // for the bucket totals and -250 - 500 = -750 on account. Across, 10230 - 750 gives the 9480
    // of the last line. Negative amounts keep their sign here, with no Dr or Cr.
    for (const char* line :
         {"Outstanding Ageing Analysis", "Group : Sundry Debtors", "As on : 31-03-2025",
          "S.No. Party Name 0-30 31-60 61-90 Above 90 Total On Account Net Bal",
          "1 Alpha & Sons 1,180.00 2,450.00 900.00 5,000.00 9,530.00 -250.00 9,280.00",
          "2 Beta Traders 0.00 0.00 0.00 0.00 0.00 -500.00 -500.00",
          "Total 1,880.00 2,450.00 900.00 5,000.00 10,230.00 -750.00 9,480.00",
          "Net Outstanding : Rs. 9,480.00"})
        EXPECT_TRUE(text.contains(s(line))) << line << "\n" << text.toStdString();

    // A group without parties still gets its Total row, with zeros in the seven amount columns.
    const QString empty = test::collapsedText(
        PdfTool(OutstandingPdfGenerator::renderAgeing(head(), {}).bytes).text());
    EXPECT_TRUE(empty.contains(s("Total 0.00 0.00 0.00 0.00 0.00 0.00 0.00")));
    EXPECT_TRUE(empty.contains(s("Net Outstanding : Rs. 0.00")));

    // Sixty short rows are enough to run over two page ends. A change to row height or margins can
    // alter the page count expected below.
    std::vector<PartyAgeing> many;
    for (int i = 0; i < 60; ++i)
        many.push_back({s("P%1").arg(i), s("Party %1").arg(i), 10, 0, 0, 0, 0, 10});
    PdfTool pages(OutstandingPdfGenerator::renderAgeing(head(), many).bytes);
    // The run of spaces belongs to the tool's own column layout and has to match exactly, since
    // this text is not collapsed.
    EXPECT_TRUE(pages.info().contains(s("Pages:           3"))) << pages.info().toStdString();
    // Starts at page 2 because page 1 carries the company's heading. Trimming the page text lets
    // startsWith prove that nothing stands above the column titles.
    for (int p = 2; p <= 3; ++p) {
        const QString page = test::collapsedText(pages.text(p)).trimmed();
        EXPECT_TRUE(page.startsWith(s("S.No. Party Name 0-30"))) << page.left(200).toStdString();
        EXPECT_FALSE(page.contains(s("Shree Ganesh")));
        EXPECT_TRUE(page.contains(s("Page %1 / 3").arg(p)));
    }
    EXPECT_TRUE(test::collapsedText(pages.text(1)).contains(s("Page 1 / 3")));

    EXPECT_EQ(OutstandingPdfGenerator::ageingFileName(s("Sundry Creditors"), s("05-04-2025")),
              s("Outstanding-Ageing-Sundry_Creditors-05-04-2025.pdf"));
    const PageFormat landscape = OutstandingPdfGenerator::landscapeA4();
    EXPECT_NEAR(landscape.widthMm(), 297, 0.01);
    EXPECT_NEAR(landscape.heightMm(), 210, 0.01);

    const ReportSheet sheet = OutstandingPdfGenerator::ageingSheet(head(), debtorsAgeing());
    const int alpha = rowOf(sheet, s("Alpha & Sons"));
    ASSERT_GE(alpha, 0);
    // Unlike the summary sheet there is no side column, so the on-account amount stays -250.00.
    // The seventh cell is the derived bucket total.
    EXPECT_EQ(sheet.rows[alpha],
              (QStringList{s("1"), s("Alpha & Sons"), s("1180.00"), s("2450.00"), s("900.00"),
                           s("5000.00"), s("9530.00"), s("-250.00"), s("9280.00")}));
    // rowOf compares the second cell alone, so the word Total standing in another column cannot be
    // taken for this row.
    const int total = rowOf(sheet, s("Total"));
    EXPECT_TRUE(sheet.boldRows.count(total));
    EXPECT_EQ(sheet.rows[total].last(), s("9480.00"));
    // 10230 is the sum of the bucket totals, which is given nowhere in the input, so finding it as
    // a number shows that derived amounts are stored as numbers too.
    EXPECT_TRUE(sheetXml(sheet).contains(s("<v>10230</v>")));
}

namespace {

// The amounts are passed as positive figures and the direction goes in sign: 1 for a bill that
// adds to the balance, -1 for one that reduces it, such as a credit note.
OutstandingBill bill(const char* type, const char* no, const char* date, int sign, double original,
                     double adjusted, double tds, int age, const char* source = "invoice") {
    OutstandingBill b;
    b.source = s(source);
    b.vType = s(type);
    b.refNo = s(no);
    b.refDate = s(date);
    b.sign = sign;
    b.original = original;
    b.adjusted = adjusted;
    b.tds = tds;
    // What is left before the sign is applied: S-104 gives 1000 - 400 - 0 = 600. CN-7 gives 500
    // here and is printed as -500.00 because its sign is -1.
    b.balanceDue = original - adjusted - tds;
    b.age = age;
    return b;
}

// The spaces around the mobile number are deliberate input: the contact line is expected to trim
// them and put +91 in front. receivable is left at its default, which gives the Receivable title.
OutstandingBillsPdfInput alphaInput() {
    OutstandingBillsPdfInput in;
    in.companyName = s("Shree Ganesh Traders");
    in.address = s("Model Town");
    in.mobile = s(" 9876543210 ");
    in.email = s("a@b.in");
    in.partyName = s("Alpha & Sons");
    in.reportDate = s("2025-03-31");
    // The ages are fixed numbers that agree with the report date: from 29-01-2025 to 31-03-2025 is
    // 2 + 28 + 31 = 61 days. The signed pending amounts add to 600 - 500 + 9430 = 9530.
    in.billWise.bills = {bill("SALE", "S-104", "2025-01-29", 1, 1000, 400, 0, 61),
                         bill("CREDIT_NOTE", "CN-7", "2025-02-14", -1, 500, 0, 0, 45),
                         bill("SALE", "S-101", "2025-03-01", 1, 9430, 0, 0, 30)};
    // The on-account line is the difference between this balance and the bills' total: 9280 - 9530
    // = -250.
    in.billWise.balance = 9280;
    return in;
}

}  // namespace

TEST(OutstandingBillsPdf, RowsTotalsContactAndLaterPages) {
    const OutstandingBillsPdfInput in = alphaInput();
    const RenderedDocument doc = OutstandingBillsPdfGenerator::buildDocument(in);
    test::keepPdfForReview(s("outstanding-bills"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    // A zero TDS or adjusted amount leaves its cell blank, so it is absent from the text: S-104
    // shows 400.00 adjusted but no TDS, and CN-7 goes straight from 500.00 to its pending -500.00.
    for (const char* line :
         {"Tel.: +919876543210, email: a@b.in", "Bill-wise Outstanding (Receivable)",
          "Party : Alpha & Sons", "As on 31-03-2025",
          "Bill Date Type Bill No Bill Amt (Rs.) TDS (Rs.) Adjusted (Rs.) Pending (Rs.) Days",
          "29-01-2025 Sale S-104 1,000.00 400.00 600.00 61",
          "14-02-2025 Sale Ret. CN-7 500.00 -500.00 45", "Bills Total 9,530.00",
          "On Account -250.00", "Net Balance 9,280.00"})
        EXPECT_TRUE(text.contains(s(line))) << line << "\n" << text.toStdString();
    // The ampersand and the spaces round it shrink to one underscore, and a name made of nothing
    // else still leaves an underscore in its place.
    EXPECT_EQ(OutstandingBillsPdfGenerator::fileName(in.partyName, in.reportDate),
              s("Outstanding-Alpha_Sons-31-03-2025.pdf"));
    EXPECT_EQ(OutstandingBillsPdfGenerator::fileName(s("&"), in.reportDate),
              s("Outstanding-_-31-03-2025.pdf"));
    // A missing part takes its label and the comma with it. A mobile number of spaces counts as
    // missing, so the next check expects an empty line.
    EXPECT_EQ(OutstandingBillsPdfGenerator::contactLine(QString(), s("a@b.in")),
              s("email: a@b.in"));
    EXPECT_EQ(OutstandingBillsPdfGenerator::contactLine(s(" "), QString()), QString());
    // A date that is not written year first is passed through unchanged.
    EXPECT_EQ(OutstandingBillsPdfGenerator::_displayDate(s("31/03/2025")), s("31/03/2025"));

    // The payable side: a journal bill with its TDS.
    OutstandingBillsPdfInput kappa = in;
    kappa.receivable = false;
    kappa.partyName = s("Kappa Suppliers");
    // The TDS lowers the pending amount just as an adjustment does: 10000 - 0 - 1000 = 9000. That
    // equals the balance set below, so nothing is left on account.
    kappa.billWise.bills = {
        bill("JOURNAL", "KB-77", "2025-03-10", 1, 10000, 0, 1000, 21, "journal")};
    kappa.billWise.balance = 9000;
    const QString payable = test::collapsedText(
        PdfTool(OutstandingBillsPdfGenerator::buildDocument(kappa).bytes).text());
    EXPECT_TRUE(payable.contains(s("Bill-wise Outstanding (Payable)")));
    EXPECT_TRUE(payable.contains(s("10-03-2025 Journal KB-77 10,000.00 1,000.00 9,000.00 21")))
        << payable.toStdString();

    // No bills: the box, and totals from the balance alone.
    OutstandingBillsPdfInput none = in;
    none.billWise.bills.clear();
    // With no bills their total is 0, so the whole -500 falls to the on-account line.
    none.billWise.balance = -500;
    const QString empty = test::collapsedText(
        PdfTool(OutstandingBillsPdfGenerator::buildDocument(none).bytes).text());
    EXPECT_TRUE(empty.contains(s("No pending bills")));
    EXPECT_TRUE(empty.contains(s("On Account -500.00")));

    // Two pages: the second opens with the continuation line and the column titles.
    OutstandingBillsPdfInput many = in;
    many.billWise.bills.clear();
    for (int i = 0; i < 60; ++i)
        many.billWise.bills.push_back(bill("SALE", "S-1", "2025-03-01", 1, 10, 0, 0, 30));
    PdfTool two(OutstandingBillsPdfGenerator::buildDocument(many).bytes);
    const QString second = test::collapsedText(two.text(2)).trimmed();
    EXPECT_TRUE(
        second.startsWith(
            s("Shree Ganesh Traders - Alpha & Sons - Outstanding (contd.)\n Bill Date Type")) ||
        second.startsWith(s("Shree Ganesh Traders - Alpha & Sons - Outstanding (contd.)")))
        << second.left(300).toStdString();
    // The check above is met by the continuation line alone, so the column titles are looked for
    // separately.
    EXPECT_TRUE(second.contains(s("Bill Date Type Bill No")));
    EXPECT_FALSE(second.contains(s("Bill-wise Outstanding (Receivable)")));

    const ReportSheet sheet = OutstandingBillsPdfGenerator::sheet(in);
    const int titles = rowOf(sheet, s("Type"));
    ASSERT_GE(titles, 0);
    // The fifth cell is the TDS, an empty string rather than 0.00 when there is none. The titles
    // row is followed at once by S-104 and then CN-7, whose pending cell at index 6 carries the
    // sign.
    EXPECT_EQ(sheet.rows[titles + 1],
              (QStringList{s("29-01-2025"), s("Sale"), s("S-104"), s("1000.00"), QString(),
                           s("400.00"), s("600.00"), s("61")}));
    EXPECT_EQ(sheet.rows[titles + 2][6], s("-500.00"));
    // The net balance is the sheet's last row. Its label stands in the sixth cell with the second
    // left empty, so rowOf could not find it.
    const int net = static_cast<int>(sheet.rows.size()) - 1;
    EXPECT_EQ(sheet.rows[net], (QStringList{QString(), QString(), QString(), QString(), QString(),
                                            s("Net Balance"), s("9280.00")}));
    EXPECT_TRUE(sheet.boldRows.count(net));
    EXPECT_TRUE(sheetXml(sheet).contains(s("<v>9530</v>")));
}
