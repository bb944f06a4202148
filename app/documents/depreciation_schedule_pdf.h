#pragma once
// The fixed-asset schedule of a year ("List Of Fixed Assets") as an A4 landscape document and
// as a spreadsheet, handed to the print-or-save step, which picks the output the running
// report button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <vector>

#include "documents/pdf_canvas.h"
#include "documents/report_lines.h"
#include "documents/report_sheet.h"
#include "services/assets/depreciation_schedule_reader.h"

namespace orvanta {

// The seven column sums, in column order.
std::array<double, 7> depreciationTotals(const std::vector<DepreciationScheduleRow>& rows);

struct DepreciationSchedulePdfInput {
    QString endText;    // dd.mm.yyyy
    QString startText;  // dd.mm.yyyy
    QString address;    // lines joined by line breaks; may be empty
    QString gstin;      // may be empty
    QString companyName;
    QString financialYear;  // 2025-26
    std::vector<DepreciationScheduleRow> rows;
    std::array<double, 7> totals{};
};

class DepreciationSchedulePdfGenerator {
  public:
    // "FixedAssets-<year>.pdf".
    static QString fileName(const QString& financialYear);
    // The nine column titles of the document and the sheet.
    static std::vector<QString> columnTitles(const QString& startText, const QString& endText);
    // An amount as the document prints it: whole rupees with Indian grouping, "-" when that
    // rounds to 0.
    static QString amountText(double amount);
    // The rate rounded to a whole number and "%".
    static QString rateText(double rate);
    // The schedule's rows as the screen, the document and the sheet show them: per asset its
    // name, rate and seven amounts as `amount` writes them (the sheet: to the paisa); then the
    // total line under `totalLabel`. Made over `rows`, which must outlast them.
    static ReportLines lines(const std::vector<DepreciationScheduleRow>& rows,
                             const std::array<double, 7>& totals, const QString& totalLabel,
                             QString (*amount)(double));
    // The header block on page 1 only, the column titles once, a row per asset and the bold
    // total row, on A4 landscape. RAISES DataError outside a graphical application.
    static RenderedDocument render(const DepreciationSchedulePdfInput& in);
    static ReportSheet sheet(const DepreciationSchedulePdfInput& in);
    // Both, through PdfCommon::printAndSave. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(DepreciationSchedulePdfInput in);
};

}  // namespace orvanta
