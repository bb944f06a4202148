#pragma once
// One party's open bills as an A4 document and as a spreadsheet ("Bill-wise Outstanding"),
// handed to the print-or-save step, which picks the output the running report button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include "services/reports/outstanding_records.h"
#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

struct OutstandingBillsPdfInput {
    QString address;  // lines joined by line breaks; may be empty
    QString email;    // as stored
    QString gstin;
    QString msme;  // empty when not to be shown
    QString companyName;
    QString mobile;  // as stored
    PartyBillWise billWise;
    bool receivable = true;  // Sundry Debtors
    QString partyName;
    QString reportDate;  // yyyy-mm-dd
};

class OutstandingBillsPdfGenerator {
  public:
    // "Opening" for "OPENING", else LedgerReportHelper::typeLabel.
    static QString _typeLabel(const QString& voucherType);
    // yyyy-mm-dd as dd-mm-yyyy; any other text unchanged.
    static QString _displayDate(const QString& date);
    // "Outstanding-<party>-<dd-mm-yyyy>.pdf", every run of characters other than A-Z, a-z and
    // 0-9 in the party name made one "_".
    static QString fileName(const QString& partyName, const QString& reportDate);
    // "Tel.: +91<mobile>" and "email: <e-mail>", those not blank (trimmed), joined by ", ".
    static QString contactLine(const QString& mobile, const QString& email);

    // The document. RAISES DataError outside a graphical application.
    static RenderedDocument buildDocument(const OutstandingBillsPdfInput& in);
    static ReportSheet sheet(const OutstandingBillsPdfInput& in);
    // Both through PdfCommon::printAndSave on A4. Errors are not caught.
    static QCoro::Task<> generateAndPrint(OutstandingBillsPdfInput in);
};

}  // namespace orvanta
