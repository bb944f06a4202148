/*
 * Lays out one account's ledger twice from the same input: as a PDF and as a sheet of cells.
 * render() gives ReportPageFlow three functions, for the first page's heading, later headings and
 * the body; sheet() adds its rows in order. Both leave debits and credits of zero blank and show
 * opening and closing balances as a size with a Dr or Cr side. generateAndPrint() passes both
 * builders on under one file name.
 */
#include "reports/ledger/ledger_pdf.h"

#include <QtCore/QRegularExpression>

#include <cmath>
#include <exception>

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QString kLedgerTitle = QStringLiteral("Account Ledger");

// The seven columns stand in the order of the titles and of each row's cells, so a change to one
// needs the others changed too. The shares add up to 9.5, so they are not fractions of the page
// width.
ReportTable ledgerBodyTable() {
    ReportTable t;
    t.columns = {{.share = 1.3},
                 {.share = 1.0},
                 {.share = 1.2},
                 {.share = 2.2, .givesWay = true},
                 {.share = 1.2, .figures = true},
                 {.share = 1.2, .figures = true},
                 {.share = 1.4, .figures = true}};
    t.rules = ReportTable::Rules::betweenRows;
    return t;
}

// Starts from the body table so that the titles keep the same column widths as the figures below
// them; only the rules differ.
ReportTable ledgerTitleTable() {
    ReportTable t = ledgerBodyTable();
    t.rules = ReportTable::Rules::grid;
    return t;
}

ReportRow ledgerTitleRow() {
    ReportRow r;
    for (const char* title : {"Date", "Type", "Vch/Bill No", "Account", "Debit (Rs.)",
                              "Credit (Rs.)", "Balance (Rs.)"})
        r.cells.push_back({.text = QString::fromUtf8(title), .header = true});
    r.shade = PdfCommon::kBand;
    return r;
}

// Whether an amount is there to print: not 0 at the paisa (a value that is no amount at all,
// NaN or beyond any ledger, is printed as it is).
bool ledgerHasAmount(double amount) {
    try {
        // 0.004 comes to 0 paise and counts as nothing, while 0.01 is 1 paisa and is printed.
        return money::toPaise(amount) != 0;
    } catch (const std::exception&) {
        // toPaise raises for a value it cannot turn into paise. Answering true keeps that value
        // visible instead of leaving a blank cell.
        return true;
    }
}

// An amount cell's text: empty for an amount of 0.
QString ledgerAmountCell(double amount) {
    return ledgerHasAmount(amount) ? ReportFormat::formatIndianAmount(amount) : QString();
}

// The sign is dropped because the Dr or Cr written beside the figure tells the side: -250 prints
// as 250 would.
QString ledgerMagnitude(double balance) {
    return ReportFormat::formatIndianAmount(std::fabs(balance));
}

}  // namespace

