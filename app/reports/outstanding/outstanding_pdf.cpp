/*
 * Builds the group summary and the ageing statement, each as a paged document and as a
 * spreadsheet. The two print coroutines choose the file name and page format, wrap the document
 * and the sheet in builder callbacks and hand all of it to the shared print-and-save step. The
 * summary's document and sheet each lay out their own rows but share one total. The ageing
 * document and sheet both draw on one line source, so their rows and totals cannot drift apart.
 * Ageing columns are matched by position, so titles, widths, alignments and amounts must keep the
 * same order.
 */
#include "reports/outstanding/outstanding_pdf.h"

#include <QtGui/QPageSize>

#include <cmath>

#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QString kSummaryTitle = QStringLiteral("Group Balances");
const QString kAgeingTitle = QStringLiteral("Outstanding Ageing Analysis");

// The name is taken by value, so the replacements edit a copy. "Outstanding-Sundry
// Debtors-31/03/2025.pdf" becomes "Outstanding-Sundry_Debtors-31-03-2025.pdf"; other characters
// pass through unchanged.
QString cleanedName(QString name) {
    return name.replace(QLatin1Char(' '), QLatin1Char('_'))
        .replace(QLatin1Char('/'), QLatin1Char('-'));
}

// The size of a balance and its side: "9,280.00 Dr".
QString sizeWithSide(double balance) {
    // The sign is dropped from the figure because the Dr or Cr after it already tells the side.
    return ReportFormat::formatIndianAmount(std::fabs(balance)) + QLatin1Char(' ') +
           ReportFormat::drCr(balance);
}

// Balances are added with their signs, so opposite sides offset each other: 500 and -200 give 300,
// not 700. No rows give 0.
double summaryTotalOf(const std::vector<PartyBalance>& rows) {
    double total = 0;
    for (const PartyBalance& r : rows) total += r.balance;
    return total;
}

ReportRow headerRowOf(const std::vector<QString>& titles) {
    ReportRow r;
    for (const QString& t : titles) r.cells.push_back({.text = t, .header = true});
    r.shade = PdfCommon::kBand;
    return r;
}

// ---- summary

ReportTable summaryTable() {
    ReportTable t;
    // Three columns, in the order the heading, party rows and grand total fill their cells:
    // serial, name, balance. The name is the column that gives way.
    t.columns = {{.share = 0, .fixed = 30}, {.share = 3, .givesWay = true}, {.share = 1.5, .figures = true}};
    t.rules = ReportTable::Rules::grid;
    return t;
}

// ---- ageing

const std::vector<QString>& ageingTitles() {
    // Nine titles, shared by the document's heading row and the spreadsheet. A column added here
    // also needs a width in ageingTable, an alignment in ageingAlign and a value in ageingAmounts.
    static const std::vector<QString> titles = {
        QStringLiteral("S.No."), QStringLiteral("Party Name"), QStringLiteral("0-30"),
        QStringLiteral("31-60"), QStringLiteral("61-90"),      QStringLiteral("Above 90"),
        QStringLiteral("Total"), QStringLiteral("On Account"), QStringLiteral("Net Bal")};
    return titles;
}

// The caller picks the rules because the heading is drawn with a full grid and the body only with
// lines between rows. Both take their widths from here, which keeps the headings above their
// figures.
ReportTable ageingTable(ReportTable::Rules rules) {
    ReportTable t;
    t.columns = {{.share = 0, .fixed = 28},
                 {.share = 2.2, .givesWay = true},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1, .figures = true},
                 {.share = 1.2, .figures = true},
                 {.share = 1.2, .figures = true},
                 {.share = 1.2, .figures = true}};
    t.rules = rules;
    return t;
}

// Adds each stored figure on its own. The buckets' total is not summed here, because
// bucketsTotal() is asked of the finished record instead, just as for a single party.
PartyAgeing ageingTotalOf(const std::vector<PartyAgeing>& rows) {
    PartyAgeing t;
    for (const PartyAgeing& r : rows) {
        t.upTo30 += r.upTo30;
        t.days31To60 += r.days31To60;
        t.days61To90 += r.days61To90;
        t.above90 += r.above90;
        t.onAccount += r.onAccount;
        t.netBalance += r.netBalance;
    }
    return t;
}

