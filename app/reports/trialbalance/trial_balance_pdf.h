#pragma once
// The trial balance as an A4 document and as a spreadsheet, handed to the print-or-save step,
// which picks the output the running report button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <vector>

#include "services/reports/trial_balance_row.h"
#include "documents/pdf_canvas.h"
#include "documents/report_lines.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct TrialBalancePdfInput {
    QString address;  // lines joined by line breaks; may be empty
    QString gstin;    // may be empty
    QString companyName;
    QString fromText;  // dd/mm/yyyy as shown
    std::vector<TrialBalanceRow> rows;
    QString toText;  // dd/mm/yyyy as shown
};

class TrialBalancePdfGenerator {
  public:
    // The table's rows as the screen, the document and the sheet show them: per account its
    // serial, its name (a link to its statement) and its balance under Debit or Credit; the
    // "Diff in Books" line when the totals differ; the "Total" line. Made over `rows`, which
    // must outlast them.
    static ReportLines lines(const std::vector<TrialBalanceRow>& rows);
    // "TrialBalance-<from>-to-<to>.pdf" with every "/" made "-".
    static QString fileName(const QString& fromText, const QString& toText);
    // The document: the letterhead and period on page 1, the column titles atop every page,
    // the rows, the "Diff in Books" line when the totals differ and the "Total" line.
    // RAISES DataError outside a graphical application.
    static RenderedDocument render(const TrialBalancePdfInput& in);
    // The same content as spreadsheet rows.
    static ReportSheet sheet(const TrialBalancePdfInput& in);
    // Both, through PdfCommon::printAndSave on A4. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(TrialBalancePdfInput in);
};

}  // namespace orvanta
