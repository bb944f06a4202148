/*
 * Builds the bank reconciliation statement twice from one BankReconPdfInput: as a paged document
 * drawn through ReportPageFlow and as spreadsheet rows. Both start at the ledger's balance, list
 * the uncleared deposits under "Less :" and the uncleared issues under "Add :", and end at the
 * bank's balance. Both take labels, totals and entry lists from brsGroups, so a change there
 * reaches both. Balances and group totals are printed as the summary gives them and are not added
 * up from the entries. generateAndPrint names the output and hands both builders to the print
 * step.
 */
#include "reports/bankrec/bank_reconciliation_pdf.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QColor>

#include <array>

#include "utils/money.h"
#include "documents/pdf_common.h"
#include "documents/report_page_flow.h"
#include "utils/report_format.h"

namespace orvanta {

namespace {

const QColor kBrsRule(158, 158, 158);

// Describes the table for all rows of the document's body. buildDocument also asks it for the
// first column's width to place the entry amounts, so changing a share moves those amounts too.
ReportTable brsTable() {
    ReportTable t;
    t.columns = {{.share = 3, .givesWay = true}, {.share = 1.1, .figures = true}};
    t.rules = ReportTable::Rules::outline;
    t.ruleColor = kBrsRule;
    t.ruleWidth = 0.5;
    return t;
}

// A signed balance: its magnitude, a blank and "Dr" (0 or more) or "Cr".
QString brsBalance(double value) {
    // The minus sign is taken off before formatting because the word carries the sign: -1500
    // prints as the amount of 1500 followed by "Cr".
    return ReportFormat::formatIndianAmount(value < 0 ? -value : value) + QStringLiteral(" ") +
           ReportFormat::drCr(value);
}

// A group prints when its total holds at least a paisa.
bool brsPresent(double total) { return !money::isSettled(total); }

// entries points into the BankReconPdfInput passed to brsGroups and the list is not copied, so
// that input must outlive the group.
struct BrsGroup {
    QString label;
    double total;
    const std::vector<BankTxnRow>* entries;
};

// The four groups in print order: the two "Less" (deposits), then the two "Add" (issued).
std::array<BrsGroup, 4> brsGroups(const BankReconPdfInput& in) {
    const QString& f = in.fromText;
    const QString& t = in.toText;
    // Both builders rely on this order: section s takes groups 2 * s and 2 * s + 1, so section 0
    // reads the two deposited groups and section 1 reads places 2 and 3, the issued ones.
    return {{
        {QStringLiteral("Cheques deposited before ") + f + QStringLiteral(" but not cleared"),
         in.summary.depositedBefore, &in.entries.depositedBefore},
        {QStringLiteral("Cheques deposited from ") + f + QStringLiteral(" to ") + t +
             QStringLiteral(" but not cleared"),
         in.summary.depositedWithin, &in.entries.depositedWithin},
        {QStringLiteral("Cheques issued before ") + f + QStringLiteral(" but not cleared"),
         in.summary.issuedBefore, &in.entries.issuedBefore},
        {QStringLiteral("Cheques issued from ") + f + QStringLiteral(" to ") + t +
             QStringLiteral(" but not cleared"),
         in.summary.issuedWithin, &in.entries.issuedWithin},
    }};
}

// "n. label (number, dd-mm-yyyy)"; without a number only the date stands in the parenthesis.
QString brsEntryText(int n, const BankTxnRow& row) {
    // Joining a list keeps the comma out when the number is empty: entry 2 reads "2. label
    // (number, date)" with a number and "2. label (date)" without one.
    QStringList inner;
    if (!row.voucherNo.isEmpty()) inner << row.voucherNo;
    inner << ReportFormat::_displayDate(row.date);
    return QString::number(n) + QStringLiteral(". ") + row.otherLabel + QStringLiteral(" (") +
           inner.join(QStringLiteral(", ")) + QStringLiteral(")");
}

}  // namespace

QString BankReconciliationPdfGenerator::fileName(const QString& bankName, const QString& fromText,
                                                 const QString& toText) {
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9]+"));
    QString bank = bankName;
    bank.replace(others, QStringLiteral("_"));
    // A bank named "A & B Bank" arrives here as "A_B_Bank"; an empty name leaves two dashes in a
    // row, "BankRecon--".
    QString name = QStringLiteral("BankRecon-") + bank + QStringLiteral("-") + fromText +
                   QStringLiteral("-to-") + toText + QStringLiteral(".pdf");
    // The bank part can hold no slash by now, but the two dates went in unfiltered, and a slash in
    // a file name would be read as a folder separator.
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

RenderedDocument BankReconciliationPdfGenerator::buildDocument(const BankReconPdfInput& in) {
    ReportPaper paper;
    paper.margin = 28;
    paper.title = QStringLiteral("Bank Reconciliation Statement");
    // The parts hold only a reference to in, so they have to run within this call; anything that
    // ran them later would need its own copy.
    ReportPageFlow::Parts parts;
    parts.firstPageHeading = [&in](ReportPageFlow& f) {
        f.letterhead({.companyName = in.companyName, .address = in.address, .gstin = in.gstin});
        f.space(8);
        f.text(QStringLiteral("Bank Reconciliation Statement"), {.size = 12, .bold = true},
               Qt::AlignHCenter);
        f.space(10);
        f.textPair(QStringLiteral("Account : ") + in.bankName, {.size = 9, .bold = true},
                   QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText,
                   {.size = 9});
        f.space(6);
    };
    parts.body = [&in](ReportPageFlow& f) {
        const ReportTable table = brsTable();
        const auto balanceRow = [&](const QString& label, double value, bool bold, bool rule) {
            ReportRow row;
            row.cells = {{.text = label, .style = {.size = 9, .bold = bold}},
                         {.text = brsBalance(value),
                          .align = CellAlign::right,
                          .style = {.size = 9, .bold = bold}}};
            row.ruleAbove = rule;
            f.row(table, row);
        };
        balanceRow(QStringLiteral("Bank Balance as per ledger as on ") + in.toText,
                   in.summary.bookBalance, false, false);
        const auto groups = brsGroups(in);
        for (int section = 0; section < 2; ++section) {
            const BrsGroup* pair = &groups[size_t(section) * 2];
            // When both totals are settled the heading and the spacer go as well. With totals of 0
            // and 500 the heading prints, followed by the second group only.
            if (!brsPresent(pair[0].total) && !brsPresent(pair[1].total)) continue;
            ReportRow head;
            head.cells = {{.text = QString::fromLatin1(section == 0 ? "Less :" : "Add :"),
                           .style = {.size = 9, .bold = true}}};
            head.ruleAbove = true;
            f.row(table, head);
            for (int g = 0; g < 2; ++g) {
                const BrsGroup& group = pair[g];
                // The total alone decides: a group whose total is settled is left out together
                // with its entries, even if its list is not empty.
                if (!brsPresent(group.total)) continue;
                ReportRow row;
                row.cells = {{.text = group.label, .style = {.size = 9, .bold = true}},
                             {.text = ReportFormat::formatIndianAmount(group.total),
                              .align = CellAlign::right,
                              .style = {.size = 9}}};
                f.row(table, row);
                // The numbering starts again at 1 in each group.
                int n = 0;
                for (const BankTxnRow& entry : *group.entries) {
                    // The entry's amount stands at the right end of the inner column, drawn
                    // over the row once it is placed (on this page or the next).
                    ReportRow line;
                    // The right inset of 90 keeps the entry's text, wrapped or not, out of the
                    // strip where its amount is drawn; the left one of 18 indents it under the
                    // group's label.
                    const QMarginsF inset(18, 3, 90, 3);
                    line.cells = {{.text = brsEntryText(++n, entry),
                                   .style = {.size = 8},
                                   .inset = inset}};
                    f.row(table, line);
                    // f.y() is read after f.row, when it stands at the row's lower edge and any
                    // page change has happened. With y at 300 and a height of 16, the amount's
                    // cell runs from 284 to 300.
                    const double h = f.rowHeight(table, line);
                    const double innerWidth = table.widths(f.width()).front();
                    PdfCommon::tableCell(f.canvas(), QRectF(f.left(), f.y() - h, innerWidth, h),
                                         ReportFormat::formatIndianAmount(entry.amount),
                                         {.size = 8}, QMarginsF(5, 3, 5, 3), CellAlign::right);
                }
            }
            // The gap after a section is itself a row of the table, so the table goes on through
            // it.
            ReportRow spacer;
            spacer.minHeight = 6;
            f.row(table, spacer);
        }
        balanceRow(QStringLiteral("Actual Bank Balance as on ") + in.toText,
                   in.summary.bankBalance, true, true);
        f.endTable();
    };
    return ReportPageFlow::render(paper, parts);
}

// Differs from the document in keeping amounts as numbers: entry amounts go in the fourth column,
// group totals and balances in the fifth, and the sign of a balance becomes the Dr/Cr cell.
ReportSheet BankReconciliationPdfGenerator::sheet(const BankReconPdfInput& in) {
    ReportSheet sheet(in.companyName, in.address, in.gstin,
                      QStringLiteral("Bank Reconciliation Statement"),
                      {QStringLiteral("Account : ") + in.bankName,
                       QStringLiteral("From ") + in.fromText + QStringLiteral(" to ") + in.toText});
    sheet.add({QStringLiteral("Particulars"), QStringLiteral("Cheque/Vch No"),
               QStringLiteral("Date"), QStringLiteral("Amount (Rs.)"),
               QStringLiteral("Total (Rs.)"), QStringLiteral("Dr/Cr")},
              true);
    const auto balance = [&sheet](const QString& label, double value) {
        // The empty SheetValue holds the Amount column's place, so that the balance falls under
        // "Total (Rs.)".
        sheet.add({label, QString(), QString(), SheetValue(), value < 0 ? -value : value,
                   ReportFormat::drCr(value)},
                  true);
    };
    balance(QStringLiteral("Bank Balance as per ledger as on ") + in.toText,
            in.summary.bookBalance);
    const auto groups = brsGroups(in);
    for (int section = 0; section < 2; ++section) {
        sheet.add({QString::fromLatin1(section == 0 ? "Less :" : "Add :")}, true);
        for (int g = 0; g < 2; ++g) {
            const BrsGroup& group = groups[size_t(section) * 2 + size_t(g)];
            if (!brsPresent(group.total)) continue;
            // The total takes the fifth cell while the entries below stop at the fourth, so adding
            // up either column does not mix entries with their group's total.
            sheet.add({group.label, QString(), QString(), SheetValue(), group.total}, true);
            for (const BankTxnRow& e : *group.entries)
                sheet.add({e.otherLabel, e.voucherNo, ReportFormat::_displayDate(e.date),
                           e.amount});
        }
    }
    balance(QStringLiteral("Actual Bank Balance as on ") + in.toText, in.summary.bankBalance);
    return sheet;
}

// in is taken by value because the coroutine may be suspended after the caller's object is gone.
// The two builders copy it again, so they do not depend on when printAndSave runs them.
QCoro::Task<> BankReconciliationPdfGenerator::generateAndPrint(BankReconPdfInput in) {
    const QString name = fileName(in.bankName, in.fromText, in.toText);
    const PageFormat format = PdfCommon::resolvePageFormat(QStringLiteral("A4"));
    // Named here: GCC 12 frees a temporary with a destructor inside a co_await's operands twice.
    const PdfCommon::Render document = [in] { return buildDocument(in).bytes; };
    const PdfCommon::SheetBuilder rows = [in] { return sheet(in); };
    co_await PdfCommon::printAndSave(name, format, document, rows);
}

}  // namespace orvanta
