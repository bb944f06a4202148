/*
 * Turns trial balance rows into one shared run of display lines and puts that run out as a PDF or
 * as spreadsheet rows. lines() decides what stands on each line; render() styles those lines for
 * paper and sheet() adds the same ones to a spreadsheet, so a change in lines() reaches both
 * outputs and the table on the screen. generateAndPrint() names the file and passes on a builder
 * for each output. Nothing is kept between calls: everything comes from the input.
 */
#include "reports/trialbalance/trial_balance_pdf.h"

#include <QtGui/QColor>

#include "services/reports/trial_balance_helper.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QColor kDiffText(194, 65, 12);
const QColor kDiffShade(255, 237, 213);

ReportTable tbTable() {
    ReportTable t;
    t.columns = {{.share = 0, .fixed = 30},
                 {.share = 3, .givesWay = true},
                 {.share = 1.4, .figures = true},
                 {.share = 1.4, .figures = true}};
    t.rules = ReportTable::Rules::betweenRows;
    return t;
}

// Takes its columns from tbTable(), so the titles stand over the figures beneath them; only the
// rules differ. A width changed there moves titles and rows together.
ReportTable tbTitleTable() {
    ReportTable t = tbTable();
    t.rules = ReportTable::Rules::grid;
    return t;
}

ReportRow tbTitleRow() {
    ReportRow r;
    for (const char* title : {"S.No.", "Particulars", "Debit (Rs.)", "Credit (Rs.)"})
        r.cells.push_back({.text = QString::fromUtf8(title), .header = true});
    r.shade = PdfCommon::kBand;
    return r;
}

}  // namespace

// A balance of zero or more goes under Debit, a negative one under Credit with its sign dropped:
// 500 becomes Debit 500, -500 becomes Credit 500, and 0 is passed as an amount under Debit while
// Credit stays empty.
ReportLines TrialBalancePdfGenerator::lines(const std::vector<TrialBalanceRow>& rows) {
    const TrialBalanceTotals totals = TrialBalanceTotals::of(rows);
    const int accounts = int(rows.size());
    ReportLines out;
    out.count = accounts + (totals.hasDifference() ? 2 : 1);
    // The rows are captured by reference but the totals and the number of accounts are copies, so
    // lines made before the rows change have to be made again.
    out.line = [&rows, totals, accounts](int i) {
        ReportLine line;
        if (i < accounts) {
            const TrialBalanceRow& r = rows[size_t(i)];
            ReportLineCell name = ReportLineCell::plain(r.nameEn);
            name.link = true;
            line.cells = {ReportLineCell::serial(i + 1), name,
                          r.balance >= 0 ? ReportLineCell::amount(r.balance) : ReportLineCell{},
                          r.balance < 0 ? ReportLineCell::amount(-r.balance) : ReportLineCell{}};
            return line;
        }
        if (i == accounts && totals.hasDifference()) {
            line.look = ReportLineLook::difference;
            line.cells = {{},
                          ReportLineCell::plain(QStringLiteral("Diff in Books")),
                          ReportLineCell::amountOrEmpty(totals.differenceDebit()),
                          ReportLineCell::amountOrEmpty(totals.differenceCredit())};
            return line;
        }
        // Whatever is neither an account nor the difference ends up here; one figure serves both
        // columns.
        line.look = ReportLineLook::total;
        line.cells = {{},
                      ReportLineCell::plain(QStringLiteral("Total")),
                      ReportLineCell::amount(totals.total()),
                      ReportLineCell::amount(totals.total())};
        return line;
    };
    return out;
}

QString TrialBalancePdfGenerator::fileName(const QString& fromText, const QString& toText) {
    QString name = QStringLiteral("TrialBalance-") + fromText + QStringLiteral("-to-") + toText +
                   QStringLiteral(".pdf");
    // A slash would act as a folder separator, so 01/04/2025 and 31/03/2026 give
    // TrialBalance-01-04-2025-to-31-03-2026.pdf.
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

RenderedDocument TrialBalancePdfGenerator::render(const TrialBalancePdfInput& in) {
    ReportPaper paper;
    paper.title = QStringLiteral("Trial Balance");
    // Two of the parts refer to the caller's input instead of copying it, so they are only good
    // until this call returns.
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead({.companyName = in.companyName, .address = in.address, .gstin = in.gstin});
        f.space(8);
        f.text(QStringLiteral("Trial Balance"), {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(4);
        f.text(QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText,
               {.size = 9}, Qt::AlignHCenter);
        f.space(8);
        f.row(tbTitleTable(), tbTitleRow());
        // Closes the title table, because the rows that follow belong to a table with other rules.
        f.endTable();
    };
    parts.laterPageHeading = [](ReportPageFlow& f) {
        f.row(tbTitleTable(), tbTitleRow());
        f.endTable();
    };
    parts.body = [&in](ReportPageFlow& f) {
        const ReportTable table = tbTable();
        const std::vector<CellAlign> align = {CellAlign::left, CellAlign::left, CellAlign::right,
                                              CellAlign::right};
        const ReportLines rows = lines(in.rows);
        for (int i = 0; i < rows.count; ++i)
            f.row(table, documentRowOf(rows.line(i), align, PdfCommon::kBand, kDiffText,
                                       kDiffShade));
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet TrialBalancePdfGenerator::sheet(const TrialBalancePdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin, QStringLiteral("Trial Balance"),
                      {QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText});
    sheet.add({QStringLiteral("S.No."), QStringLiteral("Particulars"), QStringLiteral("Debit (Rs.)"),
               QStringLiteral("Credit (Rs.)")},
              true);
    addLinesToSheet(sheet, lines(in.rows));
    return sheet;
}

QCoro::Task<> TrialBalancePdfGenerator::generateAndPrint(TrialBalancePdfInput in) {
    const QString name = fileName(in.fromText, in.toText);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return render(in).bytes; };
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
