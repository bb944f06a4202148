#pragma once
// The visible lines of a ledger statement as an A4 document under the company's letterhead,
// and as a spreadsheet of the same lines, handed to the print-or-save step, which picks the
// output the running report button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <vector>

#include "documents/pdf_canvas.h"
#include "documents/report_sheet.h"

namespace orvanta {

// One printed line of the statement.
struct LedgerPdfRow {
    QString date;       // dd-mm-yyyy
    QString type;       // LedgerReportHelper::typeLabel of the voucher type
    QString voucherNo;
    QString account;    // the label opposite
    double debit = 0;   // 0 when none
    double credit = 0;  // 0 when none
    double balance = 0;  // the running balance after the line, as a magnitude
    bool isDr = true;    // the running balance is a debit (zero counts as one)
};

// What the document is made of. Balances are signed, debit positive; empty texts stand for
// absent values.
struct LedgerPdfInput {
    QString accountName;
    QString address;  // one or two lines joined by a line break
    QString email;
    QString gstin;
    QString msme;  // empty unless the company shows its MSME number
    QString companyName;
    double closing = 0;
    double opening = 0;
    double totalCredit = 0;
    double totalDebit = 0;
    QString mobile;
    QString fromText;  // dd-mm-yyyy
    std::vector<LedgerPdfRow> rows;
    bool skipOpening = false;
    QString toText;  // dd-mm-yyyy
};

class LedgerPdfGenerator {
  public:
    // "Ledger-" + the account name with every run of characters other than ASCII letters and
    // digits made one "_" + "-" + from + "-to-" + to + ".pdf", every "/" then made "-".
    static QString fileName(const QString& accountName, const QString& fromText,
                            const QString& toText);
    // The contact line of the letterhead: "Tel.: +91" + mobile and "email: " + e-mail (each
    // trimmed, only those present, joined by ", "); empty when both are blank.
    static QString contactLine(const QString& mobile, const QString& email);
    // "Opening Bal. = Skipped", or "Opening Bal. = Rs. " + the magnitude + " Dr"/" Cr".
    static QString openingText(double opening, bool skipped);
    // "Closing Bal. = Rs. " + the magnitude + " Dr"/" Cr".
    static QString closingText(double closing);
    // The document: the letterhead on page 1, "<company> - Account Ledger (contd.)" atop the
    // later pages, the column titles under either, the lines, the Grand Total row and the
    // closing box. RAISES DataError outside a graphical application.
    static RenderedDocument render(const LedgerPdfInput& in);
    // The same lines as spreadsheet rows: titles, the opening row (unless skipped), the lines
    // and the Grand Total row with the closing balance.
    static ReportSheet sheet(const LedgerPdfInput& in);
    // Both, through PdfCommon::printAndSave on A4. Errors of that step are not caught.
    static QCoro::Task<> generateAndPrint(LedgerPdfInput in);
};

}  // namespace orvanta
