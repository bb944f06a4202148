/*
 * Lays one party's open bills out in two forms from the same input: a paged document and
 * spreadsheet rows. buildDocument hands ReportPageFlow one callback for the first page's heading,
 * one for later pages and one for the body, while sheet appends its rows directly. Both take their
 * column titles, date texts and type labels from the same helpers, so the two outputs read alike.
 * generateAndPrint wraps the two builders in closures and leaves the choice between them to
 * PdfCommon::printAndSave. No state is kept between calls.
 */
#include "reports/outstanding/outstanding_bills_pdf.h"

#include <QtCore/QRegularExpression>

#include "reports/outstanding/outstanding_pdf.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

// The order is shared by hand with the columns of billColumns, the cells of a bill row in
// buildDocument and the values in sheet. A column added, dropped or moved here has to change in
// all of them.
const char* const kBillTitles[] = {"Bill Date", "Type",           "Bill No",       "Bill Amt (Rs.)",
                                   "TDS (Rs.)", "Adjusted (Rs.)", "Pending (Rs.)", "Days"};

// Header and bill rows both use these columns, which keeps them aligned; they differ in the rules
// drawn. The shares add up to 9.4, with the largest, 1.6, for the bill number.
ReportTable billColumns(ReportTable::Rules rules) {
    ReportTable t;
    t.columns = {{.share = 1.2},
                 {.share = 1.0},
                 {.share = 1.6, .givesWay = true},
                 {.share = 1.3, .figures = true},
                 {.share = 1.0, .figures = true},
                 {.share = 1.3, .figures = true},
                 {.share = 1.3, .figures = true},
                 {.share = 0.7}};
    t.rules = rules;
    return t;
}

// Called by both page headings, so the titles stand above the bills on later pages too. The table
// is ended here because the bill rows that follow belong to a separate table with outline rules
// instead of a grid.
void billHeaderRow(ReportPageFlow& f) {
    ReportRow r;
    for (const char* t : kBillTitles)
        r.cells.push_back({.text = QString::fromUtf8(t), .header = true});
    r.shade = PdfCommon::kBand;
    f.row(billColumns(ReportTable::Rules::grid), r);
    f.endTable();
}

// Above 0 to the paisa.
bool aboveZero(double amount) {
    return money::exceedsPaise(amount, 0);
}

// Used for TDS and adjusted amounts, where zero or less leaves the cell blank. The bill amount and
// the pending amount are formatted directly and so show a figure even at zero.
QString positiveOrEmpty(double amount) {
    return aboveZero(amount) ? ReportFormat::formatIndianAmount(amount) : QString();
}

QString billsTitle(bool receivable) {
    return receivable ? QStringLiteral("Bill-wise Outstanding (Receivable)")
                      : QStringLiteral("Bill-wise Outstanding (Payable)");
}

// The totals: 260 points wide at the right edge, every rule 0.5, the last row bold and shaded.
void billTotals(ReportPageFlow& f, const PartyBillWise& bw) {
    const double width = 260;
    // Splits the width 1.3 to 1: about 147 points for the label and 113 for the amount.
    const double labelWidth = width * 1.3 / 2.3;
    const QMarginsF inset(5, 5, 5, 5);
    struct Line {
        QString label;
        double amount;
        bool bold;
    };
    const Line lines[] = {{QStringLiteral("Bills Total"), bw.billsTotal(), false},
                          {QStringLiteral("On Account"), bw.onAccount(), false},
                          {QStringLiteral("Net Balance"), bw.balance, true}};
    for (const Line& l : lines) {
        const PdfTextStyle style{.size = 9, .bold = l.bold};
        const QString amount = ReportFormat::formatIndianAmount(l.amount);
        // f.block needs the height up front, so both cells are first run on rectangles of zero
        // height and the taller result sets the row. Style and inset must match those of the
        // drawing calls below, or the text would not fit the measured box.
        const double h =
            std::max(PdfCommon::tableCell(f.canvas(), QRectF(0, 0, labelWidth, 0), l.label, style,
                                          inset, CellAlign::right, false),
                     PdfCommon::tableCell(f.canvas(), QRectF(0, 0, width - labelWidth, 0), amount,
                                          style, inset, CellAlign::right, false));
        // The lambda refers to this iteration's locals, so it must run before the iteration ends.
        f.block(h, [&](PdfCanvas& c, const QRectF& box) {
            // Measured back from the right edge: with box.right() at 571 the row starts at 311 and
            // the amount cell at about 458.
            const QRectF whole(box.right() - width, box.top(), width, h);
            const QRectF label(whole.left(), whole.top(), labelWidth, h);
            const QRectF value(label.right(), whole.top(), width - labelWidth, h);
            // The shade goes down first, since filling later would cover the text and the frames.
            if (l.bold) c.fill(whole, PdfCommon::kBand);
            PdfCommon::tableCell(c, label, l.label, style, inset, CellAlign::right);
            PdfCommon::tableCell(c, value, amount, style, inset, CellAlign::right);
            c.frame(label, 0.5, PdfCommon::kAccent);
            c.frame(value, 0.5, PdfCommon::kAccent);
        });
    }
}

}  // namespace

QString OutstandingBillsPdfGenerator::_typeLabel(const QString& voucherType) {
    if (voucherType == QLatin1String("OPENING")) return QStringLiteral("Opening");
    return LedgerReportHelper::typeLabel(voucherType);
}

QString OutstandingBillsPdfGenerator::_displayDate(const QString& date) {
    return ReportFormat::_displayDate(date);
}

