#pragma once
// The bank reconciliation statement as an A4 document and as a spreadsheet, handed to the
// print-or-save step, which picks the output the running report button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include "services/reports/bank_recon_categorized_entries.h"
#include "services/reports/bank_recon_summary.h"
#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct BankReconPdfInput {
    QString bankName;  // may be empty
    QString address;   // lines joined by line breaks; may be empty
    QString gstin;     // may be empty
    QString companyName;
    BankReconCategorizedEntries entries;
    QString fromText;  // dd-mm-yyyy
    BankReconSummary summary;
    QString toText;  // dd-mm-yyyy
};

class BankReconciliationPdfGenerator {
  public:
    // "BankRecon-" + the bank name with every run of characters other than A-Z, a-z and 0-9
    // made one "_" + "-" + from + "-to-" + to + ".pdf", then every "/" made "-".
    static QString fileName(const QString& bankName, const QString& fromText,
                            const QString& toText);
    // The document: the letterhead on page 1 only, the two balances, the uncleared groups under
    // "Less :" and "Add :" (a section only when one of its groups has a total), "Page n / N"
    // on every page. RAISES DataError outside a graphical application.
    static RenderedDocument buildDocument(const BankReconPdfInput& in);
    // The same content as spreadsheet rows; "Less :" and "Add :" always stand in it.
    static ReportSheet sheet(const BankReconPdfInput& in);
    // Both, through PdfCommon::printAndSave on A4. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(BankReconPdfInput in);
};

}  // namespace orvanta
