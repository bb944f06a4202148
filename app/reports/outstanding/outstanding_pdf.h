#pragma once
// The outstanding report's two documents with their spreadsheets: the group summary ("Group
// Balances", A4 portrait) and the ageing statement ("Outstanding Ageing Analysis", A4
// landscape), handed to the print-or-save step, which picks the output the running report
// button chose.
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <vector>

#include "services/reports/outstanding_records.h"
#include "documents/pdf_canvas.h"
#include "documents/pdf_common.h"
#include "documents/report_lines.h"
#include "documents/report_sheet.h"

namespace orvanta {

class ReportPageFlow;

// What both documents print above their figures and beside them.
struct OutstandingPrintHead {
    QString address;  // lines joined by line breaks; may be empty
    QString gstin;    // may be empty
    QString companyName;
    QString groupLabel;  // "Sundry Debtors" or "Sundry Creditors"
    QString dateText;    // dd-mm-yyyy
};

class OutstandingPdfGenerator {
  public:
    // The first-page heading: the name (16 pt bold, accent), the address (8 pt) and "GSTIN : "
    // (8 pt bold) when not blank, 8 points, the title (12 pt bold), 6 points; all centred.
    static void _letterhead(ReportPageFlow& flow, const QString& address, const QString& gstin,
                            const QString& companyName, const QString& title);

    // "Outstanding-<group>-<date>.pdf" and "Outstanding-Ageing-<group>-<date>.pdf", every blank
    // made "_" and every "/" made "-".
    static QString summaryFileName(const QString& groupLabel, const QString& dateText);
    static QString ageingFileName(const QString& groupLabel, const QString& dateText);
    // A4 turned: 842 x 595 points on paper, 297 x 210 mm in the print dialog.
    static PageFormat landscapeA4();

    // The ageing table's rows as the screen, the document and the sheet show them: per party
    // its serial, its name (a link to its bills), the four buckets, their total, on account and
    // the net balance (the two sums bold on screen); then the "Total" line. Made over `rows`,
    // which must outlast them.
    static ReportLines ageingLines(const std::vector<PartyAgeing>& rows);

    // The group summary. RAISES DataError outside a graphical application.
    static RenderedDocument renderSummary(const OutstandingPrintHead& head,
                                          const std::vector<PartyBalance>& rows);
    static ReportSheet summarySheet(const OutstandingPrintHead& head,
                                    const std::vector<PartyBalance>& rows);
    // The ageing statement. RAISES DataError outside a graphical application.
    static RenderedDocument renderAgeing(const OutstandingPrintHead& head,
                                         const std::vector<PartyAgeing>& rows);
    static ReportSheet ageingSheet(const OutstandingPrintHead& head,
                                   const std::vector<PartyAgeing>& rows);

    // Each document with its sheet through PdfCommon::printAndSave. Errors are not caught.
    static QCoro::Task<> generateSummaryAndPrint(OutstandingPrintHead head,
                                                 std::vector<PartyBalance> rows);
    static QCoro::Task<> generateAgeingAndPrint(OutstandingPrintHead head,
                                                std::vector<PartyAgeing> rows);
};

}  // namespace orvanta
