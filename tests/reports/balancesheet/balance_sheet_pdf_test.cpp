// The balance sheet document and sheet: the worked books' table, the Diff in Books row on the
// smaller side only beyond half a paisa, the party and fixed-assets rows with their
// "(As Per Annexure)" note, the loss row, a long annexure on to page 2, and the sheet read back.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/balance_sheet_books.h"
#include "fakes/pdf_tool.h"
#include "fakes/qstring_print.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "reports/balancesheet/balance_sheet_pdf.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/reports/balance_sheet_helper.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

using Row = BalanceSheetPdfGenerator::Row;

// "label amount" of one side's row; "-" for a blank row, the note in brackets.
QString described(const Row& r) {
    // A row with neither label nor amount is a filler and becomes "-", so a test can see where a
    // side was padded. A label without an amount still prints, which is how "Diff in Books" reads
    // on the larger side.
    if (r.label.isEmpty() && !r.amount) return s("-");
    // The indent is a flag on the row and not part of its label, so the two spaces are added here
    // to make it show in the expected texts.
    QString t = (r.indented ? s("  ") : QString()) + r.label;
    if (!r.note.isEmpty()) t += s(" ") + r.note;
    if (r.amount) t += s(" ") + money::formatIndian(*r.amount);
    return t;
}
QStringList described(const std::vector<Row>& rows) {
    QStringList out;
    for (const Row& r : rows) out << described(r);
    return out;
}

// Makes an input without a database. The capital is a credit, so its signed figure is negative
// while the printed one is positive. The whole asset side is one Sundry Debtors group.
BalanceSheetPdfInput handMade(double liabilities, double assets) {
    BalanceSheetPdfInput in;
    in.asOnText = s("31/03/2026");
    in.companyName = s("Shree Ganesh Traders");
    in.result.capital = {s("Capital Account"), liabilities, -liabilities,
                         {{s("Owner"), liabilities, {}, -liabilities}}};
    // Loans and fixed assets of 0 still print a 0.00 row, but investments of 0 print none.
    in.result.loans = {s("Loans (Liability)"), 0, 0, {}};
    in.result.fixedAssets = {s("Fixed Assets"), 0, 0, {}};
    in.result.investments = {s("Investments"), 0, 0, {}};
    in.assetsAnnexure = {{s("Sundry Debtors"), {}, assets, true, assets}};
    // The totals are set apart from the groups, and nothing here adds the groups up. A test that
    // changes a group must set the totals to match, or a difference row appears.
    in.result.totalLiabilities = liabilities;
    in.result.totalAssets = assets;
    return in;
}

}  // namespace

