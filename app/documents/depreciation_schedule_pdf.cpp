/*
 * Lays out a year's fixed-asset schedule as a PDF and as a spreadsheet from one set of lines.
 * lines() makes the rows once for both outputs: render() draws each line's text through dsRow(),
 * while sheet() hands the same lines to the spreadsheet. The totals are not summed on the way;
 * they arrive in the input, and depreciationTotals() works out such sums from the rows.
 * generateAndPrint() passes both builders to the print-or-save step.
 */
#include "documents/depreciation_schedule_pdf.h"

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"

namespace orvanta {

namespace {

const QColor kDsHeaderShade(220, 233, 227);
const QColor kDsTotalShade(238, 238, 238);

// These nine columns must keep the order and number of columnTitles() and of the cells made in
// lines(): name, rate, then seven amounts. The name column has the largest share and is the one
// that gives way.
ReportTable dsTable() {
    ReportTable t;
    t.columns = {{.share = 2.4, .givesWay = true},
                 {.share = 0.7},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1.2, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1.1, .figures = true}};
    t.rules = ReportTable::Rules::grid;
    t.ruleWidth = 0.5;
    t.ruleColor = PdfCommon::kAccent;
    return t;
}

// A row of the schedule as the document sets it: small type in narrow insets.
ReportRow dsRow(const ReportLine& line, const QColor& totalShade) {
    // One entry per column of dsTable(); a new column needs its entry here as well.
    static const std::vector<CellAlign> align = {
        CellAlign::left,  CellAlign::left,  CellAlign::right, CellAlign::right, CellAlign::right,
        CellAlign::right, CellAlign::right, CellAlign::right, CellAlign::right};
    ReportRow row = documentRowOf(line, align, totalShade, Qt::black, totalShade);
    // Only the size and the inset are replaced, so whatever else documentRowOf() set for the line,
    // such as its weight, stays.
    for (ReportCell& cell : row.cells) {
        cell.style.size = 7.5;
        cell.inset = QMarginsF(4, 3, 4, 3);
    }
    return row;
}

}  // namespace

// Sums in whole paise, since doubles would drift over many rows: 0.10 and 0.20 add as 10 + 20 = 30
// and come back as 0.30. No rows give seven zeros.
std::array<double, 7> depreciationTotals(const std::vector<DepreciationScheduleRow>& rows) {
    std::array<qint64, 7> paise{};
    for (const DepreciationScheduleRow& r : rows)
        for (size_t i = 0; i < 7; ++i) paise[i] += money::toPaise(r.amounts[i]);
    std::array<double, 7> out{};
    for (size_t i = 0; i < 7; ++i) out[i] = money::fromPaise(paise[i]);
    return out;
}

QString DepreciationSchedulePdfGenerator::fileName(const QString& financialYear) {
    return QStringLiteral("FixedAssets-") + financialYear + QStringLiteral(".pdf");
}

std::vector<QString> DepreciationSchedulePdfGenerator::columnTitles(const QString& startText,
                                                                    const QString& endText) {
    return {QStringLiteral("Particulars"),
            QStringLiteral("Rate %"),
            QStringLiteral("As on ") + startText,
            QStringLiteral("Addl. >180d"),
            QStringLiteral("Addl. <180d"),
            QStringLiteral("Deletion"),
            QStringLiteral("As on ") + endText + QStringLiteral(" (before dep.)"),
            QStringLiteral("Depreciation"),
            QStringLiteral("WDV as on ") + endText};
}

QString DepreciationSchedulePdfGenerator::amountText(double amount) {
    // Rounds to rupees before testing, so 0.40 prints as "-" and not as "0", while 0.60 rounds to
    // 1 and prints as a figure. A small negative such as -0.40 also becomes "-".
    if (money::toPaise(money::round(amount, 0)) == 0) return QStringLiteral("-");
    return money::formatIndian(amount, 0);
}

QString DepreciationSchedulePdfGenerator::rateText(double rate) {
    return money::fixedText(rate, 0) + QLatin1Char('%');
}

ReportLines DepreciationSchedulePdfGenerator::lines(const std::vector<DepreciationScheduleRow>& rows,
                                                   const std::array<double, 7>& totals,
                                                   const QString& totalLabel,
                                                   QString (*amount)(double)) {
    const int assets = int(rows.size());
    ReportLines out;
    // One more than the assets, for the total; an empty schedule still has that line, at index 0.
    out.count = assets + 1;
    // Lines are made on demand. The rows are held by reference, but the totals, the label and the
    // amount function are copied, so only the rows have to outlive the result.
    out.line = [&rows, totals, totalLabel, amount, assets](int i) {
        const auto figures = [amount](ReportLine& line, const std::array<double, 7>& amounts) {
            // Each figure carries its printed text and its value: with amountText(), 1234.56
            // prints in whole rupees while the value keeps 1234.56 for the sheet.
            for (double a : amounts) line.cells.push_back({amount(a), money::round(a, 2)});
        };
        ReportLine line;
        if (i >= assets) {
            line.look = ReportLineLook::total;
            // The empty second cell stands in for the rate and keeps the seven sums under their
            // own columns.
            line.cells = {ReportLineCell::plain(totalLabel), {}};
            figures(line, totals);
            return line;
        }
        const DepreciationScheduleRow& r = rows[size_t(i)];
        line.cells = {ReportLineCell::plain(r.name), ReportLineCell::plain(rateText(r.rate))};
        figures(line, r.amounts);
        return line;
    };
    return out;
}

RenderedDocument DepreciationSchedulePdfGenerator::render(const DepreciationSchedulePdfInput& in) {
    ReportPaper paper;
    // generateAndPrint() sets landscape again on its page format, and the two must agree.
    paper.landscape = true;
    paper.margin = 20;
    paper.title = QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear;
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead({.companyName = in.companyName,
                      .address = in.address,
                      .gstin = in.gstin,
                      .nameSize = 15,
                      .nameColor = PdfCommon::kAccent});
        f.space(6);
        f.text(QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear,
               {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(8);
    };
    // The titles are an ordinary first row of the body, which is why they appear once and not on
    // each page.
    parts.body = [&in](ReportPageFlow& f) {
        const ReportTable table = dsTable();
        ReportRow titles;
        for (const QString& t : columnTitles(in.startText, in.endText))
            titles.cells.push_back({.text = t, .header = true});
        titles.shade = kDsHeaderShade;
        f.row(table, titles);
        const ReportLines rows =
            lines(in.rows, in.totals, QStringLiteral("Total"), &DepreciationSchedulePdfGenerator::amountText);
        // The row index runs to rows.count, so the total line is drawn by the same call as the
        // assets.
        for (int i = 0; i < rows.count; ++i) f.row(table, dsRow(rows.line(i), kDsTotalShade));
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet DepreciationSchedulePdfGenerator::sheet(const DepreciationSchedulePdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin,
                      QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear);
    std::vector<SheetValue> head;
    for (const QString& t : columnTitles(in.startText, in.endText)) head.emplace_back(t);
    sheet.add(head, true);
    // The sheet takes the same label and amount function as render(), so both outputs hold the
    // same lines in the same order.
    addLinesToSheet(sheet, lines(in.rows, in.totals, QStringLiteral("Total"),
                                 &DepreciationSchedulePdfGenerator::amountText));
    return sheet;
}

QCoro::Task<> DepreciationSchedulePdfGenerator::generateAndPrint(DepreciationSchedulePdfInput in) {
    const QString name = fileName(in.financialYear);
    PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    format.landscape = true;
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return render(in).bytes; };
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
