// The trial balance document and sheet: file name, heading, the Diff and Total lines, later
// pages opening with the column titles alone, page numbers, and the sheet's bold rows and
// numbers.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "reports/trialbalance/trial_balance_pdf.h"

using namespace orvanta;
using test::PdfTool;

namespace {

// Address and GSTIN are left unset for the tests that need them. In a row, a positive balance is a
// debit and a negative one a credit.
TrialBalancePdfInput tbInput(std::vector<TrialBalanceRow> rows) {
    TrialBalancePdfInput in;
    in.companyName = s("Shree Ganesh Traders");
    in.fromText = s("01/04/2025");
    in.toText = s("31/03/2026");
    in.rows = std::move(rows);
    return in;
}

}  // namespace

// A slash would be read as a folder separator in a path, so the dates can't go into the name as
// they are shown.
TEST(TrialBalancePdf, FileNameMakesTheSlashesHyphens) {
    EXPECT_EQ(TrialBalancePdfGenerator::fileName(s("01/04/2025"), s("31/03/2026")),
              s("TrialBalance-01-04-2025-to-31-03-2026.pdf"));
}

TEST(TrialBalancePdf, ALoneCreditBalanceShowsItsDifferenceUnderDebit) {
    // The books hold 250 of credit and no debit, so 250 of difference goes on the debit side and
    // both totals come to 250.
    TrialBalancePdfInput in = tbInput({{s("P"), s("Ravi Traders"), -250}});
    in.address = s("  ");  // blank: no address line; no GSTIN either
    const RenderedDocument doc = TrialBalancePdfGenerator::render(in);
    test::keepPdfForReview(s("trial_balance_one_row"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    EXPECT_TRUE(text.contains(s("From 01/04/2025 to 31/03/2026"))) << text.toStdString();
    EXPECT_TRUE(text.contains(s("S.No. Particulars Debit (Rs.) Credit (Rs.)")));
    EXPECT_TRUE(text.contains(s("1 Ravi Traders 250.00")));
    EXPECT_TRUE(text.contains(s("Diff in Books 250.00")));
    EXPECT_TRUE(text.contains(s("Total 250.00 250.00")));
    EXPECT_FALSE(text.contains(s("GSTIN")));
    EXPECT_TRUE(text.contains(s("Page 1 / 1")));
    // The one row's amount stands in the Credit column, the difference in the Debit column.
    const QStringList lines = tool.text().split(u'\n');
    qsizetype creditAt = -1, diffAt = -1, titleCredit = -1;
    for (const QString& line : lines) {
        if (line.contains(s("Credit (Rs.)"))) titleCredit = line.indexOf(s("Credit"));
        if (line.contains(s("Ravi Traders"))) creditAt = line.indexOf(s("250.00"));
        if (line.contains(s("Diff in Books"))) diffAt = line.indexOf(s("250.00"));
    }
    EXPECT_GT(creditAt, diffAt);
    // "250.00" is six characters long, so this asks that the amount ends no further left than
    // where the Credit title starts. The amount may begin before the title and still belong to its
    // column.
    EXPECT_GE(creditAt + 6, titleCredit);
}

TEST(TrialBalancePdf, LaterPagesOpenWithTheColumnTitlesAlone) {
    std::vector<TrialBalanceRow> rows;
    // Odd accounts are debits and even ones credits. The numbers are padded to three digits so
    // that no name is part of another: "Account 1" would also be found in "Account 10".
    for (int i = 1; i <= 120; ++i)
        rows.push_back({s("A%1").arg(i), s("Account %1").arg(i, 3, 10, QChar(u'0')),
                        i % 2 ? 100.0 * i : -100.0 * i});
    TrialBalancePdfInput in = tbInput(rows);
    // The line break splits the address in two, and the second part is looked for on the first
    // page.
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    in.gstin = s("03AAACG1234A1Z5");
    const RenderedDocument doc = TrialBalancePdfGenerator::render(in);
    test::keepPdfForReview(s("trial_balance_120_rows"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // With a single page the loop below would check nothing and still pass.
    ASSERT_GE(doc.pages, 2);
    const QString first = test::collapsedText(tool.text(1));
    EXPECT_TRUE(first.contains(s("GSTIN : 03AAACG1234A1Z5")));
    EXPECT_TRUE(first.contains(s("Civil Lines, Punjab-141001")));
    for (int page = 2; page <= doc.pages; ++page) {
        const QString text = test::collapsedText(tool.text(page)).trimmed();
        EXPECT_TRUE(text.startsWith(s("S.No. Particulars Debit (Rs.) Credit (Rs.)")))
            << page << ": " << text.left(120).toStdString();
        EXPECT_FALSE(text.contains(s("Shree Ganesh")));
        EXPECT_TRUE(text.contains(s("Page %1 / %2").arg(page).arg(doc.pages)));
    }
    const QString all = test::collapsedText(tool.text());
    // Looks for each account by name, so a row lost at a page break shows up.
    for (int i = 1; i <= 120; ++i)
        EXPECT_TRUE(all.contains(s("Account %1").arg(i, 3, 10, QChar(u'0')))) << i;
    // Debits 100 x (1 + 3 + ... + 119) = 3,60,000; credits 100 x (2 + ... + 120) = 3,66,000.
    EXPECT_TRUE(all.contains(s("Diff in Books 6,000.00")));
    EXPECT_TRUE(all.contains(s("Total 3,66,000.00 3,66,000.00")));
}

TEST(TrialBalancePdf, TheSheetHoldsTheSameLinesWithNumbersAndBoldRows) {
    // Debit 10000 against credit 9999.99 leaves 0.01, which goes on the credit side this time and
    // brings both totals to 10000.00.
    TrialBalancePdfInput in = tbInput({{s("A"), s("Cash"), 10000}, {s("B"), s("Capital"), -9999.99}});
    const ReportSheet sheet = TrialBalancePdfGenerator::sheet(in);
    ASSERT_GE(sheet.rows.size(), 5u);
    // Finds a row by its second cell and returns the first match, or -1. Rows with fewer than two
    // cells, such as a blank line, are passed over.
    const auto find = [&sheet](const QString& second) -> int {
        for (size_t i = 0; i < sheet.rows.size(); ++i)
            if (sheet.rows[i].size() > 1 && sheet.rows[i][1] == second) return static_cast<int>(i);
        return -1;
    };
    const int titles = find(s("Particulars"));
    ASSERT_GE(titles, 0);
    EXPECT_TRUE(sheet.boldRows.count(titles));
    // Sheet amounts are text with two decimals and no grouping commas, unlike the 3,66,000.00 of
    // the PDF, and the unused side is left empty.
    EXPECT_EQ(sheet.rows[titles + 1], (QStringList{s("1"), s("Cash"), s("10000.00"), QString()}));
    EXPECT_EQ(sheet.rows[titles + 2], (QStringList{s("2"), s("Capital"), QString(), s("9999.99")}));
    const int diff = find(s("Diff in Books"));
    // The difference comes straight after the two accounts, so titles + 3 also shows that no other
    // row slipped in between.
    ASSERT_EQ(diff, titles + 3);
    EXPECT_EQ(sheet.rows[diff], (QStringList{QString(), s("Diff in Books"), QString(), s("0.01")}));
    EXPECT_TRUE(sheet.boldRows.count(diff));
    const int total = find(s("Total"));
    EXPECT_EQ(sheet.rows[total], (QStringList{QString(), s("Total"), s("10000.00"), s("10000.00")}));
    EXPECT_TRUE(sheet.boldRows.count(total));
    // The period line may stand in any row and cell; only its presence matters here.
    bool heading = false;
    for (const QStringList& row : sheet.rows)
        heading = heading || row.contains(s("From 01/04/2025 to 31/03/2026"));
    EXPECT_TRUE(heading);

    // Read back from the workbook: amounts are numbers, the Total row is bold.
    const QString xml =
        test::xlsxMember(SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true),
                         s("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(xml.contains(s("<v>9999.99</v>"))) << xml.toStdString();
    // The text "10000.00" has become the number 10000, so its trailing zeros are gone in the
    // workbook.
    EXPECT_TRUE(xml.contains(s("<v>10000</v>")));
    // Rows in the workbook's XML count from 1 and sheet.rows from 0, hence total + 1. The lazy
    // group stops at the first closing tag, so the match doesn't run on into later rows.
    const QRegularExpression totalRow(s("<row r=\"%1\"[^>]*>(.*?)</row>").arg(total + 1));
    const auto match = totalRow.match(xml);
    ASSERT_TRUE(match.hasMatch());
    // The captured part starts after the opening row tag, so the style has to be on a cell and not
    // just on the row itself.
    EXPECT_TRUE(match.captured(1).contains(s(" s=\""))) << "the Total row carries a style";
}