// The seven figures that follow the serial and the name. ageingLines picks the bold ones by their
// index in this list, so a change of order must be made there too.
std::vector<double> ageingAmounts(const PartyAgeing& a) {
    return {a.upTo30,         a.days31To60, a.days61To90, a.above90,
            a.bucketsTotal(), a.onAccount,  a.netBalance};
}

// One entry per column: the serial and the name to the left, the seven amounts to the right.
const std::vector<CellAlign>& ageingAlign() {
    static const std::vector<CellAlign> align = {
        CellAlign::left,  CellAlign::left,  CellAlign::right, CellAlign::right, CellAlign::right,
        CellAlign::right, CellAlign::right, CellAlign::right, CellAlign::right};
    return align;
}

// Used on the first page and on later pages alike. The table is ended straight away because the
// body rows belong to a separate table with different rules.
void ageingHeadingRow(ReportPageFlow& f) {
    f.row(ageingTable(ReportTable::Rules::grid), headerRowOf(ageingTitles()));
    f.endTable();
}

}  // namespace

void OutstandingPdfGenerator::_letterhead(ReportPageFlow& f, const QString& address,
                                          const QString& gstin, const QString& companyName,
                                          const QString& title) {
    f.letterhead({.companyName = companyName,
                  .address = address,
                  .gstin = gstin,
                  .nameColor = PdfCommon::kAccent});
    f.space(8);
    f.text(title, {.size = 12, .bold = true}, Qt::AlignHCenter);
    f.space(6);
}

ReportLines OutstandingPdfGenerator::ageingLines(const std::vector<PartyAgeing>& rows) {
    const PartyAgeing totals = ageingTotalOf(rows);
    const int parties = int(rows.size());
    ReportLines out;
    out.count = parties + 1;
    // The totals are copied into the callback because they are local to this function, while the
    // rows are only referenced and must stay alive as long as lines are asked for.
    out.line = [&rows, totals, parties](int i) {
        const bool total = i >= parties;
        const PartyAgeing& a = total ? totals : rows[size_t(i)];
        ReportLine line;
        if (total) {
            line.look = ReportLineLook::total;
            // The empty first cell stands in for the serial, so that "Total" falls under the party
            // names and the amounts stay in their columns.
            line.cells = {{}, ReportLineCell::plain(QStringLiteral("Total"))};
        } else {
            ReportLineCell name = ReportLineCell::plain(a.partyName);
            // Only party names are links; the total line has no bills of its own to open.
            name.link = true;
            line.cells = {ReportLineCell::serial(i + 1), name};
        }
        const std::vector<double> amounts = ageingAmounts(a);
        for (size_t k = 0; k < amounts.size(); ++k) {
            ReportLineCell cell = ReportLineCell::amount(amounts[k]);
            cell.bold = k == 4 || k == 6;  // the buckets' total and the net balance
            line.cells.push_back(cell);
        }
        return line;
    };
    return out;
}

QString OutstandingPdfGenerator::summaryFileName(const QString& groupLabel,
                                                 const QString& dateText) {
    return cleanedName(QStringLiteral("Outstanding-") + groupLabel + QLatin1Char('-') + dateText +
                       QStringLiteral(".pdf"));
}

QString OutstandingPdfGenerator::ageingFileName(const QString& groupLabel,
                                                const QString& dateText) {
    return cleanedName(QStringLiteral("Outstanding-Ageing-") + groupLabel + QLatin1Char('-') +
                       dateText + QStringLiteral(".pdf"));
}

