/*
 * Turns a computed balance sheet into rows once, in table(), and writes those rows in two ways:
 * render() draws them on pages and sheet() puts them in a spreadsheet, so both outputs carry the
 * same figures. table() makes the two sides equally long, and both writers rely on that by walking
 * them with one index. The small helpers above them build rows and cells and hold no state.
 * generateAndPrint() wraps both writers as callbacks for PdfCommon::printAndSave.
 */
#include "reports/balancesheet/balance_sheet_pdf.h"

#include <algorithm>

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// The screen's bsTintColours uses the same two shades (#FFEBEE and #FFF3E0) for loss and
// difference lines; changing one place alone makes page and screen differ.
const QColor kBsLossFill(0xFF, 0xEB, 0xEE);
const QColor kBsDiffFill(0xFF, 0xF3, 0xE0);
const QString kBsAnnexureNote = QStringLiteral("(As Per Annexure)");

using BsRow = BalanceSheetPdfGenerator::Row;

BsRow bsHeadingRow(const QString& title, double total) {
    return {.label = title, .amount = total, .bold = true};
}

BsRow bsAnnexureRow(const QString& title, double total) {
    return {.label = title, .amount = total, .bold = true, .note = kBsAnnexureNote};
}

void bsAppendRows(std::vector<BsRow>& side, const std::vector<BsRow>& rows) {
    side.insert(side.end(), rows.begin(), rows.end());
}

// Rows given to this table need four cells in this order: liability label, amount, asset label,
// amount. Both halves use the same shares, so neither side is wider.
ReportTable bsPdfTable() {
    ReportTable t;
    t.columns = {{.share = 3, .givesWay = true}, {.share = 1.2, .figures = true},
                 {.share = 3, .givesWay = true}, {.share = 1.2, .figures = true}};
    t.rules = ReportTable::Rules::grid;
    t.ruleWidth = 0.5;
    t.ruleColor = PdfCommon::kAccent;
    return t;
}

ReportRow bsTitleRow() {
    ReportRow r;
    for (const char* title : {"LIABILITIES", "Amount (Rs.)", "ASSETS", "Amount (Rs.)"})
        r.cells.push_back({.text = QString::fromUtf8(title), .header = true});
    r.shade = PdfCommon::kBand;
    return r;
}

// Items stand apart from headings by a smaller size (8.0 against 8.5) and a deeper left inset (14
// against 6).
ReportCell bsLabelCell(const BsRow& row) {
    ReportCell c;
    c.text = row.label;
    c.style = PdfTextStyle{.size = row.indented ? 8.0 : 8.5, .bold = row.bold};
    c.inset = QMarginsF(row.indented ? 14 : 6, 3, 6, 3);
    c.note = row.note;
    return c;
}

ReportCell bsAmountCell(const BsRow& row) {
    ReportCell c;
    // Without an amount the text stays empty, so filler rows and the blank half of the difference
    // row show nothing instead of a zero.
    if (row.amount) c.text = ReportFormat::formatIndianAmount(*row.amount);
    c.align = CellAlign::right;
    c.style = PdfTextStyle{.size = 8.5, .bold = row.bold};
    c.inset = QMarginsF(6, 3, 6, 3);
    return c;
}

// The sheet's label: indented by four blanks, the note after a blank, no trailing blanks.
QString bsSheetLabel(const BsRow& row) {
    // A block titled "Creditors" with the annexure note gives "Creditors (As Per Annexure)"; a
    // filler row, with neither label nor note, gives an empty string.
    QString text = (row.indented ? QStringLiteral("    ") : QString()) + row.label;
    if (!row.note.isEmpty()) text += QLatin1Char(' ') + row.note;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    return text;
}

}  // namespace

