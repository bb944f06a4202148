/*
 * Holds printed and exported account reports to figures counted independently in BooksCount. The
 * group balances and the bill-wise statements are each built twice from the same input, as a PDF
 * and as a sheet; a reader for each form brings both to one shape, so that one checker serves the
 * two. The TDS ledgers go through the CSV writer and are read back cell by cell. Amounts are
 * compared as whole paise, with debit positive unless a function turns the sign. Disagreements
 * come back as texts, and an empty list means that the figures agreed.
 */
#include "books/printed_accounts.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <optional>

#include "books/csv_cells.h"
#include "books/printed_figures.h"
#include "fakes/utf8_text.h"
#include "reports/outstanding/outstanding_bills_pdf.h"
#include "reports/outstanding/outstanding_pdf.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/db/sqlite_database.h"
#include "services/reports/outstanding_report_helper.h"
#include "services/tax/tds/tds_report_helper.h"
#include "utils/files/csv_writer.h"

namespace orvanta::test {

namespace {

QString rupees(qint64 paise) {
    return BooksCount::rupees(paise);
}

// The same group code goes to the report helper and to the count's ledgersUnder, so both sides
// speak of the same set of parties.
QString groupOf(bool debtors) {
    return debtors ? s("GRP_SUNDRY_DEBTORS") : s("GRP_SUNDRY_CREDITORS");
}

// Takes an ISO day, so 2025-04-01 becomes 01-04-2025; a day that does not parse gives an empty
// text.
QString dmy(const QString& day) {
    return QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
}

// An account missing from the map stands at zero, so callers need not tell a settled account from
// one that never moved.
qint64 balanceOf(const std::map<QString, qint64>& balances, const QString& account) {
    const auto it = balances.find(account);
    return it == balances.end() ? 0 : it->second;
}

// "1,234.50 Cr" (or without grouping) as a debit-positive figure in paise.
qint64 sided(const QString& amount, const QString& side) {
    // Any side other than exactly "Cr" counts as debit, an empty one included: 1,234.50 Cr gives
    // -123450, and 1,234.50 Dr gives 123450.
    const qint64 p = groupedPaise(amount);
    return side == QLatin1String("Cr") ? -p : p;
}

// The group balances as read: each party's name and its balance (debit positive), the
// "Grand Total" as printed (its size alone) and the balance printed with its side.
struct ReadBalances {
    // Kept in the order read, because balancesFaults pairs them with the shown rows by position.
    std::vector<std::pair<QString, qint64>> parties;
    // Unset means that the line was not found, which is a fault of its own and differs from a
    // total of zero.
    std::optional<qint64> grandTotal;
    std::optional<qint64> balance;
};

ReadBalances printedBalances(const QString& text) {
    // The name is matched greedily up to the last amount and side on the line, so digits or
    // amounts inside a party's name stay part of the name.
    static const QRegularExpression party(
        QStringLiteral("^\\s*[0-9]+\\s+(.*\\S)\\s+(-?[0-9][0-9,]*\\.[0-9]{2}) (Dr|Cr)\\s*$"));
    static const QRegularExpression grand(
        QStringLiteral("^\\s*Grand Total\\s+(-?[0-9][0-9,]*\\.[0-9]{2})\\s*$"));
    // Not tied to the start or end of the line, unlike the two patterns above, so other text may
    // stand beside the balance.
    static const QRegularExpression balance(
        QStringLiteral("Balance : Rs\\. (-?[0-9][0-9,]*\\.[0-9]{2}) (Dr|Cr)"));
    ReadBalances out;
    bool open = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        // Nothing above the column heading is read, which keeps the title lines out of the
        // figures. A heading met again is passed over in the same way.
        if (line.contains(QLatin1String("Account/Group"))) {
            open = true;
            continue;
        }
        if (!open) continue;
        // Once the Grand Total is read, a later line shaped like a party no longer adds one.
        if (const auto m = party.match(line); m.hasMatch() && !out.grandTotal) {
            out.parties.push_back({m.captured(1), sided(m.captured(2), m.captured(3))});
        } else if (const auto g = grand.match(line); g.hasMatch()) {
            out.grandTotal = groupedPaise(g.captured(1));
        } else if (const auto b = balance.match(line); b.hasMatch()) {
            out.balance = sided(b.captured(1), b.captured(2));
        }
    }
    return out;
}

// Cells 1, 2 and 3 are the name, the amount and the side. The Grand Total row carries its side
// too, so it fills both the total and the signed balance, and reading ends there.
ReadBalances sheetBalances(const ReportSheet& sheet) {
    ReadBalances out;
    bool open = false;
    for (const QStringList& row : sheet.rows) {
        // Shorter rows are passed over, since the cells up to index 3 are read below without a
        // further check.
        if (row.size() < 4) continue;
        if (row[0] == QLatin1String("S.No.")) {
            open = true;
            continue;
        }
        if (!open) continue;
        if (row[1] == QLatin1String("Grand Total")) {
            out.grandTotal = groupedPaise(row[2]);
            out.balance = sided(row[2], row[3]);
            break;
        }
        out.parties.push_back({row[1], sided(row[2], row[3])});
    }
    return out;
}

// Checks three things in turn: each party against the count, the parties' sum against the report's
// own totals, and the balance against the whole count.
QStringList balancesFaults(const ReadBalances& read, const QString& where,
                           const std::vector<PartyBalance>& shown,
                           const std::map<QString, qint64>& counted) {
    QStringList out;
    // Both totals are dereferenced below, so a report without either ends here with this one
    // fault.
    if (!read.grandTotal || !read.balance) return {where + s(": no Grand Total or balance line")};
    if (read.parties.size() != shown.size())
        out << QStringLiteral("%1: %2 parties read, %3 shown")
                   .arg(where)
                   .arg(read.parties.size())
                   .arg(shown.size());
    qint64 sum = 0, want = 0;
    for (size_t i = 0; i < read.parties.size(); ++i) {
        const auto& [name, amount] = read.parties[i];
        sum += amount;
        // A party read beyond the shown rows has no account code to look up. It still goes into
        // the sum, and the differing sizes were reported above.
        if (i >= shown.size()) continue;
        const qint64 c = balanceOf(counted, shown[i].accountCode);
        if (amount != c)
            out << QStringLiteral("%1: %2 printed %3, the count %4")
                       .arg(where, name, rupees(amount), rupees(c));
    }
    // Summed over the counted accounts and not over the rows shown, so a party left off the report
    // also upsets the balance.
    for (const auto& [account, balance] : counted) want += balance;
    // The Grand Total has no side, so it is held to the size of the sum, and the balance to the
    // signed sum. Parties of 500.00 Dr and 800.00 Cr make -30000 paise: the Grand Total must be
    // 300.00 and the balance 300.00 Cr.
    if (std::llabs(sum) != *read.grandTotal || sum != *read.balance)
        out << QStringLiteral("%1: the parties make %2, the Grand Total %3 and the balance %4")
                   .arg(where, rupees(sum), rupees(*read.grandTotal), rupees(*read.balance));
    if (*read.balance != want)
        out << QStringLiteral("%1: balance %2, the count %3")
                   .arg(where, rupees(*read.balance), rupees(want));
    return out;
}

// A bill-wise statement as read: each bill's four figures (amount, TDS, adjusted, pending) and
// the three totals by their labels.
struct ReadBills {
    std::vector<std::array<qint64, 4>> bills;
    // Keyed by the label as printed; a label that was not found has no entry.
    std::map<QString, qint64> totals;
};

// The figure columns' titles as far as a narrow column sets them on one line.
const QStringList& billFigureTitles() {
    // The order here is the order of the four figures in ReadBills::bills, since a title's index
    // is used as the figure's index.
    static const QStringList titles = {s("Bill Amt"), s("TDS"), s("Adjusted"), s("Pending")};
    return titles;
}

const QStringList& billTotalLabels() {
    // The same three texts stand in the totalLine pattern of printedBills; a label changed in one
    // place must be changed in the other, or its total is reported as missing.
    static const QStringList labels = {s("Bills Total"), s("On Account"), s("Net Balance")};
    return labels;
}

// The titles stand at the left of their columns and the figures at the right: a figure is the
// column's whose title starts last before the figure ends.
ReadBills printedBills(const QString& text) {
    static const QRegularExpression dated(QStringLiteral("^\\s*[0-9]{2}-[0-9]{2}-[0-9]{4}\\s"));
    static const QRegularExpression totalLine(QStringLiteral(
        "^\\s*(Bills Total|On Account|Net Balance)\\s+(-?[0-9][0-9,]*\\.[0-9]{2})\\s*$"));
    ReadBills out;
    // Where each title begins in the latest heading line. While it is empty no heading has been
    // seen, and dated lines are not taken for bills.
    std::vector<qsizetype> starts;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(billFigureTitles().front()) && line.contains(billFigureTitles().back())) {
            // Measured afresh at each heading, so the bills below it are read by the positions of
            // that heading and not of an earlier one.
            starts.clear();
            for (const QString& t : billFigureTitles()) starts.push_back(line.indexOf(t));
            continue;
        }
        if (const auto m = totalLine.match(line); m.hasMatch()) {
            out.totals[m.captured(1)] = groupedPaise(m.captured(2));
            continue;
        }
        if (starts.empty() || !dated.match(line).hasMatch()) continue;
        // Starts at zeros, so a column left blank on the line reads as 0.
        std::array<qint64, 4> bill{};
        for (auto it = printedAmount().globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            int column = -1;
            // With titles starting at 40, 55, 65 and 80, a figure ending at 62 lies past the first
            // two starts and belongs to column 1, the TDS.
            for (int c = 0; c < 4; ++c)
                if (starts[size_t(c)] < m.capturedEnd()) column = c;
            // A figure that ends before the first title, such as one inside a bill's reference,
            // has no column and is left out.
            if (column >= 0) bill[size_t(column)] += groupedPaise(m.captured());
        }
        out.bills.push_back(bill);
    }
    return out;
}