PageFormat OutstandingPdfGenerator::landscapeA4() {
    PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    const QSizeF mm = format.pageSize.size(QPageSize::Millimeter);
    // The sides are swapped only when the page is upright, so a format that is already wide is
    // left as it is. 210 x 297 mm becomes 297 x 210 mm. ExactMatch does not match across
    // orientations, so the turned size is not taken for upright A4 again.
    if (mm.width() < mm.height())
        format.pageSize = QPageSize(QSizeF(mm.height(), mm.width()), QPageSize::Millimeter,
                                    QStringLiteral("A4 Landscape"), QPageSize::ExactMatch);
    return format;
}

RenderedDocument OutstandingPdfGenerator::renderSummary(const OutstandingPrintHead& head,
                                                        const std::vector<PartyBalance>& rows) {
    const double total = summaryTotalOf(rows);
    bool anyCredit = false;
    // One balance below zero is enough to change the heading of the amount column from "Debit" to
    // "Balance", since "Debit" would then be untrue for that row. With no rows the heading stays
    // "Debit".
    for (const PartyBalance& r : rows)
        anyCredit = anyCredit || ReportFormat::isBelowZero(r.balance);
    ReportPaper paper;
    paper.title = kSummaryTitle;
    paper.margin = 24;
    ReportPageFlow::Parts parts;
    // The callbacks hold references to the caller's arguments, which is enough because they are
    // used by the render call at the end of this function.
    parts.firstPageHeading = [&head](ReportPageFlow& f) {
        _letterhead(f, head.address, head.gstin, head.companyName, kSummaryTitle);
    };
    parts.body = [&head, &rows, total, anyCredit](ReportPageFlow& f) {
        f.textPair(QStringLiteral("Group : ") + head.groupLabel, {.size = 10, .bold = true},
                   QStringLiteral("At the End of : ") + head.dateText, {.size = 9});
        f.space(8);
        const ReportTable table = summaryTable();
        f.row(table,
              headerRowOf({QStringLiteral("S.No."), QStringLiteral("Account/Group"),
                           anyCredit ? QStringLiteral("Balance") : QStringLiteral("Debit")}));
        // Counted inside the callback, so numbering starts at 1 whenever the body is drawn.
        int serial = 0;
        for (const PartyBalance& r : rows) {
            ReportRow row;
            row.cells = {{.text = QString::number(++serial)},
                         {.text = r.partyName},
                         {.text = sizeWithSide(r.balance), .align = CellAlign::right}};
            f.row(table, row);
        }
        const PdfTextStyle bold{.bold = true};
        ReportRow last;
        // The grand total shows only the size of the net sum; its side appears in the closing line
        // below the table. Balances of 500 and -200 print 300.00 here.
        last.cells = {{},
                      {.text = QStringLiteral("Grand Total"), .style = bold},
                      {.text = ReportFormat::formatIndianAmount(std::fabs(total)),
                       .align = CellAlign::right,
                       .style = bold}};
        last.shade = PdfCommon::kBand;
        f.row(table, last);
        f.space(10);
        f.text(QStringLiteral("Balance : Rs. ") + sizeWithSide(total), {.size = 10, .bold = true});
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet OutstandingPdfGenerator::summarySheet(const OutstandingPrintHead& head,
                                                  const std::vector<PartyBalance>& rows) {
    ReportSheet sheet(head.companyName, head.address, head.gstin, kSummaryTitle,
                      {QStringLiteral("Group : ") + head.groupLabel,
                       QStringLiteral("At the End of : ") + head.dateText});
    // Unlike the document, the sheet puts the side in a column of its own, which leaves the
    // balance cell a plain number.
    sheet.add({QStringLiteral("S.No."), QStringLiteral("Account/Group"),
               QStringLiteral("Balance (Rs.)"), QStringLiteral("Dr/Cr")},
              true);
    qint64 serial = 0;
    for (const PartyBalance& r : rows)
        sheet.add({++serial, r.partyName, std::fabs(r.balance), ReportFormat::drCr(r.balance)});
    const double total = summaryTotalOf(rows);
    // The empty value fills the serial column, so the label and the total line up with the party
    // rows above.
    sheet.add(
        {SheetValue(), QStringLiteral("Grand Total"), std::fabs(total), ReportFormat::drCr(total)},
        true);
    return sheet;
}

RenderedDocument OutstandingPdfGenerator::renderAgeing(const OutstandingPrintHead& head,
                                                       const std::vector<PartyAgeing>& rows) {
    const PartyAgeing totals = ageingTotalOf(rows);
    ReportPaper paper;
    paper.title = kAgeingTitle;
    // Must agree with the turned page format that generateAgeingAndPrint passes to the print step.
    paper.landscape = true;
    paper.margin = 20;
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&head](ReportPageFlow& f) {
        _letterhead(f, head.address, head.gstin, head.companyName, kAgeingTitle);
        f.textPair(QStringLiteral("Group : ") + head.groupLabel, {.size = 10, .bold = true},
                   QStringLiteral("As on : ") + head.dateText, {.size = 9});
        f.space(6);
        ageingHeadingRow(f);
    };
    // Later pages repeat only the column headings, without the letterhead, group and date.
    parts.laterPageHeading = [](ReportPageFlow& f) { ageingHeadingRow(f); };
    parts.body = [&rows, &totals](ReportPageFlow& f) {
        // Lines between rows only, unlike the gridded heading, which was closed as its own table.
        const ReportTable table = ageingTable(ReportTable::Rules::betweenRows);
        const ReportLines lines = ageingLines(rows);
        // The last line is the total, so the loop needs no separate step for it.
        for (int i = 0; i < lines.count; ++i)
            f.row(table, documentRowOf(lines.line(i), ageingAlign(), PdfCommon::kBand,
                                       PdfCommon::kBand, PdfCommon::kBand));
        f.space(10);
        // Printed without a Dr or Cr side, unlike the closing line of the summary.
        f.text(QStringLiteral("Net Outstanding : Rs. ") +
                   ReportFormat::formatIndianAmount(totals.netBalance),
               {.size = 10, .bold = true});
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet OutstandingPdfGenerator::ageingSheet(const OutstandingPrintHead& head,
                                                 const std::vector<PartyAgeing>& rows) {
    ReportSheet sheet(
        head.companyName, head.address, head.gstin, kAgeingTitle,
        {QStringLiteral("Group : ") + head.groupLabel, QStringLiteral("As on : ") + head.dateText});
    std::vector<SheetValue> titles;
    for (const QString& t : ageingTitles()) titles.emplace_back(t);
    sheet.add(titles, true);
    // The line source refers to the rows, which the caller keeps alive until this call has copied
    // them into the sheet.
    addLinesToSheet(sheet, ageingLines(rows));
    return sheet;
}

// Head and rows are taken by value because a coroutine can outlive its caller's arguments. The
// callbacks take copies of their own, so they do not depend on this frame either.
QCoro::Task<> OutstandingPdfGenerator::generateSummaryAndPrint(OutstandingPrintHead head,
                                                               std::vector<PartyBalance> rows) {
    const QString name = summaryFileName(head.groupLabel, head.dateText);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [head, rows] { return renderSummary(head, rows).bytes; };
    const PdfCommon::SheetBuilder sheet = [head, rows] { return summarySheet(head, rows); };
    co_await PdfCommon::printAndSave(name, format, document, sheet);
}

QCoro::Task<> OutstandingPdfGenerator::generateAgeingAndPrint(OutstandingPrintHead head,
                                                              std::vector<PartyAgeing> rows) {
    const QString name = ageingFileName(head.groupLabel, head.dateText);
    // The turned size is passed here, whereas the summary uses A4 as it is resolved, so that the
    // print step and the wide document agree.
    const PageFormat format = landscapeA4();
    const PdfCommon::Render document = [head, rows] { return renderAgeing(head, rows).bytes; };
    const PdfCommon::SheetBuilder sheet = [head, rows] { return ageingSheet(head, rows); };
    co_await PdfCommon::printAndSave(name, format, document, sheet);
}

}  // namespace orvanta