QString BalanceSheetPdfGenerator::fileName(const QString& asOnText) {
    // An as-on text of 31/03/2025 gives "BalanceSheet-31-03-2025.pdf"; a slash left in would be
    // read as a folder separator.
    QString name = QStringLiteral("BalanceSheet-") + asOnText + QStringLiteral(".pdf");
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

std::vector<BsRow> BalanceSheetPdfGenerator::_headingWithItems(const BSHeading& heading,
                                                                bool liabilities) {
    // Item names come straight from nameEn, whereas the screen's bssLabel prefers textKey, so
    // these rows do not follow the chosen language. Heading and items pass the same side flag to
    // bsShownOnSide, which keeps their signs consistent.
    std::vector<BsRow> rows{bsHeadingRow(heading.title, bsShownOnSide(heading.net, liabilities))};
    for (const BSLineItem& item : heading.items)
        rows.push_back({.label = item.nameEn,
                        .amount = bsShownOnSide(item.net, liabilities),
                        .indented = true});
    return rows;
}

std::vector<BsRow> BalanceSheetPdfGenerator::_subGroupRows(const BSSubGroup& block,
                                                           bool liabilities) {
    const double shown = bsShownOnSide(block.net, liabilities);
    // The items of an annexure block are left out and its total alone is kept, so the note tells
    // the reader where the detail is.
    if (block.asPerAnnexure) return {bsAnnexureRow(block.title, shown)};
    std::vector<BsRow> rows{bsHeadingRow(block.title, shown)};
    for (const BSLineItem& item : block.items)
        rows.push_back({.label = item.nameEn,
                        .amount = bsShownOnSide(item.net, liabilities),
                        .indented = true});
    return rows;
}

BalanceSheetPdfGenerator::Table BalanceSheetPdfGenerator::table(const BalanceSheetPdfInput& in) {
    const BalanceSheetResult& r = in.result;
    const double p = r.currentYearProfit;
    const QString resultLabel = QStringLiteral("Profit & Loss (Current Year)");
    Table t;
    bsAppendRows(t.liabilities, _headingWithItems(r.capital, true));
    if (!r.profitLossAccount.items.empty())
        bsAppendRows(t.liabilities, _headingWithItems(r.profitLossAccount, true));
    // A profit stands with the liabilities and a loss with the assets, there as a positive figure:
    // a result of -500 becomes an asset row of 500. Exactly zero adds no row to either side.
    if (p > 0)
        t.liabilities.push_back(
            {.label = resultLabel, .amount = p, .bold = true, .fill = PdfCommon::kBand});
    bsAppendRows(t.liabilities, _headingWithItems(r.loans, true));
    for (const BSSubGroup& block : in.liabilitiesAnnexure)
        bsAppendRows(t.liabilities, _subGroupRows(block, true));

    if (p < 0)
        t.assets.push_back({.label = resultLabel, .amount = -p, .bold = true, .fill = kBsLossFill});
    t.assets.push_back(bsAnnexureRow(r.fixedAssets.title, r.fixedAssets.net));
    // The test looks at the total, while the heading row shows the net. A settled or negative
    // total leaves investments out altogether.
    if (!money::isSettled(r.investments.total) && r.investments.total > 0)
        bsAppendRows(t.assets, _headingWithItems(r.investments, false));
    for (const BSSubGroup& block : in.assetsAnnexure)
        bsAppendRows(t.assets, _subGroupRows(block, false));

    // Padding must come before the difference and total rows, so that these share a line on both
    // sides. With 9 liability rows and 6 asset rows, the assets get three empty ones.
    const size_t rows = std::max(t.liabilities.size(), t.assets.size());
    t.liabilities.resize(rows);
    t.assets.resize(rows);
    const double l = r.totalLiabilities;
    const double a = r.totalAssets;
    // The difference goes to the smaller side to bring it up to the larger. Liabilities of 1000
    // and assets of 1200 give 200 at the left, the same label without an amount at the right, and
    // 1200 as both totals.
    if (!money::withinMilli(l, a, 5)) {
        BsRow left{.label = QStringLiteral("Diff in Books"), .bold = true, .fill = kBsDiffFill};
        BsRow right = left;
        if (a > l)
            left.amount = a - l;
        else
            right.amount = l - a;
        t.liabilities.push_back(left);
        t.assets.push_back(right);
    }
    const BsRow total{.label = QStringLiteral("Total"),
                      .amount = std::max(l, a),
                      .bold = true,
                      .fill = PdfCommon::kBand};
    t.liabilities.push_back(total);
    t.assets.push_back(total);
    return t;
}

RenderedDocument BalanceSheetPdfGenerator::render(const BalanceSheetPdfInput& in) {
    const Table t = table(in);
    ReportPaper paper;
    paper.margin = 20;
    paper.title = QStringLiteral("Balance Sheet");
    ReportPageFlow::Parts parts;
    // The parts hold references to the input and the table, so they must not be kept beyond this
    // call.
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead({.companyName = in.companyName,
                      .address = in.address,
                      .gstin = in.gstin,
                      .nameColor = PdfCommon::kAccent});
        f.space(6);
        f.text(QStringLiteral("Balance Sheet"), {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.text(QStringLiteral("As at ") + in.asOnText, {.size = 9}, Qt::AlignHCenter);
        f.space(8);
        f.row(bsPdfTable(), bsTitleRow());
    };
    parts.laterPageHeading = [](ReportPageFlow& f) { f.row(bsPdfTable(), bsTitleRow()); };
    parts.body = [&t](ReportPageFlow& f) {
        const ReportTable table = bsPdfTable();
        for (size_t i = 0; i < t.liabilities.size(); ++i) {
            const BsRow& left = t.liabilities[i];
            const BsRow& right = t.assets[i];
            ReportRow row;
            row.cells = {bsLabelCell(left), bsAmountCell(left), bsLabelCell(right),
                         bsAmountCell(right)};
            // A table row has a single shade, and the left side's fill wins when both sides have
            // one. A profit row therefore also tints the asset cells beside it.
            row.shade = left.fill ? left.fill : right.fill;
            f.row(table, row);
        }
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet BalanceSheetPdfGenerator::sheet(const BalanceSheetPdfInput& in) {
    const Table t = table(in);
    ReportSheet sheet(in.companyName, in.address, in.gstin, QStringLiteral("Balance Sheet"),
                      {QStringLiteral("As at ") + in.asOnText});
    sheet.add({QStringLiteral("LIABILITIES"), QStringLiteral("Amount (Rs.)"),
               QStringLiteral("ASSETS"), QStringLiteral("Amount (Rs.)")},
              true);
    // A missing amount becomes an empty SheetValue, which keeps it distinct from a real 0.
    const auto amount = [](const BsRow& r) { return r.amount ? SheetValue(*r.amount) : SheetValue(); };
    for (size_t i = 0; i < t.liabilities.size(); ++i) {
        const BsRow& left = t.liabilities[i];
        const BsRow& right = t.assets[i];
        sheet.add({bsSheetLabel(left), amount(left), bsSheetLabel(right), amount(right)},
                  left.fill.has_value() || right.fill.has_value());
    }
    return sheet;
}

// The input is taken by value because the coroutine needs it after the caller's own copy may be
// gone. Each callback holds another copy and builds the table afresh when it runs.
QCoro::Task<> BalanceSheetPdfGenerator::generateAndPrint(BalanceSheetPdfInput in) {
    const QString name = fileName(in.asOnText);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return render(in).bytes; };
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
