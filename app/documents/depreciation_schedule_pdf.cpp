#include "documents/depreciation_schedule_pdf.h"

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"

namespace orvanta {

namespace {

const QColor kDsHeaderShade(220, 233, 227);
const QColor kDsTotalShade(238, 238, 238);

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

ReportCell dsCell(const QString& text, CellAlign align, bool bold = false) {
    return {.text = text,
            .align = align,
            .style = {.size = 7.5, .bold = bold},
            .inset = QMarginsF(4, 3, 4, 3)};
}

}  // namespace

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
    if (money::toPaise(money::round(amount, 0)) == 0) return QStringLiteral("-");
    return money::formatIndian(amount, 0);
}

QString DepreciationSchedulePdfGenerator::rateText(double rate) {
    return money::fixedText(rate, 0) + QLatin1Char('%');
}

RenderedDocument DepreciationSchedulePdfGenerator::render(const DepreciationSchedulePdfInput& in) {
    ReportPaper paper;
    paper.landscape = true;
    paper.margin = 20;
    paper.title = QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear;
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.text(in.companyName, {.size = 15, .bold = true, .color = PdfCommon::kAccent},
               Qt::AlignHCenter);
        if (!in.address.trimmed().isEmpty()) f.text(in.address, {.size = 8}, Qt::AlignHCenter);
        if (!in.gstin.trimmed().isEmpty())
            f.text(QStringLiteral("GSTIN : ") + in.gstin, {.size = 8, .bold = true},
                   Qt::AlignHCenter);
        f.space(6);
        f.text(QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear,
               {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(8);
    };
    parts.body = [&in](ReportPageFlow& f) {
        const ReportTable table = dsTable();
        ReportRow titles;
        for (const QString& t : columnTitles(in.startText, in.endText))
            titles.cells.push_back({.text = t, .header = true});
        titles.shade = kDsHeaderShade;
        f.row(table, titles);
        for (const DepreciationScheduleRow& r : in.rows) {
            ReportRow row;
            row.cells = {dsCell(r.name, CellAlign::left), dsCell(rateText(r.rate), CellAlign::left)};
            for (double a : r.amounts) row.cells.push_back(dsCell(amountText(a), CellAlign::right));
            f.row(table, row);
        }
        ReportRow total;
        total.cells = {dsCell(QStringLiteral("Total"), CellAlign::left, true),
                       dsCell(QString(), CellAlign::left, true)};
        for (double a : in.totals) total.cells.push_back(dsCell(amountText(a), CellAlign::right, true));
        total.shade = kDsTotalShade;
        f.row(table, total);
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet DepreciationSchedulePdfGenerator::sheet(const DepreciationSchedulePdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin,
                      QStringLiteral("List Of Fixed Assets - FY ") + in.financialYear);
    std::vector<SheetValue> head;
    for (const QString& t : columnTitles(in.startText, in.endText)) head.emplace_back(t);
    sheet.add(head, true);
    for (const DepreciationScheduleRow& r : in.rows) {
        std::vector<SheetValue> row{r.name, rateText(r.rate)};
        for (double a : r.amounts) row.emplace_back(money::round(a, 2));
        sheet.add(row);
    }
    std::vector<SheetValue> total{QStringLiteral("Total"), SheetValue()};
    for (double a : in.totals) total.emplace_back(money::round(a, 2));
    sheet.add(total, true);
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
