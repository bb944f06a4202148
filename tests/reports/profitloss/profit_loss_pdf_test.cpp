// The profit and loss document and sheet: file name, heading, the two tables with their levelled
// sides, result, Diff and Total rows, a long heading going on to page 2, and the sheet's
// indents, bold rows and empty rows, read back from the workbook.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/pdf_tool.h"
#include "fakes/qstring_print.h"
#include "fakes/read_back.h"
#include "fakes/utf8_text.h"
#include "reports/profitloss/profit_loss_pdf.h"
#include "utils/money.h"

using namespace orvanta;
using test::PdfTool;

namespace {

// Builds a heading whose totals always agree with its lines. The two sums are kept apart, so a
// flipped line of 2,000 beside items of 80,000 leaves total at 80,000 and flippedTotal at 2,000.
PLHeading plHeading(const char* title, std::vector<PLLineItem> items,
                    std::vector<PLLineItem> flipped = {}) {
    PLHeading h;
    h.title = s(title);
    // Both sums must be taken before the vectors are moved into the heading; afterwards items and
    // flipped can no longer be relied on to hold the lines.
    for (const PLLineItem& i : items) h.total += i.amount;
    for (const PLLineItem& i : flipped) h.flippedTotal += i.amount;
    h.items = std::move(items);
    h.flippedItems = std::move(flipped);
    return h;
}

// Opening 10,000, purchases 60,000, sales 80,000, closing 15,000: profit 25,000.
ProfitLossResult simpleResult() {
    ProfitLossResult r;
    r.fromDate = s("2025-04-01");
    r.toDate = s("2026-03-31");
    r.openingStock = 10000;
    r.closingStock = 15000;
    r.purchase = plHeading("Purchase", {{s("ACC_PURCHASE_LOCAL"), s("Purchase"), 60000, false}});
    r.directExpenses = plHeading("Expenses (Direct/Mfg.)", {});
    r.sales = plHeading("Sale", {{s("ACC_SALES_LOCAL"), s("Sales"), 80000, false}});
    r.directIncome = plHeading("Income (Direct/Opr.)", {});
    // The profits are typed in, not worked out from the headings. A test that changes a stock or a
    // heading has to set grossProfit and netProfit itself, or the two sides of a table stop
    // agreeing.
    r.grossProfit = 25000;
    r.indirectExpenses = plHeading("Expenses (Indirect/Admn.)", {});
    r.indirectIncome = plHeading("Income (Indirect)", {});
    r.netProfit = 25000;
    return r;
}

ProfitLossPdfInput plInput(ProfitLossResult r) {
    ProfitLossPdfInput in;
    in.companyName = s("Shree Ganesh Traders");
    in.result = std::move(r);
    // This is plain text that nothing here ties to the result's toDate, so the two must be kept in
    // step by hand. Address and GSTIN stay unset for the tests that need them.
    in.periodEnd = s("31/03/2026");
    return in;
}

}  // namespace

TEST(ProfitLossPdf, FileNameMakesTheSlashesHyphens) {
    EXPECT_EQ(ProfitLossPdfGenerator::fileName(s("31/03/2026")), s("ProfitLoss-31-03-2026.pdf"));
}