ReadBills sheetBills(const ReportSheet& sheet) {
    ReadBills out;
    bool open = false;
    for (const QStringList& row : sheet.rows) {
        if (row.value(0) == QLatin1String("Bill Date")) {
            open = true;
            continue;
        }
        if (!open || row.size() < 7) continue;
        // Cell 5 holds the label on a total row but the adjusted amount on a bill row, so totals
        // must be picked out before the row is read as a bill.
        if (billTotalLabels().contains(row[5])) {
            out.totals[row[5]] = groupedPaise(row[6]);
            continue;
        }
        if (row[0].isEmpty()) continue;
        out.bills.push_back({groupedPaise(row[3]), groupedPaise(row[4]), groupedPaise(row[5]),
                             groupedPaise(row[6])});
    }
    return out;
}

// The counted figures must come with the sign of the group's own side, positive for what debtors
// owe and for what creditors are owed, as the statement's totals are compared with them directly.
QStringList billsFaults(const ReadBills& read, const QString& where, size_t shown,
                        qint64 countedBills, qint64 countedBalance) {
    QStringList out;
    for (const QString& label : billTotalLabels())
        if (!read.totals.count(label)) out << QStringLiteral("%1: no %2 line").arg(where, label);
    // The totals are fetched below with at(), which throws on a missing label.
    if (!out.isEmpty()) return out;
    if (read.bills.size() != shown)
        out << QStringLiteral("%1: %2 bills read, %3 shown")
                   .arg(where)
                   .arg(read.bills.size())
                   .arg(shown);
    qint64 pending = 0;
    int lineFaults = 0;
    QString first;
    for (const std::array<qint64, 4>& b : read.bills) {
        pending += b[3];
        // A bill of 1,000.00 with TDS of 100.00 and 400.00 adjusted must have 500.00 pending. The
        // pending is compared by size, as it may carry a minus sign that the amount does not.
        if (b[0] - b[1] - b[2] == std::llabs(b[3])) continue;
        // Every broken line is counted but only the first is quoted, so a long statement gives one
        // text and not hundreds.
        if (!lineFaults++)
            first = QStringLiteral("%1 less %2 and %3 against %4")
                        .arg(rupees(b[0]), rupees(b[1]), rupees(b[2]), rupees(b[3]));
    }
    if (lineFaults)
        out << QStringLiteral(
                   "%1: %2 bills' amount less TDS and adjusted is not their pending "
                   "(the first %3)")
                   .arg(where)
                   .arg(lineFaults)
                   .arg(first);
    const qint64 bills = read.totals.at(s("Bills Total"));
    const qint64 onAccount = read.totals.at(s("On Account"));
    const qint64 net = read.totals.at(s("Net Balance"));
    // Holds the statement to itself: pendings of 500.00 need a Bills Total of 500.00, and with
    // -200.00 On Account a Net Balance of 300.00.
    if (pending != bills || bills + onAccount != net)
        out << QStringLiteral(
                   "%1: the pendings make %2, Bills Total %3, On Account %4, Net "
                   "Balance %5")
                   .arg(where, rupees(pending), rupees(bills), rupees(onAccount), rupees(net));
    // On Account is not compared by itself; once the sums above hold, it follows from the other
    // two totals.
    if (bills != countedBills || net != countedBalance)
        out << QStringLiteral("%1: Bills Total %2 and Net Balance %3, the count %4 and %5")
                   .arg(where, rupees(bills), rupees(net), rupees(countedBills),
                        rupees(countedBalance));
    return out;
}

}  // namespace

