// The fixed-asset schedule on A4 landscape: the acceptance year's table, the header block and
// column titles on the first page only, page numbers, and the sheet's rows.
#include <gtest/gtest.h>

#include <QtCore/QRegularExpression>

#include "fakes/pdf_tool.h"
#include "fakes/utf8_text.h"
#include "documents/depreciation_schedule_pdf.h"

using namespace orvanta;
using test::PdfTool;

namespace {

// Totals are taken from in.rows after the move; the parameter itself must not be read again by
// then.
DepreciationSchedulePdfInput dsInput(std::vector<DepreciationScheduleRow> rows) {
    DepreciationSchedulePdfInput in;
    in.companyName = s("Shree Ganesh Traders");
    in.gstin = s("03ABCDE1234F1Z5");
    in.financialYear = s("2025-26");
    in.startText = s("01.04.2025");
    in.endText = s("31.03.2026");
    in.rows = std::move(rows);
    in.totals = depreciationTotals(in.rows);
    return in;
}

// Squeezes runs of spaces and tabs into one space, so column gaps do not matter. Line breaks stay,
// so an expected row must still sit on one line of the page.
QString dsCollapsed(QString text) { return text.replace(QRegularExpression(s("[ \\t]+")), s(" ")); }

// The amounts run: opening, additions at full rate, additions at half rate, deductions, balance
// before depreciation, depreciation, closing. The drill press bears 15 % of 100000 = 15000, the
// lathe half of that, 7500, leaving 92500.
const std::vector<DepreciationScheduleRow> kYear{
    {s("AC"), s("Air Conditioner"), 15, {120000, 0, 0, 50000, 70000, 0, 0}},
    {s("DP"), s("Drill Press"), 15, {0, 100000, 0, 0, 100000, 15000, 85000}},
    {s("GEN"), s("Generator"), 15, {85000, 0, 0, 0, 85000, 12750, 72250}},
    {s("LATHE"), s("Lathe Machine"), 15, {0, 0, 100000, 0, 100000, 7500, 92500}}};

}  // namespace

TEST(DepreciationSchedulePdf, TheYearsTableOnALandscapePage) {
    const DepreciationSchedulePdfInput in = dsInput(kYear);
    EXPECT_EQ(DepreciationSchedulePdfGenerator::fileName(in.financialYear), s("FixedAssets-2025-26.pdf"));
    const RenderedDocument doc = DepreciationSchedulePdfGenerator::render(in);
    test::keepPdfForReview(s("FixedAssets-2025-26"), doc.bytes);
    PdfTool tool(doc.bytes);
    EXPECT_EQ(tool.qpdfCheck(), 0);
    // A4 in points with the long side across.
    EXPECT_TRUE(tool.info().contains(s("842 x 595"))) << tool.info().toStdString();
    const QString text = dsCollapsed(tool.text());
    // Zeros print as dashes and amounts as whole rupees in Indian grouping. The totals add down
    // the columns, for example depreciation 15000 + 12750 + 7500 = 35250.
    for (const char* line :
         {"GSTIN : 03ABCDE1234F1Z5", "List Of Fixed Assets - FY 2025-26",
          "Air Conditioner 15% 1,20,000 - - 50,000 70,000 - -",
          "Drill Press 15% - 1,00,000 - - 1,00,000 15,000 85,000",
          "Lathe Machine 15% - - 1,00,000 - 1,00,000 7,500 92,500",
          "Total 2,05,000 1,00,000 1,00,000 50,000 3,55,000 35,250 2,49,750", "Page 1 / 1"})
        EXPECT_TRUE(text.contains(s(line))) << line << "\n" << text.toStdString();

    const ReportSheet sheet = DepreciationSchedulePdfGenerator::sheet(in);
    // Name, GSTIN, title, the empty row, the headings, four assets, the total.
    ASSERT_EQ(sheet.rows.size(), 10u);
    // Name and rate take the first two columns, so column 6 is the fifth amount.
    EXPECT_EQ(sheet.rows[4].at(6), s("As on 31.03.2026 (before dep.)"));
    // Unlike the page, the sheet keeps zeros as 0.00 and leaves out the grouping, with two
    // decimals throughout. Assets start at row 5, so row 6 is the second of them.
    EXPECT_EQ(sheet.rows[6], (QStringList{s("Drill Press"), s("15%"), s("0.00"), s("100000.00"),
                                          s("0.00"), s("0.00"), s("100000.00"), s("15000.00"),
                                          s("85000.00")}));
    EXPECT_EQ(sheet.rows[9].at(0), s("Total"));
    EXPECT_TRUE(sheet.boldRows.count(9));
}

TEST(DepreciationSchedulePdf, ALongScheduleHeadsOnlyItsFirstPage) {
    std::vector<DepreciationScheduleRow> rows;
    // Sixty rows are enough to fill two pages and run onto a third, which gives both a middle and
    // a last page to check.
    for (int i = 0; i < 60; ++i)
        rows.push_back({s("M%1").arg(i), s("Machine %1").arg(i, 2, 10, QLatin1Char('0')), 15,
                        {1000, 0, 0, 0, 1000, 150, 850}});
    const RenderedDocument doc = DepreciationSchedulePdfGenerator::render(dsInput(rows));
    ASSERT_EQ(doc.pages, 3);
    PdfTool tool(doc.bytes);
    EXPECT_TRUE(tool.text(1).contains(s("Shree Ganesh Traders")));
    EXPECT_TRUE(tool.text(1).contains(s("Particulars")));
    // Pages count from 1. Neither the company name nor the column titles may come back on the
    // later ones.
    for (int page : {2, 3}) {
        EXPECT_FALSE(tool.text(page).contains(s("Shree Ganesh Traders"))) << page;
        EXPECT_FALSE(tool.text(page).contains(s("Particulars"))) << page;
    }
    EXPECT_TRUE(tool.text(2).contains(s("Page 2 / 3")));
}