QString OutstandingBillsPdfGenerator::fileName(const QString& partyName,
                                               const QString& reportDate) {
    // Compiled once and reused. "M/s. Rao & Sons" becomes "M_s_Rao_Sons": the dot and space after
    // "s" form one run and give one underscore. A name without any A-Z, a-z or 0-9 shrinks to a
    // single "_".
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString party = partyName;
    party.replace(others, QStringLiteral("_"));
    return QStringLiteral("Outstanding-") + party + QLatin1Char('-') + _displayDate(reportDate) +
           QStringLiteral(".pdf");
}

QString OutstandingBillsPdfGenerator::contactLine(const QString& mobile, const QString& email) {
    return ReportLetterhead::contactLine(mobile, email);
}

RenderedDocument OutstandingBillsPdfGenerator::buildDocument(const OutstandingBillsPdfInput& in) {
    ReportPaper paper;
    paper.title = billsTitle(in.receivable);
    paper.margin = 24;
    ReportPageFlow::Parts parts;
    // The callbacks hold the input by reference, which works because render is called inside this
    // function while the input is still alive.
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead(ReportLetterhead::withContact(in, PdfCommon::kAccent));
        f.space(8);
        f.text(billsTitle(in.receivable), {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(6);
        f.textPair(QStringLiteral("Party : ") + in.partyName, {.size = 10, .bold = true},
                   QStringLiteral("As on ") + _displayDate(in.reportDate), {.size = 9});
        f.space(6);
        billHeaderRow(f);
    };
    // Later pages replace the letterhead with one line naming the company and the party, which
    // leaves more room for bills.
    parts.laterPageHeading = [&in](ReportPageFlow& f) {
        f.text(in.companyName + QStringLiteral(" - ") + in.partyName +
                   QStringLiteral(" - Outstanding (contd.)"),
               {.size = 10, .bold = true});
        f.space(4);
        billHeaderRow(f);
    };
    parts.body = [&in](ReportPageFlow& f) {
        const auto& bills = in.billWise.bills;
        // Without bills a one-column box takes the place of the rows. The totals still follow, as
        // the party can have an on-account amount or a balance with no bill pending.
        if (bills.empty()) {
            ReportTable box;
            box.columns = {{.share = 1}};
            box.rules = ReportTable::Rules::outline;
            ReportRow row;
            row.cells = {{.text = QStringLiteral("No pending bills"),
                          .align = CellAlign::centre,
                          .inset = QMarginsF(10, 10, 10, 10)}};
            f.row(box, row);
        } else {
            ReportTable table = billColumns(ReportTable::Rules::outline);
            const PdfTextStyle small{.size = 8};
            const PdfTextStyle smallBold{.size = 8, .bold = true};
            bool first = true;
            for (const OutstandingBill& b : bills) {
                ReportRow row;
                row.cells = {
                    {.text = _displayDate(b.refDate)},
                    {.text = _typeLabel(b.vType)},
                    {.text = b.refNo},
                    {.text = ReportFormat::formatIndianAmount(b.original),
                     .align = CellAlign::right,
                     .style = small},
                    {.text = positiveOrEmpty(b.tds), .align = CellAlign::right, .style = small},
                    {.text = positiveOrEmpty(b.adjusted),
                     .align = CellAlign::right,
                     .style = small},
                    {.text = ReportFormat::formatIndianAmount(b.pending()),
                     .align = CellAlign::right,
                     .style = smallBold},
                    {.text = QString::number(b.age), .align = CellAlign::right, .style = small}};
                // The outline rules do not separate the bills, so each row after the first asks
                // for a line above itself; the first directly follows the header row.
                row.ruleAbove = !first;
                first = false;
                f.row(table, row);
            }
        }
        f.space(8);
        billTotals(f, in.billWise);
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet OutstandingBillsPdfGenerator::sheet(const OutstandingBillsPdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin, billsTitle(in.receivable),
                      {QStringLiteral("Party : ") + in.partyName,
                       QStringLiteral("As on ") + _displayDate(in.reportDate)});
    std::vector<SheetValue> titles;
    for (const char* t : kBillTitles) titles.emplace_back(QString::fromUtf8(t));
    sheet.add(titles, true);
    for (const OutstandingBill& b : in.billWise.bills) {
        // Amounts go in as numbers, not as formatted text, so the spreadsheet can calculate with
        // them. TDS and adjusted amounts that are not above zero become empty cells, matching the
        // blanks in the document.
        sheet.add({_displayDate(b.refDate), _typeLabel(b.vType), b.refNo, b.original,
                   aboveZero(b.tds) ? SheetValue(b.tds) : SheetValue(),
                   aboveZero(b.adjusted) ? SheetValue(b.adjusted) : SheetValue(), b.pending(),
                   static_cast<qint64>(b.age)});
    }
    // An empty row sets the totals apart from the bills.
    sheet.add({});
    const SheetValue none;
    // Five empty cells put the label in the sixth column and the amount in the seventh, beneath
    // the pending amounts it sums up.
    sheet.add(
        {none, none, none, none, none, QStringLiteral("Bills Total"), in.billWise.billsTotal()});
    sheet.add(
        {none, none, none, none, none, QStringLiteral("On Account"), in.billWise.onAccount()});
    sheet.add({none, none, none, none, none, QStringLiteral("Net Balance"), in.billWise.balance},
              true);
    return sheet;
}

// The input is taken by value so that it lives in the coroutine's frame; a reference could outlive
// the caller's object once the coroutine is suspended.
QCoro::Task<> OutstandingBillsPdfGenerator::generateAndPrint(OutstandingBillsPdfInput in) {
    const QString name = fileName(in.partyName, in.reportDate);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return buildDocument(in).bytes; };
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