QStringList printedGroupBalancesFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                       const QString& day, const BooksCount& count) {
    const QString group = groupOf(debtors);
    OutstandingPrintHead head;
    head.companyName = QStringLiteral("Random Books");
    head.groupLabel = debtors ? s("Sundry Debtors") : s("Sundry Creditors");
    head.dateText = dmy(day);
    const std::vector<PartyBalance> rows =
        OutstandingReportHelper::getGroupSummary(db, company, group, day);
    // The count: every party of the group that owes or is owed a paisa or more.
    const std::map<QString, qint64> balances = count.balances(day);
    std::map<QString, qint64> counted;
    for (const QString& account : count.ledgersUnder({group}))
        if (const qint64 b = balanceOf(balances, account); b != 0) counted[account] = b;
    QStringList out;
    const QString where =
        QStringLiteral("group balances of %1 on %2").arg(head.groupLabel.toLower(), day);
    // balancesFaults walks the rows that were listed and cannot name a party that is absent, so
    // that is looked for here.
    for (const auto& [account, balance] : counted)
        if (std::none_of(rows.begin(), rows.end(),
                         [&](const PartyBalance& p) { return p.accountCode == account; }))
            out << QStringLiteral("%1: %2 stands at %3 and is not listed")
                       .arg(where, account, rupees(balance));
    out << balancesFaults(
        printedBalances(printedText(OutstandingPdfGenerator::renderSummary(head, rows).bytes)),
        s("printed ") + where, rows, counted);
    out << balancesFaults(sheetBalances(OutstandingPdfGenerator::summarySheet(head, rows)),
                          s("the sheet of ") + where, rows, counted);
    return out;
}

