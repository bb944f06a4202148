#pragma once
// The balance sheet as an A4 document and as a spreadsheet: one two-sided table, liabilities at
// the left and assets at the right, under the company's letterhead, handed to the print-or-save
// step, which picks the output the running report button chose.
#include <QtCore/QString>
#include <QtGui/QColor>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

#include "services/reports/balance_sheet_result.h"
#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct BalanceSheetPdfInput {
    QString asOnText;  // dd/mm/yyyy as shown
    QString address;   // lines joined by line breaks; may be empty
    QString gstin;     // may be empty
    QString companyName;
    std::vector<BSSubGroup> assetsAnnexure;
    std::vector<BSSubGroup> liabilitiesAnnexure;
    BalanceSheetResult result;
};

class BalanceSheetPdfGenerator {
  public:
    // One cell pair of one side of the table.
    struct Row {
        QString label = {};
        std::optional<double> amount = {};  // none: the amount cell stays blank
        bool indented = false;
        bool bold = false;
        std::optional<QColor> fill = {};
        QString note = {};  // a small line under the label; none when empty
    };
    // The two sides of the table, equally long: the filler rows, the "Diff in Books" row when
    // the side totals differ by more than half a paisa, and the "Total" row included.
    struct Table {
        std::vector<Row> liabilities;
        std::vector<Row> assets;
    };

    // "BalanceSheet-<as on>.pdf" with every "/" made "-".
    static QString fileName(const QString& asOnText);
    // A heading's row (bold, its total) and one indented row per item.
    static std::vector<Row> _headingWithItems(const BSHeading& heading, bool liabilities);
    // A party block's one row with the "(As Per Annexure)" note; any other block as a heading.
    static std::vector<Row> _subGroupRows(const BSSubGroup& block, bool liabilities);
    static Table table(const BalanceSheetPdfInput& in);
    // The document: letterhead, "Balance Sheet" and "As at" on page 1, the column titles atop
    // every page, the table. RAISES DataError outside a graphical application.
    static RenderedDocument render(const BalanceSheetPdfInput& in);
    // The same rows as spreadsheet rows, ending with the "Total" row.
    static ReportSheet sheet(const BalanceSheetPdfInput& in);
    // Both, through PdfCommon::printAndSave on A4. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(BalanceSheetPdfInput in);
};

}  // namespace orvanta