QString LedgerPdfGenerator::fileName(const QString& accountName, const QString& fromText,
                                     const QString& toText) {
    static const QRegularExpression kOthers(QStringLiteral("[^A-Za-z0-9]+"));
    QString account = accountName;
    // Each run of other characters becomes one underscore, so "A. B. Traders (Delhi)" gives
    // "A_B_Traders_Delhi_". A name with no Latin letters or digits comes out as a single "_".
    account.replace(kOthers, QStringLiteral("_"));
    QString name = QStringLiteral("Ledger-") + account + QLatin1Char('-') + fromText +
                   QStringLiteral("-to-") + toText + QStringLiteral(".pdf");
    // The account part has no "/" left by now; this turns those in the two dates into dashes.
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

QString LedgerPdfGenerator::contactLine(const QString& mobile, const QString& email) {
    return ReportLetterhead::contactLine(mobile, email);
}

QString LedgerPdfGenerator::openingText(double opening, bool skipped) {
    // A skipped opening is said in words, so that it is not taken for a balance of 0, which would
    // print as a figure.
    if (skipped) return QStringLiteral("Opening Bal. = Skipped");
    return QStringLiteral("Opening Bal. = Rs. ") + ledgerMagnitude(opening) + QLatin1Char(' ') +
           ReportFormat::drCr(opening);
}

QString LedgerPdfGenerator::closingText(double closing) {
    return QStringLiteral("Closing Bal. = Rs. ") + ledgerMagnitude(closing) + QLatin1Char(' ') +
           ReportFormat::drCr(closing);
}

RenderedDocument LedgerPdfGenerator::render(const LedgerPdfInput& in) {
    ReportPaper paper;
    paper.title = kLedgerTitle;
    ReportPageFlow::Parts parts;
    // The functions hold `in` by reference, which works because the flow runs them before render()
    // returns.
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead(ReportLetterhead::withContact(in, PdfCommon::kAccent));
        f.space(8);
        f.text(kLedgerTitle, {.size = 12, .bold = true}, Qt::AlignHCenter);
        f.space(6);
        f.textPair(QStringLiteral("Account : ") + in.accountName, {.size = 10, .bold = true},
                   QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText,
                   {.size = 9});
        f.text(openingText(in.opening, in.skipOpening), {.size = 9, .bold = true},
               Qt::AlignRight);
        f.space(6);
        f.row(ledgerTitleTable(), ledgerTitleRow());
        // Ends the title table here, so the body rows start one of their own with different rules.
        f.endTable();
    };
    // Later pages repeat the column titles under a short line with the company's name, in place of
    // the letterhead and the opening balance.
    parts.laterPageHeading = [&in](ReportPageFlow& f) {
        f.text(in.companyName + QStringLiteral(" - Account Ledger (contd.)"),
               {.size = 10, .bold = true, .color = PdfCommon::kAccent});
        f.space(4);
        f.row(ledgerTitleTable(), ledgerTitleRow());
        f.endTable();
    };
    parts.body = [&in](ReportPageFlow& f) {
        const ReportTable table = ledgerBodyTable();
        for (const LedgerPdfRow& r : in.rows) {
            ReportRow row;
            // Debit and credit may be blank, but the balance is written on every row, even at 0.
            // Its side comes from the row's isDr, not from the sign.
            row.cells = {{.text = r.date},
                         {.text = r.type},
                         {.text = r.voucherNo},
                         {.text = r.account},
                         {.text = ledgerAmountCell(r.debit), .align = CellAlign::right},
                         {.text = ledgerAmountCell(r.credit), .align = CellAlign::right},
                         {.text = ledgerMagnitude(r.balance) +
                                  (r.isDr ? QStringLiteral(" Dr") : QStringLiteral(" Cr")),
                          .align = CellAlign::right}};
            f.row(table, row);
        }
        const PdfTextStyle bold{.bold = true};
        ReportRow total;
        // The empty cells hold the places of Date, Type and Vch/Bill No, so the sums fall under
        // Debit and Credit. The balance cell stays empty because the closing balance gets its own
        // box below.
        total.cells = {{},
                       {},
                       {},
                       {.text = QStringLiteral("Grand Total"), .style = bold},
                       {.text = ReportFormat::formatIndianAmount(in.totalDebit),
                        .align = CellAlign::right,
                        .style = bold},
                       {.text = ReportFormat::formatIndianAmount(in.totalCredit),
                        .align = CellAlign::right,
                        .style = bold},
                       {}};
        total.shade = PdfCommon::kBand;
        f.row(table, total);
        f.space(10);
        const QString closing = closingText(in.closing);
        const PdfTextStyle boxStyle{.size = 11, .bold = true, .color = Qt::white};
        const double textWidth = f.canvas().textWidth(closing, boxStyle);
        // The extra 1 in width keeps a rounding difference from wrapping the text onto a second
        // line. The 12 is the 6 of padding above and below that the drawing takes off again.
        const double height = f.canvas().textHeight(closing, boxStyle, textWidth + 1) + 12;
        // The drawing function holds copies, so it does not depend on this function's locals. For
        // a text 180 wide the filled box is 200, set against the right edge, and the padding of 10
        // on each side leaves 180 for the text.
        f.block(height, [closing, boxStyle, textWidth](PdfCanvas& c, const QRectF& box) {
            const QRectF filled(box.right() - textWidth - 20, box.top(), textWidth + 20,
                                box.height());
            c.fill(filled, PdfCommon::kAccent);
            c.text(filled.adjusted(10, 6, -10, -6), closing, boxStyle,
                   Qt::AlignRight | Qt::AlignVCenter);
        });
    };
    return ReportPageFlow::render(paper, parts);
}

ReportSheet LedgerPdfGenerator::sheet(const LedgerPdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin, kLedgerTitle,
                      {QStringLiteral("Account : ") + in.accountName,
                       QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText});
    // Eight columns against the PDF's seven: Dr/Cr has its own, so that the balance stays a number
    // in its cell.
    sheet.add({QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Vch/Bill No"),
               QStringLiteral("Account"), QStringLiteral("Debit (Rs.)"),
               QStringLiteral("Credit (Rs.)"), QStringLiteral("Balance (Rs.)"),
               QStringLiteral("Dr/Cr")},
              true);
    // When the opening is skipped its row is left out altogether, so no 0 stands in for it.
    if (!in.skipOpening)
        sheet.add({SheetValue(), SheetValue(), SheetValue(), QStringLiteral("Opening Balance"),
                   SheetValue(), SheetValue(), std::fabs(in.opening),
                   ReportFormat::drCr(in.opening)});
    // A blank cell replaces an amount of 0, by the same test as in the PDF, and other amounts go
    // in as numbers, not as formatted text.
    const auto amount = [](double a) { return ledgerHasAmount(a) ? SheetValue(a) : SheetValue(); };
    for (const LedgerPdfRow& r : in.rows)
        sheet.add({r.date, r.type, r.voucherNo, r.account, amount(r.debit), amount(r.credit),
                   r.balance, r.isDr ? QStringLiteral("Dr") : QStringLiteral("Cr")});
    // The total row also carries the closing balance and its side, which the PDF shows in a
    // separate box.
    sheet.add({SheetValue(), SheetValue(), SheetValue(), QStringLiteral("Grand Total"),
               in.totalDebit, in.totalCredit, std::fabs(in.closing), ReportFormat::drCr(in.closing)},
              true);
    return sheet;
}

QCoro::Task<> LedgerPdfGenerator::generateAndPrint(LedgerPdfInput in) {
    const QString name = fileName(in.accountName, in.fromText, in.toText);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return render(in).bytes; };
    // Both builders hold their own copy of the input, so each can be run whenever printAndSave
    // calls for it.
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