QStringList printedBillWiseFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                  const QString& day, const BooksCount& count) {
    const QString group = groupOf(debtors);
    const std::vector<PartyBalance> parties =
        OutstandingReportHelper::getGroupSummary(db, company, group, day);
    // With no party listed there is no statement to build, and chosen[1] below would not exist.
    if (parties.empty()) return {};
    // The first party and the one with the most open bills.
    std::vector<std::pair<const PartyBalance*, PartyBillWise>> chosen;
    // The pointers put into chosen point into parties, which must therefore stay alive and
    // unchanged until the last loop ends.
    for (const PartyBalance& p : parties) {
        PartyBillWise bw =
            OutstandingReportHelper::billWiseForParty(db, p.accountCode, company, group, day);
        // The first party takes both places, and a later one takes the second only with strictly
        // more bills. Bill counts of 2, 5 and 5 choose the first and second parties.
        if (chosen.empty())
            chosen = {{&p, bw}, {&p, bw}};
        else if (bw.bills.size() > chosen[1].second.bills.size())
            chosen[1] = {&p, std::move(bw)};
    }
    // When the first party also has the most bills, as with counts of 4, 1 and 3, its second entry
    // is dropped so that it is not checked twice.
    if (chosen[1].first == chosen[0].first) chosen.pop_back();
    const std::map<QString, qint64> balances = count.balances(day);
    QStringList out;
    for (const auto& [party, billWise] : chosen) {
        OutstandingBillsPdfInput in;
        in.companyName = QStringLiteral("Random Books");
        in.billWise = billWise;
        in.receivable = debtors;
        in.partyName = party->partyName;
        in.reportDate = day;
        const std::array<qint64, 4> aged = count.ageing(party->accountCode, debtors, day);
        // The four ageing parts together make the amount still open in bills, which the Bills
        // Total must equal.
        const qint64 inBills = aged[0] + aged[1] + aged[2] + aged[3];
        // The count is debit positive, so a creditor who is owed 800.00 stands at -80000 and is
        // turned to 80000 to match the statement.
        const qint64 balance = balanceOf(balances, party->accountCode) * (debtors ? 1 : -1);
        const QString where =
            QStringLiteral("bill-wise statement of %1 on %2").arg(party->accountCode, day);
        out << billsFaults(
            printedBills(printedText(OutstandingBillsPdfGenerator::buildDocument(in).bytes)),
            s("printed ") + where, billWise.bills.size(), inBills, balance);
        out << billsFaults(sheetBills(OutstandingBillsPdfGenerator::sheet(in)),
                           s("the sheet of the ") + where, billWise.bills.size(), inBills, balance);
    }
    return out;
}

