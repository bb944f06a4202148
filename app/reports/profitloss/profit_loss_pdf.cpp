/*
 * Turns a computed result into two debit and credit tables, drawn as a document or written as a
 * spreadsheet. trading and profitLoss collect the rows and totals as PlPdfSides, and both outputs
 * start from these. render passes them through levelled, while sheet uses plSheetSide, which does
 * its own padding, difference and total. No state is kept between calls. generateAndPrint hands
 * the two outputs to the print step as callbacks.
 */
#include "reports/profitloss/profit_loss_pdf.h"

#include <algorithm>
#include <cmath>

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QColor kPlBand(0xDC, 0xE9, 0xE3);
const QColor kPlDiffFill(0xFF, 0xF3, 0xE0);
const QColor kPlGreen(0x1B, 0x4D, 0x3E);

// The sign is tested on the converted amount, so a floating point remainder that converts to 0 is
// neither profit nor loss and adds no result row.
bool plPdfPositive(double amount) { return money::toMilli(amount) > 0; }
bool plPdfNegative(double amount) { return money::toMilli(amount) < 0; }

PlPdfRow plStockRow(const char* label, double amount) {
    return {QString::fromLatin1(label), amount, false, false, std::nullopt};
}

// The fill does more than colour the row: plSheetSide reads it to decide which spreadsheet rows
// are bold.
PlPdfRow plResultRow(const char* label, double amount) {
    return {QString::fromLatin1(label), amount, false, true, kPlBand};
}