// Runs the worked books from the database through the helper to the table, then to the finished
// PDF. Both sides must come to 6,12,000.00.
TEST(BalanceSheetPdf, TheWorkedBooksPrintBalanced) {
    // Declared first so that it is destroyed last, after the database handle and the books that
    // work inside it.
    DbTestEnv env;
    const QString co = s("OVCOMP001");
    DatabaseHelper::instance().selectCompany(co);
    auto db = DatabaseHelper::instance().database();
    Books books(*db, co);
    writeBalanceSheetBooks(books);
    BalanceSheetPdfInput in;
    in.asOnText = s("31/03/2026");
    in.companyName = s("Shree Ganesh Traders");
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    in.gstin = s("03AAACG1234A1Z5");
    // The helper takes the date as 2026-03-31 and the print as 31/03/2026. Nothing links the two
    // forms here, so change them together, and use one date for the result and both annexures, as
    // their rows share one table.
    in.result = BalanceSheetHelper::getBalanceSheet(s("2026-03-31"), co);
    in.assetsAnnexure = BalanceSheetHelper::getCurrentAssetsBreakdown(s("2026-03-31"), co);
    in.liabilitiesAnnexure = BalanceSheetHelper::getCurrentLiabilitiesBreakdown(s("2026-03-31"), co);

    // The slashes of the date become dashes, since a slash cannot stand in a file name.
    EXPECT_EQ(BalanceSheetPdfGenerator::fileName(in.asOnText), s("BalanceSheet-31-03-2026.pdf"));
    const auto table = BalanceSheetPdfGenerator::table(in);
    // 5,00,000 + 26,000 + 0 + 9,000 + 77,000 = 6,12,000. The indented rows are parts of the
    // heading above them and are not added again.
    EXPECT_EQ(described(table.liabilities),
              (QStringList{s("Capital Account 5,00,000.00"), s("  Proprietor's Capital 5,00,000.00"),
                           s("Profit & Loss (Current Year) 26,000.00"), s("Loans (Liability) 0.00"),
                           s("Duties & Taxes 9,000.00"), s("  CGST 4,500.00"), s("  SGST 4,500.00"),
                           s("Sundry Creditors (As Per Annexure) 77,000.00"),
                           s("Total 6,12,000.00")}));
    // 1,20,000 + 2,80,000 + 76,000 + 50,000 + 86,000 = 6,12,000, the same as the liabilities, so
    // no difference row is expected.
    EXPECT_EQ(described(table.assets),
              (QStringList{s("Fixed Assets (As Per Annexure) 1,20,000.00"), s("Bank Accounts 2,80,000.00"),
                           s("  Sample Bank A/c 1234 2,80,000.00"), s("Cash-in-hand 76,000.00"),
                           s("  Cash 76,000.00"), s("Stock-in-hand 50,000.00"), s("  Stock 50,000.00"),
                           s("Sundry Debtors (As Per Annexure) 86,000.00"),
                           s("Total 6,12,000.00")}));

    const RenderedDocument doc = BalanceSheetPdfGenerator::render(in);
    test::keepPdfForReview(s("balance_sheet_worked"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // With the white space collapsed, one printed line reads across both halves, so "CGST 4,500.00
    // Stock-in-hand 50,000.00" proves that the sixth row of each side stands at the same height.
    const QString text = collapsedText(tool.text());
    for (const char* expected :
         {"Shree Ganesh Traders", "GSTIN : 03AAACG1234A1Z5", "Balance Sheet", "As at 31/03/2026",
          "LIABILITIES Amount (Rs.) ASSETS Amount (Rs.)",
          "Capital Account 5,00,000.00", "Proprietor's Capital 5,00,000.00 Bank Accounts 2,80,000.00",
          "Profit & Loss (Current Year) 26,000.00 Sample Bank A/c 1234 2,80,000.00",
          "Loans (Liability) 0.00 Cash-in-hand 76,000.00", "CGST 4,500.00 Stock-in-hand 50,000.00",
          "SGST 4,500.00 Stock 50,000.00", "Total 6,12,000.00 Total 6,12,000.00", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(s(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(s("Diff in Books")));
    // The note stands under its label in small grey type.
    const auto box = [&doc](const QString& t) {
        // Gives the first text box with exactly this text, or an empty box when there is none. The
        // assertion on the text below catches the empty one before its position is used.
        for (const LaidOutBox& b : doc.boxes)
            if (b.kind == LaidOutBox::Kind::text && b.text == t) return b;
        return LaidOutBox{};
    };
    const LaidOutBox debtors = box(s("Sundry Debtors"));
    ASSERT_FALSE(debtors.text.isEmpty());
    // The same note also stands under Fixed Assets and Sundry Creditors, so the text alone is not
    // enough. The left edge rules out the liabilities column, and the narrow band below the label
    // rules out the fixed assets row higher up.
    int notesUnderDebtors = 0;
    for (const LaidOutBox& b : doc.boxes)
        if (b.text == s("(As Per Annexure)") &&
            std::abs(b.rect.left() - debtors.rect.left()) < 0.5 &&
            b.rect.top() >= debtors.rect.bottom() - 0.5 &&
            b.rect.top() < debtors.rect.bottom() + 10) {
            EXPECT_EQ(b.pointSize, 6.5);
            ++notesUnderDebtors;
        }
    EXPECT_EQ(notesUnderDebtors, 1);
}

TEST(BalanceSheetPdf, TheDifferenceStandsOnTheSmallerSideOnlyBeyondHalfAPaisa) {
    auto table = BalanceSheetPdfGenerator::table(handMade(500000, 499000));
    ASSERT_GE(table.assets.size(), 2u);
    // The assets are 1,000 short of 5,00,000, so they get the amount. The liabilities carry the
    // bare label at the same height, and both totals show the larger figure.
    EXPECT_EQ(described(table.liabilities).mid(table.liabilities.size() - 2),
              (QStringList{s("Diff in Books"), s("Total 5,00,000.00")}));
    EXPECT_EQ(described(table.assets).mid(table.assets.size() - 2),
              (QStringList{s("Diff in Books 1,000.00"), s("Total 5,00,000.00")}));

    // The sides differ by 0.004, which is under 0.005, so no row appears and the total rounds to
    // 1,000.00.
    table = BalanceSheetPdfGenerator::table(handMade(1000, 1000.004));
    EXPECT_EQ(described(table.assets).filter(s("Diff")).size(), 0);
    EXPECT_EQ(described(table.assets).last(), s("Total 1,000.00"));

    // Sundry Debtors of 84,000: one bold row with its note, no party lines; fixed assets of 0
    // still print with the note; the sheet writes the note after the label.
    const BalanceSheetPdfInput in = handMade(84000, 84000);
    table = BalanceSheetPdfGenerator::table(in);
    // The liabilities have four rows: capital, owner, loans and total. The assets have three, so a
    // blank one goes in before the total to keep both totals on one line.
    EXPECT_EQ(described(table.assets),
              (QStringList{s("Fixed Assets (As Per Annexure) 0.00"),
                           s("Sundry Debtors (As Per Annexure) 84,000.00"), s("-"),
                           s("Total 84,000.00")}));
    EXPECT_TRUE(table.assets[1].bold);
    const ReportSheet sheet = BalanceSheetPdfGenerator::sheet(in);
    // A sheet row holds the liabilities in columns 0 and 1 and the assets in columns 2 and 3, with
    // amounts as plain digits without grouping. QStringList::value gives an empty string past the
    // end, so a short row does no harm.
    bool found = false;
    for (const QStringList& row : sheet.rows)
        found = found || (row.value(2) == s("Sundry Debtors (As Per Annexure)") &&
                          row.value(3) == s("84000.00"));
    EXPECT_TRUE(found);
}

TEST(BalanceSheetPdf, ALossOpensTheAssetsInLightRed) {
    BalanceSheetPdfInput in = handMade(88000, 100000);
    // The totals stay as handMade set them and are not checked here. The test looks at the loss
    // row, its colour and its side.
    in.result.currentYearProfit = -12000;
    const auto table = BalanceSheetPdfGenerator::table(in);
    ASSERT_FALSE(table.assets.empty());
    // The stored result is -12,000, but the row shows it without the sign because its place among
    // the assets already says that it is a loss.
    EXPECT_EQ(described(table.assets.front()), s("Profit & Loss (Current Year) 12,000.00"));
    EXPECT_EQ(table.assets.front().fill, QColor(0xFF, 0xEB, 0xEE));
    EXPECT_TRUE(described(table.liabilities).filter(s("Current Year")).isEmpty());
}

// Seventy provisions of 100, 200 up to 7,000 add up to 100 x 2,485 = 2,48,500, enough rows to
// overflow the first page.
TEST(BalanceSheetPdf, ALongAnnexureGoesOnToTheNextPageAndTheSheetEndsAtItsTotal) {
    BalanceSheetPdfInput in = handMade(0, 0);
    BSSubGroup provisions{s("Provisions / Expenses Payable"), {}, 0, false};
    for (int i = 1; i <= 70; ++i) {
        // The number is padded to two digits, so the first is "Provision 01". The amount is
        // positive for print and the signed figure negative, as for any credit.
        provisions.items.push_back(
            {s("Provision %1").arg(i, 2, 10, QChar(u'0')), 100.0 * i, {}, -100.0 * i});
        provisions.total += 100.0 * i;
    }
    provisions.net = -provisions.total;
    in.liabilitiesAnnexure = {provisions};
    // Both totals get the same figure, so no difference row comes between the last provision and
    // the total.
    in.result.totalLiabilities = provisions.total;
    in.assetsAnnexure = {{s("Sundry Debtors"), {}, provisions.total, true, provisions.total}};
    in.result.totalAssets = provisions.total;
    const RenderedDocument doc = BalanceSheetPdfGenerator::render(in);
    test::keepPdfForReview(s("balance_sheet_long"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // The exact page count is left open, since it depends on the layout. The footer is checked
    // against doc.pages instead.
    ASSERT_GE(doc.pages, 2);
    const QString second = collapsedText(tool.text(2)).trimmed();
    // The column heads must be repeated on top of the second page, before any row that was carried
    // over.
    EXPECT_TRUE(second.startsWith(s("LIABILITIES Amount (Rs.) ASSETS Amount (Rs.)")))
        << second.left(100).toStdString();
    EXPECT_TRUE(second.contains(s("Provision 70 7,000.00")));
    EXPECT_TRUE(second.contains(s("Total 2,48,500.00 Total 2,48,500.00")));
    EXPECT_TRUE(second.contains(s("Page 2 / %1").arg(doc.pages)));

    // The workbook read back: its last row is the Total row, bold, no empty row after it.
    const ReportSheet sheet = BalanceSheetPdfGenerator::sheet(in);
    EXPECT_EQ(sheet.rows.back(),
              (QStringList{s("Total"), s("248500.00"), s("Total"), s("248500.00")}));
    EXPECT_TRUE(sheet.boldRows.count(static_cast<int>(sheet.rows.size()) - 1));
    // The total is at size - 1 and the 70 provisions fill the rows from size - 71 to size - 2, so
    // this is the first of them. The four spaces are part of the cell's text and set it apart from
    // the group's heading.
    EXPECT_TRUE(sheet.rows[sheet.rows.size() - 70 - 1].value(0).startsWith(s("    Provision")))
        << sheet.rows[sheet.rows.size() - 71].join(s("|")).toStdString();
    const QString xml =
        test::xlsxMember(SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true),
                         s("xl/worksheets/sheet1.xml"));
    const auto rows = QRegularExpression(s("<row r=\"(\\d+)\"")).globalMatch(xml);
    int last = 0;
    // The loop keeps the last row number found. Workbook rows count from 1, so it equals the
    // number of rows when nothing follows the total.
    for (auto it = rows; it.hasNext();) last = it.next().captured(1).toInt();
    EXPECT_EQ(last, static_cast<int>(sheet.rows.size()));
    // The total is stored as a number, without the two decimals of the text row, so a spreadsheet
    // can calculate with it.
    EXPECT_TRUE(xml.contains(s("<v>248500</v>")));
}