// The accounts to check come from the count: those with an opening balance or with a voucher line
// in the period. Each one's file is held first to itself and then to the count.
QStringList exportedTdsLedgerFaults(SqliteDatabase& db, const QString& company, const QString& from,
                                    const QString& to, const BooksCount& count) {
    // The count: each TDS account's balance the day before `from`, its debits and credits
    // from..to, and its balance on `to`.
    struct Counted {
        qint64 opening = 0, debits = 0, credits = 0;
    };
    std::map<QString, Counted> counted;
    const QString dayBefore =
        QDate::fromString(from, Qt::ISODate).addDays(-1).toString(Qt::ISODate);
    // An account standing at zero gets no entry here; it is checked only if it moves in the
    // period.
    for (const auto& [account, balance] : count.balances(dayBefore))
        if (TdsReportHelper::isTdsPayable(account) && balance != 0)
            counted[account].opening = balance;
    for (const CountedVoucher& v : count.vouchers()) {
        // ISO dates sort as text in the order of time, so plain comparison works; both end days
        // belong to the period.
        if (v.date < from || v.date > to) continue;
        for (const CountedLine& l : v.lines)
            if (TdsReportHelper::isTdsPayable(l.account)) {
                // Indexing creates the entry, with an opening of zero, for an account that first
                // moves within the period.
                counted[l.account].debits += l.debit;
                counted[l.account].credits += l.credit;
            }
    }
    const std::map<QString, qint64> closing = count.balances(to);
    QStringList out;
    for (const auto& [account, c] : counted) {
        // Without a ledger name in the database, the account code stands in for it.
        const QString name =
            db.scalar(s("SELECT name_en FROM ledgers WHERE company_id = ? AND account_code = ?"),
                      {company, account})
                .value_or(QVariant(account))
                .toString();
        const TdsGroupedLedger ledger =
            TdsReportHelper::groupedLedger(db, company, from, account, to);
        // The rows are encoded and parsed again, so the figures compared are those a reader of the
        // CSV text would get, quoting included.
        const std::vector<QStringList> cells = csvCells(QString::fromUtf8(CsvWriter::encode(
            TdsExcelExporter::ledgerRows(QStringLiteral("Random Books"), from, ledger, name, to))));
        const QString where =
            QStringLiteral("TDS ledger file of %1, %2 to %3").arg(account, from, to);
        const auto balanceCell = [](const QStringList& row) {
            const QStringList parts = row.value(6).split(QLatin1Char(' '));
            return sided(parts.value(0), parts.value(1));
        };
        // The running balance stays unset until the opening row is read, and dated rows before
        // that are not counted.
        std::optional<qint64> opening, closed, balance;
        std::optional<std::pair<qint64, qint64>> total;
        qint64 debits = 0, credits = 0;
        int lines = 0, runFaults = 0;
        bool open = false;
        for (const QStringList& row : cells) {
            if (row.value(0) == QLatin1String("Date") && row.value(4) == QLatin1String("Debit")) {
                open = true;
                continue;
            }
            if (!open) continue;
            const QString label = row.value(3);
            // The three label rows are known by an empty date as well as by their text, so a dated
            // line whose particulars happen to read "Total" is still taken as a line.
            if (row.value(0).isEmpty() && label == QLatin1String("Opening Balance")) {
                opening = balance = balanceCell(row);
            } else if (row.value(0).isEmpty() && label == QLatin1String("Total")) {
                total = {groupedPaise(row.value(4)), groupedPaise(row.value(5))};
            } else if (row.value(0).isEmpty() && label == QLatin1String("Closing Balance")) {
                closed = balanceCell(row);
            } else if (!row.value(0).isEmpty() && balance) {
                const qint64 d = groupedPaise(row.value(4)), cr = groupedPaise(row.value(5));
                debits += d;
                credits += cr;
                ++lines;
                *balance += d - cr;
                if (*balance != balanceCell(row)) {
                    ++runFaults;
                    // Goes on from the balance as printed, so one wrong balance is one fault.
                    // After 100.00, a debit of 50.00 printed as 90.00 is a fault, but a further
                    // debit of 20.00 printed as 110.00 is not.
                    balance = balanceCell(row);
                }
            }
        }
        // The rows are dereferenced below; an account lacking one is reported and the next account
        // is taken.
        if (!opening || !total || !closed) {
            out << where + s(": an opening, Total or closing row is missing");
            continue;
        }
        if (runFaults)
            out << QStringLiteral(
                       "%1: %2 of %3 lines' balances are not the one before with the "
                       "line's debit and credit")
                       .arg(where)
                       .arg(runFaults)
                       .arg(lines);
        if (debits != total->first || credits != total->second)
            out << QStringLiteral("%1: the %2 lines make %3 / %4, the Total row %5 / %6")
                       .arg(where)
                       .arg(lines)
                       .arg(rupees(debits), rupees(credits), rupees(total->first),
                            rupees(total->second));
        // With debit positive, an opening of 500.00 Cr, debits of 500.00 and credits of 120.00
        // must close at 120.00 Cr.
        if (*opening + total->first - total->second != *closed)
            out << QStringLiteral("%1: opening %2 with the Total row make %3, the closing %4")
                       .arg(where, rupees(*opening),
                            rupees(*opening + total->first - total->second), rupees(*closed));
        // The checks above would pass a file that is consistent but wrong throughout; this one
        // holds its four figures to the count.
        if (*opening != c.opening || total->first != c.debits || total->second != c.credits ||
            *closed != balanceOf(closing, account))
            out << QStringLiteral(
                       "%1: opening %2, Total %3 / %4, closing %5; the count %6, %7 / "
                       "%8, %9")
                       .arg(where, rupees(*opening), rupees(total->first), rupees(total->second),
                            rupees(*closed), rupees(c.opening), rupees(c.debits), rupees(c.credits),
                            rupees(balanceOf(closing, account)));
    }
    return out;
}

// Balances and bills are taken as they stand on `day`, for both groups, while the TDS ledgers
// cover `yearStart` to `day`.
QStringList printedAccountsFaults(SqliteDatabase& db, const QString& company,
                                  const QString& yearStart, const QString& day,
                                  const BooksCount& count) {
    QStringList out;
    for (const bool debtors : {true, false}) {
        out << printedGroupBalancesFaults(db, company, debtors, day, count);
        out << printedBillWiseFaults(db, company, debtors, day, count);
    }
    out << exportedTdsLedgerFaults(db, company, yearStart, day, count);
    return out;
}

}  // namespace orvanta::test