TEST(ProfitLossPdf, TheWorkedProfitEndsTheTradingDebitsAndIsBroughtDown) {
    ProfitLossPdfInput in = plInput(simpleResult());
    // An address of blanks alone must leave no line behind: the heading checks below expect the
    // title directly under the company name.
    in.address = s("   ");
    const RenderedDocument doc = ProfitLossPdfGenerator::render(in);
    test::keepPdfForReview(s("profit_loss_simple"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = test::collapsedText(tool.text());
    // Trimming the whole text first keeps leading blank lines from shifting the indexes used for
    // the three heading lines.
    const QStringList heading = text.trimmed().split(u'\n');
    ASSERT_GE(heading.size(), 3);
    EXPECT_EQ(heading[0].trimmed(), s("Shree Ganesh Traders"));
    EXPECT_EQ(heading[1].trimmed(), s("Profit & Loss A/c"));
    EXPECT_EQ(heading[2].trimmed(), s("For the period ending 31/03/2026"));
    EXPECT_FALSE(text.contains(s("GSTIN")));
    EXPECT_TRUE(text.contains(s("DEBIT Amount (Rs.) CREDIT Amount (Rs.)")));
    EXPECT_TRUE(text.contains(s("Opening Stock 10,000.00 Closing Stock 15,000.00")));
    EXPECT_TRUE(text.contains(s("Purchase 60,000.00 Sale 80,000.00")));
    // Empty headings keep their row at 0.00; the profit ends the debit side.
    EXPECT_TRUE(text.contains(s("Expenses (Direct/Mfg.) 0.00 Income (Direct/Opr.) 0.00")));
    EXPECT_TRUE(text.contains(s("Gross Profit 25,000.00")));
    // Debit is 10,000 + 60,000 + 0 + 25,000 and credit is 15,000 + 80,000 + 0, so both sides come
    // to 95,000 and no difference row is needed.
    EXPECT_TRUE(text.contains(s("Total 95,000.00 Total 95,000.00")));
    EXPECT_TRUE(text.contains(s("Expenses (Indirect/Admn.) 0.00 Gross Profit b/d 25,000.00")));
    EXPECT_TRUE(text.contains(s("Nett Profit 25,000.00")));
    EXPECT_TRUE(text.contains(s("Total 25,000.00 Total 25,000.00")));
    EXPECT_FALSE(text.contains(s("Diff in Books")));
    EXPECT_TRUE(text.contains(s("Page 1 / 1")));
}

TEST(ProfitLossPdf, SidesAreLevelledBeforeTheDifferenceAndTotals) {
    // Three debit rows against five credit rows: the debit side gets two blank rows, then each
    // side gets a difference row and a total row, which makes seven.
    PlPdfSides sides;
    for (int i = 0; i < 3; ++i) sides.debit.push_back({s("D%1").arg(i), 10.0, false, false, {}});
    for (int i = 0; i < 5; ++i) sides.credit.push_back({s("C%1").arg(i), 10.0, false, false, {}});
    sides.debitTotal = 30;
    sides.creditTotal = 50;
    const auto [debit, credit] = ProfitLossPdfGenerator::levelled(sides);
    ASSERT_EQ(debit.size(), 7u);
    ASSERT_EQ(credit.size(), 7u);
    // A filler row has no amount at all, which is not the same as an amount of 0 that would print
    // as 0.00.
    EXPECT_TRUE(debit[3].label.isEmpty() && !debit[3].amount);
    EXPECT_TRUE(debit[4].label.isEmpty() && !debit[4].amount);
    EXPECT_EQ(debit[5].label, s("Diff in Books"));
    // The smaller side carries the gap, 50 - 30 = 20 rupees or 2000 paise. The larger side shows
    // the same label without an amount, so the rows stay opposite each other.
    EXPECT_EQ(money::toPaise(*debit[5].amount), 2000);
    EXPECT_EQ(credit[5].label, s("Diff in Books"));
    EXPECT_FALSE(credit[5].amount);
    EXPECT_EQ(debit[6].label, s("Total"));
    // Both totals show the larger figure, because the debit side's 30 is raised by the 20 of the
    // difference row.
    EXPECT_EQ(money::toPaise(*debit[6].amount), 5000);
    EXPECT_EQ(money::toPaise(*credit[6].amount), 5000);
    // Exactly 0.005 apart is level.
    sides.debitTotal = 50.005;
    // Five rows and the total make six. The debit rows still add up to 30, so the comparison rests
    // on the stored totals and not on a fresh sum of the rows.
    EXPECT_EQ(ProfitLossPdfGenerator::levelled(sides).first.size(), 6u);
}

TEST(ProfitLossPdf, AFlippedSaleStandsUnindentedAmongTheTradingDebitsAndALossIsShown) {
    ProfitLossResult r = simpleResult();
    // With this opening stock the debits are 50,000 + 60,000 + 3,000 + 2,000 = 115,000 against
    // credits of 15,000 + 80,000 = 95,000, hence the loss of 20,000 set below.
    r.openingStock = 50000;
    r.sales = plHeading("Sale", {{s("ACC_SALES_LOCAL"), s("Sales"), 80000, false}},
                        {{s("EXP"), s("Sales Export"), 2000, false}});
    r.directExpenses = plHeading("Expenses (Direct/Mfg.)", {{s("PF"), s("Power & Fuel Exp"), 3000, false}});
    r.grossProfit = -20000;
    r.netProfit = -20000;
    const PlPdfSides trading = ProfitLossPdfGenerator::trading(r);
    QStringList debit;
    // The suffix folds the indent into the label, so one list comparison checks the rows, their
    // order and which of them are indented.
    for (const PlPdfRow& row : trading.debit) debit << row.label + (row.indented ? s(" (in)") : QString());
    EXPECT_EQ(debit, (QStringList{s("Opening Stock"), s("Purchase"), s("Purchase (in)"),
                                  s("Expenses (Direct/Mfg.)"), s("Power & Fuel Exp (in)"),
                                  s("Sales Export")}));
    // The flipped line looks like neither kind of neighbour: it lacks the indent of an item and
    // the bold of a heading.
    EXPECT_FALSE(trading.debit.back().bold);
    EXPECT_EQ(trading.credit.back().label, s("Gross Loss"));
    EXPECT_TRUE(trading.credit.back().fill.has_value());
    const PlPdfSides pl = ProfitLossPdfGenerator::profitLoss(r);
    EXPECT_EQ(pl.debit.back().label, s("Gross Loss b/d"));
    EXPECT_EQ(pl.credit.back().label, s("Nett Loss"));
    // The indirect headings are empty, so the 20,000 brought down is the whole debit side and the
    // nett loss of 20,000 the whole credit side, each 2,000,000 paise.
    EXPECT_EQ(money::toPaise(pl.debitTotal), 2000000);
    EXPECT_EQ(money::toPaise(pl.creditTotal), 2000000);
}

TEST(ProfitLossPdf, SixtyIndirectLedgersGoOnToPageTwo) {
    ProfitLossResult r = simpleResult();
    std::vector<PLLineItem> items;
    for (int i = 1; i <= 60; ++i)
        items.push_back({s("E%1").arg(i), s("Expense %1").arg(i, 2, 10, QChar(u'0')), 100, false});
    r.indirectExpenses = plHeading("Expenses (Indirect/Admn.)", items);
    // Sixty lines of 100 make 6,000, and 25,000 - 6,000 = 19,000. The second table therefore still
    // totals 25,000 on both sides, as the last check expects.
    r.netProfit = 19000;
    ProfitLossPdfInput in = plInput(r);
    in.address = s("12 Mall Rd\nCivil Lines, Punjab-141001");
    in.gstin = s("03AAACG1234A1Z5");
    const RenderedDocument doc = ProfitLossPdfGenerator::render(in);
    test::keepPdfForReview(s("profit_loss_60_ledgers"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // The reads of page 2 below need that page to exist, so a shorter document ends the test here.
    ASSERT_GE(doc.pages, 2);
    const QString first = test::collapsedText(tool.text(1));
    EXPECT_TRUE(first.contains(s("GSTIN : 03AAACG1234A1Z5")));
    EXPECT_TRUE(first.contains(s("Civil Lines, Punjab-141001")));
    const QString second = test::collapsedText(tool.text(2));
    EXPECT_TRUE(second.contains(s("Expense 60 100.00"))) << second.toStdString();
    // The company heading belongs to page 1; a continuation page carries table rows and the page
    // number without it.
    EXPECT_FALSE(second.contains(s("Shree Ganesh")));
    EXPECT_TRUE(second.contains(s("Page 2 / %1").arg(doc.pages)));
    EXPECT_TRUE(test::collapsedText(tool.text()).contains(s("Total 25,000.00 Total 25,000.00")));
}

TEST(ProfitLossPdf, TheSheetIndentsItemsBoldsFilledRowsAndEndsEachTableEmpty) {
    ProfitLossResult r = simpleResult();
    r.indirectIncome = plHeading("Income (Indirect)", {{s("INT"), s("Interest Received"), 800, false}});
    // 25,000 + 800 = 25,800 leaves the rent of 0.01 out on purpose, which is what puts the second
    // table out of balance.
    r.netProfit = 25800;
    r.indirectExpenses = plHeading("Expenses (Indirect/Admn.)", {{s("RENT"), s("Office Rent"), 0.01, false}});
    // The indirect side is off by 0.01: a difference row with the amount under the smaller side.
    const ReportSheet sheet = ProfitLossPdfGenerator::sheet(plInput(r));
    // Looks at the first column alone and wants the exact label, so the indented "    Purchase" is
    // not taken for "Purchase". Empty rows are skipped because they have no first cell to read; -1
    // means not found.
    const auto find = [&sheet](const QString& first, int from = 0) -> int {
        for (size_t i = static_cast<size_t>(from); i < sheet.rows.size(); ++i)
            if (!sheet.rows[i].isEmpty() && sheet.rows[i][0] == first) return static_cast<int>(i);
        return -1;
    };
    const int titles = find(s("DEBIT"));
    ASSERT_GE(titles, 0);
    EXPECT_TRUE(sheet.boldRows.count(titles));
    EXPECT_EQ(sheet.rows[titles + 1], (QStringList{s("Opening Stock"), s("10000.00"), s("Closing Stock"), s("15000.00")}));
    // Two rows below the stocks: the Purchase and Sale headings come between, and each has one
    // item, so the items stand opposite each other.
    EXPECT_EQ(sheet.rows[titles + 3], (QStringList{s("    Purchase"), s("60000.00"), s("    Sales"), s("80000.00")}));
    const int gross = find(s("Gross Profit"));
    ASSERT_GT(gross, 0);
    EXPECT_TRUE(sheet.boldRows.count(gross));
    // The debit side has five rows before the total and the credit side four, so the cell opposite
    // the gross profit is filler and stays empty.
    EXPECT_EQ(sheet.rows[gross][2], QString());
    const int total = find(s("Total"));
    EXPECT_EQ(sheet.rows[total], (QStringList{s("Total"), s("95000.00"), s("Total"), s("95000.00")}));
    // Joining the cells accepts a row without cells as well as a row of blank cells.
    EXPECT_TRUE(sheet.rows[total + 1].join(QString()).isEmpty()) << "an empty row after the table";
    const int firstDiff = find(s("Diff in Books"));
    EXPECT_TRUE(firstDiff == -1 || firstDiff > total) << "the trading table is level";
    // The search starts from the first table's total, since both tables open with the same DEBIT
    // title.
    const int second = find(s("DEBIT"), total);
    ASSERT_GT(second, total);
    EXPECT_EQ(sheet.rows[second + 1], (QStringList{s("Expenses (Indirect/Admn.)"), s("0.01"), s("Gross Profit b/d"), s("25000.00")}));
    EXPECT_EQ(sheet.rows[second + 2], (QStringList{s("    Office Rent"), s("0.01"), s("Income (Indirect)"), s("800.00")}));
    const int diff = find(s("Diff in Books"), second);
    ASSERT_GT(diff, second);
    // Debit 0.01 + 25,800; credit 25,000 + 800: the credit side is 0.01 short.
    EXPECT_EQ(sheet.rows[diff], (QStringList{s("Diff in Books"), QString(), s("Diff in Books"), s("0.01")}));
    EXPECT_TRUE(sheet.boldRows.count(diff));
    bool heading = false;
    for (const QStringList& row : sheet.rows) heading = heading || row.contains(s("For the period ending 31/03/2026"));
    EXPECT_TRUE(heading);

    const QByteArray book = SheetFile::writeXlsx({s("Report"), sheet.rows}, sheet.boldRows, true);
    const QString strings = test::xlsxMember(book, s("xl/sharedStrings.xml"));
    const QString xml = test::xlsxMember(book, s("xl/worksheets/sheet1.xml"));
    // The text may sit in the shared strings or directly in the sheet, so either place counts;
    // what matters is that the leading spaces are kept.
    EXPECT_TRUE(strings.contains(s("    Purchase")) || xml.contains(s("    Purchase"))) << "the indent survives";
    // The cell must hold a number, not the text "95000.00", for the spreadsheet to be able to
    // calculate with it.
    EXPECT_TRUE(xml.contains(s("<v>95000</v>"))) << xml.left(400).toStdString();
    // Row numbers in the workbook start at 1 while sheet.rows starts at 0, hence gross + 1. The
    // lazy group stops at the first closing tag, so a later row's style cannot satisfy the check.
    const QRegularExpression grossRow(s("<row r=\"%1\"[^>]*>(.*?)</row>").arg(gross + 1));
    const auto match = grossRow.match(xml);
    ASSERT_TRUE(match.hasMatch());
    EXPECT_TRUE(match.captured(1).contains(s(" s=\""))) << "the filled row is bold";
}
