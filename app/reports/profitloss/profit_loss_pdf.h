#pragma once
// The trading and profit and loss account as an A4 document and as a spreadsheet: two
// two-sided tables (debit and credit, each a label and an amount column) under the company's
// heading, handed to the print-or-save step, which picks the output the running report button
// chose.
#include <QtCore/QString>
#include <QtGui/QColor>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "services/reports/profit_loss_helper.h"
#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct ProfitLossPdfInput {
    QString address;  // lines joined by line breaks; may be empty
    QString gstin;    // may be empty
    QString companyName;
    ProfitLossResult result;
    QString periodEnd;  // dd/mm/yyyy as shown
};

// One label and amount of one side of a table.
struct PlPdfRow {
    QString label;
    std::optional<double> amount;  // none: a blank amount cell
    bool indented = false;
    bool bold = false;
    std::optional<QColor> fill;
};

// One table's sides before they are levelled, with their totals.
struct PlPdfSides {
    std::vector<PlPdfRow> debit;
    std::vector<PlPdfRow> credit;
    double debitTotal = 0.0;
    double creditTotal = 0.0;
};

class ProfitLossPdfGenerator {
  public:
    // "ProfitLoss-<period end>.pdf" with every "/" made "-".
    static QString fileName(const QString& periodEnd);
    // A heading's row (its title and total, bold) followed by one indented row per own-side line.
    static std::vector<PlPdfRow> _headingRows(const PLHeading& heading);
    // The two tables' sides: stock, headings, the other headings' flipped lines, result lines.
    static PlPdfSides trading(const ProfitLossResult& result);
    static PlPdfSides profitLoss(const ProfitLossResult& result);
    // Both sides levelled with blank rows, then the "Diff in Books" pair when the totals differ
    // by more than 0.005 (the amount on the smaller side) and the "Total" pair (the larger).
    static std::pair<std::vector<PlPdfRow>, std::vector<PlPdfRow>> levelled(const PlPdfSides& sides);

    // The document. RAISES DataError outside a graphical application.
    static RenderedDocument render(const ProfitLossPdfInput& in);
    // The same rows as a spreadsheet.
    static ReportSheet sheet(const ProfitLossPdfInput& in);
    // Both, through PdfCommon::printAndSave on A4. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(ProfitLossPdfInput in);
};

}  // namespace orvanta
