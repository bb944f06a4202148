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

QString amountOrEmpty(double amount) {
    return amount > 0 || amount < 0 ? ReportFormat::formatIndianAmount(amount) : QString();
}

}  // namespace

QString TrialBalancePdfGenerator::fileName(const QString& fromText, const QString& toText) {
    QString name = QStringLiteral("TrialBalance-") + fromText + QStringLiteral("-to-") + toText +
                   QStringLiteral(".pdf");
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

RenderedDocument TrialBalancePdfGenerator::render(const TrialBalancePdfInput& in) {
    const TrialBalanceTotals totals = TrialBalanceTotals::of(in.rows);
    ReportPaper paper;
    paper.title = QStringLiteral("Trial Balance");
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.text(in.companyName, {.size = 16, .bold = true}, Qt::AlignHCenter);
        if (!in.address.trimmed().isEmpty()) f.text(in.address, {.size = 8}, Qt::AlignHCenter);
        if (!in.gstin.trimmed().isEmpty())
            f.text(QStringLiteral("GSTIN : ") + in.gstin, {.size = 8, .bold = true},
                   Qt::AlignHCenter);
        f.space(8);
        f.text(QStringLiteral("Trial Balance"), {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(4);
        f.text(QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText,
               {.size = 9}, Qt::AlignHCenter);
        f.space(8);
        f.row(tbTitleTable(), tbTitleRow());
        f.endTable();
    };
    parts.laterPageHeading = [](ReportPageFlow& f) {
        f.row(tbTitleTable(), tbTitleRow());
        f.endTable();
    };
    parts.body = [&in, &totals](ReportPageFlow& f) {
        const ReportTable table = tbTable();
        int serial = 0;
        for (const TrialBalanceRow& r : in.rows) {
            ReportRow row;
            row.cells = {{.text = QString::number(++serial)},
                         {.text = r.nameEn},
                         {.text = r.balance >= 0 ? ReportFormat::formatIndianAmount(r.balance)
                                                 : QString(),
                          .align = CellAlign::right},
                         {.text = r.balance < 0 ? ReportFormat::formatIndianAmount(-r.balance)
                                                : QString(),
                          .align = CellAlign::right}};
            f.row(table, row);
        }
        if (totals.hasDifference()) {
            const PdfTextStyle diff{.bold = true, .color = kDiffText};
            ReportRow row;
            row.cells = {{},
                         {.text = QStringLiteral("Diff in Books"), .style = diff},
                         {.text = amountOrEmpty(totals.differenceDebit()),
                          .align = CellAlign::right,
                          .style = diff},
                         {.text = amountOrEmpty(totals.differenceCredit()),
                          .align = CellAlign::right,
                          .style = diff}};
            row.shade = kDiffShade;
            f.row(table, row);
        }
        const PdfTextStyle bold{.bold = true};
        const QString total = ReportFormat::formatIndianAmount(totals.total());
        ReportRow row;
        row.cells = {{},
                     {.text = QStringLiteral("Total"), .style = bold},
                     {.text = total, .align = CellAlign::right, .style = bold},
                     {.text = total, .align = CellAlign::right, .style = bold}};
        row.shade = PdfCommon::kBand;
        f.row(table, row);
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet TrialBalancePdfGenerator::sheet(const TrialBalancePdfInput& in) {
    const TrialBalanceTotals totals = TrialBalanceTotals::of(in.rows);
    ReportSheet sheet(in.companyName, in.address, in.gstin, QStringLiteral("Trial Balance"),
                      {QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText});
    sheet.add({QStringLiteral("S.No."), QStringLiteral("Particulars"), QStringLiteral("Debit (Rs.)"),
               QStringLiteral("Credit (Rs.)")},
              true);
    qint64 serial = 0;
    for (const TrialBalanceRow& r : in.rows) {
        sheet.add({++serial, r.nameEn, r.balance >= 0 ? SheetValue(r.balance) : SheetValue(),
                   r.balance < 0 ? SheetValue(-r.balance) : SheetValue()});
    }
    const auto amount = [](double a) { return a > 0 || a < 0 ? SheetValue(a) : SheetValue(); };
    if (totals.hasDifference())
        sheet.add({SheetValue(), QStringLiteral("Diff in Books"), amount(totals.differenceDebit()),
                   amount(totals.differenceCredit())},
                  true);
    sheet.add({SheetValue(), QStringLiteral("Total"), totals.total(), totals.total()}, true);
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