void plAppend(std::vector<PlPdfRow>& side, std::vector<PlPdfRow> rows) {
    side.insert(side.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

// Flipped lines stand on the side opposite their heading, so they have no heading row above them
// here and are not indented.
std::vector<PlPdfRow> plFlippedRows(const PLHeading& heading) {
    std::vector<PlPdfRow> rows;
    for (const PLLineItem& item : heading.flippedItems)
        rows.push_back({item.nameEn, item.amount, false, false, std::nullopt});
    return rows;
}

QString plPeriodLine(const QString& periodEnd) {
    return QStringLiteral("For the period ending ") + periodEnd;
}

// Both halves use the same shares, 3 for a label and 1.2 for an amount, so the debit and credit
// columns mirror each other.
ReportTable plTable() {
    ReportTable t;
    t.columns = {{.share = 3, .givesWay = true}, {.share = 1.2, .figures = true},
                 {.share = 3, .givesWay = true}, {.share = 1.2, .figures = true}};
    t.rules = ReportTable::Rules::grid;
    t.ruleWidth = 0.5;
    t.ruleColor = kPlGreen;
    return t;
}

ReportCell plLabelCell(const PlPdfRow& row) {
    return {.text = row.label,
            .style = {.size = row.indented ? 8.0 : 8.5, .bold = row.bold},
            .inset = QMarginsF(row.indented ? 14 : 6, 3, 6, 3)};
}

// A row without an amount prints an empty cell, while an amount of zero is still formatted and
// printed.
ReportCell plAmountCell(const PlPdfRow& row) {
    return {.text = row.amount ? ReportFormat::formatIndianAmount(*row.amount) : QString(),
            .align = CellAlign::right,
            .style = {.size = 8.5, .bold = row.bold},
            .inset = QMarginsF(6, 3, 6, 3)};
}

void plSideBySide(ReportPageFlow& f, const PlPdfSides& sides) {
    const ReportTable table = plTable();
    ReportRow header;
    for (const char* title : {"DEBIT", "Amount (Rs.)", "CREDIT", "Amount (Rs.)"})
        header.cells.push_back({.text = QString::fromLatin1(title), .header = true});
    header.shade = kPlBand;
    f.row(table, header);
    // levelled returns both lists at the same length, which is what lets one index serve both
    // sides below.
    const auto [debit, credit] = ProfitLossPdfGenerator::levelled(sides);
    for (size_t i = 0; i < debit.size(); ++i) {
        ReportRow row;
        row.cells = {plLabelCell(debit[i]), plAmountCell(debit[i]), plLabelCell(credit[i]),
                     plAmountCell(credit[i])};
        // A table row has one shade for all four cells, and the debit fill wins. A Gross Profit
        // row on the debit side therefore also shades the credit cells beside it.
        row.shade = debit[i].fill ? debit[i].fill : credit[i].fill;
        f.row(table, row);
    }
    f.endTable();
}

// A sheet cell gets no inset here, so four leading spaces stand in for the indent of the drawn
// table.
QString plSheetLabel(const PlPdfRow& row) {
    return row.indented ? QStringLiteral("    ") + row.label : row.label;
}

SheetValue plSheetAmount(const std::optional<double>& amount) {
    return amount ? SheetValue(*amount) : SheetValue();
}

// Pads and closes the table itself instead of calling levelled, so a change to the tolerance, the
// difference row or the total has to be made in both places.
void plSheetSide(ReportSheet& sheet, const PlPdfSides& sides) {
    sheet.add({QStringLiteral("DEBIT"), QStringLiteral("Amount (Rs.)"), QStringLiteral("CREDIT"),
               QStringLiteral("Amount (Rs.)")},
              true);
    const size_t n = std::max(sides.debit.size(), sides.credit.size());
    for (size_t i = 0; i < n; ++i) {
        // The shorter side runs out first. From there its pointer is null and its cells are left
        // empty.
        const PlPdfRow* d = i < sides.debit.size() ? &sides.debit[i] : nullptr;
        const PlPdfRow* c = i < sides.credit.size() ? &sides.credit[i] : nullptr;
        // The bold flag covers the whole sheet row, so it follows the filled result rows of either
        // side. A heading row is bold but has no fill and does not set it.
        const bool bold = (d && d->fill) || (c && c->fill);
        sheet.add({d ? SheetValue(plSheetLabel(*d)) : SheetValue(QString()),
                   d ? plSheetAmount(d->amount) : SheetValue(),
                   c ? SheetValue(plSheetLabel(*c)) : SheetValue(QString()),
                   c ? plSheetAmount(c->amount) : SheetValue()},
                  bold);
    }
    // With a debit total of 1000 and a credit total of 1200, the gap of 200 goes into the debit
    // amount, the credit amount stays blank, and both totals read 1200.
    if (!money::withinMilli(sides.debitTotal, sides.creditTotal, 5)) {
        const double gap = std::abs(sides.debitTotal - sides.creditTotal);
        const bool debitSmaller = money::toMilli(sides.debitTotal) < money::toMilli(sides.creditTotal);
        sheet.add({QStringLiteral("Diff in Books"), debitSmaller ? SheetValue(gap) : SheetValue(),
                   QStringLiteral("Diff in Books"), debitSmaller ? SheetValue() : SheetValue(gap)},
                  true);
    }
    const double total = std::max(sides.debitTotal, sides.creditTotal);
    sheet.add({QStringLiteral("Total"), total, QStringLiteral("Total"), total}, true);
    // The empty row separates this table from whatever is added after it.
    sheet.add({});
}

}  // namespace

QString ProfitLossPdfGenerator::fileName(const QString& periodEnd) {
    QString name = QStringLiteral("ProfitLoss-") + periodEnd + QStringLiteral(".pdf");
    // A slash would read as a folder separator in a file name, so 31/03/2025 gives
    // ProfitLoss-31-03-2025.pdf.
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

std::vector<PlPdfRow> ProfitLossPdfGenerator::_headingRows(const PLHeading& heading) {
    // The heading row is added even when the total is zero and there are no lines, whereas the
    // screen leaves out some headings without a positive total.
    std::vector<PlPdfRow> rows{{heading.title, heading.total, false, true, std::nullopt}};
    for (const PLLineItem& item : heading.items)
        rows.push_back({item.nameEn, item.amount, true, false, std::nullopt});
    return rows;
}

PlPdfSides ProfitLossPdfGenerator::trading(const ProfitLossResult& r) {
    PlPdfSides s;
    s.debit.push_back(plStockRow("Opening Stock", r.openingStock));
    plAppend(s.debit, _headingRows(r.purchase));
    plAppend(s.debit, _headingRows(r.directExpenses));
    plAppend(s.debit, plFlippedRows(r.sales));
    plAppend(s.debit, plFlippedRows(r.directIncome));
    // A gross profit balances the debit side and a gross loss the credit side. The loss is held as
    // a negative figure and negated for display, so -250 prints as a Gross Loss of 250. At most
    // one of the two rows appears.
    if (plPdfPositive(r.grossProfit)) s.debit.push_back(plResultRow("Gross Profit", r.grossProfit));

    s.credit.push_back(plStockRow("Closing Stock", r.closingStock));
    plAppend(s.credit, _headingRows(r.sales));
    plAppend(s.credit, _headingRows(r.directIncome));
    plAppend(s.credit, plFlippedRows(r.purchase));
    plAppend(s.credit, plFlippedRows(r.directExpenses));
    if (plPdfNegative(r.grossProfit)) s.credit.push_back(plResultRow("Gross Loss", -r.grossProfit));
    // The totals come from ProfitLossTotals and are not summed from the rows above. A row added or
    // moved here leaves them unchanged, so the two must be kept in step.
    const ProfitLossTotals t = ProfitLossTotals::of(r);
    s.debitTotal = t.tradingDebit;
    s.creditTotal = t.tradingCredit;
    return s;
}

PlPdfSides ProfitLossPdfGenerator::profitLoss(const ProfitLossResult& r) {
    PlPdfSides s;
    plAppend(s.debit, _headingRows(r.indirectExpenses));
    plAppend(s.debit, plFlippedRows(r.indirectIncome));
    // The gross result of the trading table enters this one on the opposite side: a loss on the
    // debit side here, a profit on the credit side below.
    if (plPdfNegative(r.grossProfit))
        s.debit.push_back({QStringLiteral("Gross Loss b/d"), -r.grossProfit, false, false, std::nullopt});
    if (plPdfPositive(r.netProfit)) s.debit.push_back(plResultRow("Nett Profit", r.netProfit));

    if (plPdfPositive(r.grossProfit))
        s.credit.push_back({QStringLiteral("Gross Profit b/d"), r.grossProfit, false, false, std::nullopt});
    plAppend(s.credit, _headingRows(r.indirectIncome));
    plAppend(s.credit, plFlippedRows(r.indirectExpenses));
    if (plPdfNegative(r.netProfit)) s.credit.push_back(plResultRow("Nett Loss", -r.netProfit));
    const ProfitLossTotals t = ProfitLossTotals::of(r);
    s.debitTotal = t.plDebit;
    s.creditTotal = t.plCredit;
    return s;
}

std::pair<std::vector<PlPdfRow>, std::vector<PlPdfRow>> ProfitLossPdfGenerator::levelled(
    const PlPdfSides& sides) {
    std::vector<PlPdfRow> debit = sides.debit;
    std::vector<PlPdfRow> credit = sides.credit;
    const size_t n = std::max(debit.size(), credit.size());
    // Padding has to come before the closing rows are appended, or the totals would not line up.
    // With 5 debit and 3 credit rows, credit gains 2 default rows that have no label, amount or
    // fill.
    debit.resize(n);
    credit.resize(n);
    if (!money::withinMilli(sides.debitTotal, sides.creditTotal, 5)) {
        const double gap = std::abs(sides.debitTotal - sides.creditTotal);
        const bool debitSmaller = money::toMilli(sides.debitTotal) < money::toMilli(sides.creditTotal);
        // Both sides get the label and the fill, and only the smaller side gets the amount, so the
        // pair reads as one band across the table.
        const auto diff = [gap](bool carries) {
            return PlPdfRow{QStringLiteral("Diff in Books"),
                            carries ? std::optional<double>(gap) : std::nullopt, false, true,
                            kPlDiffFill};
        };
        debit.push_back(diff(debitSmaller));
        credit.push_back(diff(!debitSmaller));
    }
    // The larger total holds for both sides, because the smaller one plus the gap in its
    // difference row equals it.
    const double total = std::max(sides.debitTotal, sides.creditTotal);
    debit.push_back({QStringLiteral("Total"), total, false, true, kPlBand});
    credit.push_back({QStringLiteral("Total"), total, false, true, kPlBand});
    return {std::move(debit), std::move(credit)};
}

RenderedDocument ProfitLossPdfGenerator::render(const ProfitLossPdfInput& in) {
    ReportPaper paper;
    paper.margin = 20;
    paper.title = QStringLiteral("Profit & Loss A/c");
    ReportPageFlow::Parts parts;
    // The callbacks hold a reference to in, so they must not be kept beyond this call.
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead({.companyName = in.companyName,
                      .address = in.address,
                      .gstin = in.gstin,
                      .nameColor = kPlGreen});
        f.space(6);
        f.text(QStringLiteral("Profit & Loss A/c"), {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.text(plPeriodLine(in.periodEnd), {.size = 9}, Qt::AlignHCenter);
        f.space(8);
    };
    parts.body = [&in](ReportPageFlow& f) {
        plSideBySide(f, trading(in.result));
        f.space(14);
        plSideBySide(f, profitLoss(in.result));
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet ProfitLossPdfGenerator::sheet(const ProfitLossPdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin, QStringLiteral("Profit & Loss A/c"),
                      {plPeriodLine(in.periodEnd)});
    plSheetSide(sheet, trading(in.result));
    plSheetSide(sheet, profitLoss(in.result));
    return sheet;
}

// The input is taken by value so that the coroutine owns it; a reference could dangle once the
// caller goes on after a suspension.
QCoro::Task<> ProfitLossPdfGenerator::generateAndPrint(ProfitLossPdfInput in) {
    const QString name = fileName(in.periodEnd);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return render(in).bytes; };
    // Each callback captures its own copy of the input and builds its output only when the print
    // step calls it.
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
