/*
 * Renders reports and bills from a set of test books, reads the result back and returns what
 * disagrees as fault texts; an empty list means nothing differed. A helper reads the books, a
 * generator makes a PDF or spreadsheet rows, a reader here turns those into labels and paise, and
 * the checks add the lines up and hold them to `BooksCount`, or a bill to its saved row. Where a
 * report has both a PDF and a sheet, both are read into the same structures, so one set of checks
 * serves the two. Amounts are debit positive and are turned round where a credit side is compared.
 */
#include "books/printed_reports.h"

#include <QtCore/QDate>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <array>

#include <climits>
#include <cstdlib>
#include <map>
#include <optional>

#include "books/printed_figures.h"
#include "documents/invoice_pdf_generator.h"
#include "documents/voucher_pdf_layout.h"
#include "fakes/pdf_tool.h"
#include "fakes/utf8_text.h"
#include "reports/balancesheet/balance_sheet_pdf.h"
#include "reports/bankrec/bank_reconciliation_pdf.h"
#include "reports/outstanding/outstanding_pdf.h"
#include "reports/profitloss/profit_loss_pdf.h"
#include "reports/tds/tds_excel_exporter.h"
#include "reports/trialbalance/trial_balance_pdf.h"
#include "services/db/sqlite_database.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/outstanding_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "services/reports/trial_balance_helper.h"
#include "utils/money.h"

namespace orvanta::test {

namespace {

// One row of one side of a two-sided table as printed: its label, whether it is set in under
// a heading, its figure.
struct SideRow {
    QString label;
    // Read from the label's position in a PDF and from its leading blanks in a sheet; `sideFaults`
    // tells headings from detail lines by this flag alone.
    bool indented = false;
    qint64 amount = 0;
};
using Side = std::vector<SideRow>;
// Left holds the debit or liabilities side, right the credit or assets side; the checks index them
// as 0 and 1.
struct TwoSides {
    Side left;
    Side right;
};

// One printed word and where it stands across the page, in points.
struct PrintedWord {
    double left = 0;
    double right = 0;
    QString text;
};
using WordLine = std::vector<PrintedWord>;

// The words of a document line by line, page after page, each line left to right: the words
// of one line stand within a few points of one height (a row's cells differ in size).
std::vector<WordLine> printedWords(const QByteArray& pdf) {
    const PdfTool tool(pdf);
    const QString xml = tool.run(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-bbox"), tool.pdf, QStringLiteral("-")})
                            .first;
    // One pattern finds both page starts and words, so a single pass meets them in document order
    // and knows when a page is finished. A page match has no captures, which is why the match text
    // is tested before the captures are used.
    static const QRegularExpression word(QStringLiteral(
        "<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    std::vector<WordLine> out;
    std::vector<std::pair<double, PrintedWord>> page;
    // Gathers a finished page into lines by height. A word is measured against the first word of
    // its line, not the one before it: heights 100, 102 and 104 give two lines, since 104 is more
    // than 3 below 100. Measuring against the previous word would let a slowly drifting run merge.
    const auto endPage = [&] {
        std::stable_sort(page.begin(), page.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Lies above any height the pattern can capture, so the first word of a page opens a line
        // and `out.back()` has something to refer to.
        double top = -100;
        for (const auto& [y, w] : page) {
            if (y - top > 3) {
                out.emplace_back();
                top = y;
            }
            out.back().push_back(w);
        }
        // Heights start again on the next page, so words left here would be mixed into its lines.
        page.clear();
    };
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            endPage();
            continue;
        }
        QString text = m.captured(4);
        text.replace(QLatin1String("&amp;"), QLatin1String("&"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""));
        page.push_back({m.captured(2).toDouble(),
                        {m.captured(1).toDouble(), m.captured(3).toDouble(),
                         text.normalized(QString::NormalizationForm_KC)}});
    }
    // No page start follows the last page, so it has to be closed here or its words would be lost.
    endPage();
    // The words of a line were collected by height, so they are put in reading order only now;
    // `printedTwoSided` joins them into titles and labels in this order.
    for (WordLine& line : out)
        std::sort(line.begin(), line.end(),
                  [](const PrintedWord& a, const PrintedWord& b) { return a.left < b.left; });
    return out;
}

// The two-sided tables of a document whose column titles are `leftTitle`, "Amount (Rs.)",
// `rightTitle`, "Amount (Rs.)" (repeated atop each page), each ending at its "Total" line. A
// figure goes to the amount column whose title's right end it lies nearest; a word left of
// the left amount column's end is the left side's. A line with no figure (the wrapped part of
// a label, a note under it) is left out. A row is set in when its label starts more than a
// few points right of the side's leftmost label.
std::vector<TwoSides> printedTwoSided(const QByteArray& pdf, const QString& leftTitle,
                                      const QString& rightTitle) {
    // A row before its indentation is known: that depends on the leftmost label of the whole
    // table, which is settled only when all rows are in. The optional amount keeps a label without
    // a figure apart from a printed zero.
    struct Raw {
        QString label;
        double start = 0;
        std::optional<qint64> amount;
    };
    // Anchored at both ends, so that a word merely containing an amount stays part of the label.
    static const QRegularExpression whole(QStringLiteral("^-?[0-9][0-9,]*\\.[0-9]{2}$"));
    std::vector<std::pair<std::vector<Raw>, std::vector<Raw>>> raw;
    // Right edges of the two amount columns, taken from the latest title line, so that a page
    // whose table is shifted is measured by its own titles.
    double ends[2] = {-1, -1};
    bool open = false;
    // For each side, the last label seen on a line without figures, held until the next line that
    // has one.
    std::optional<Raw> pending[2];
    for (const WordLine& line : printedWords(pdf)) {
        QStringList texts;
        for (const PrintedWord& w : line) texts << w.text;
        const QString joined = texts.join(QLatin1Char(' '));
        const int l = int(joined.indexOf(leftTitle + QStringLiteral(" Amount (Rs.)")));
        if (l >= 0 && joined.indexOf(rightTitle + QStringLiteral(" Amount (Rs.)"), l) > l) {
            int found = 0;
            // The words run left to right, so the first "(Rs.)" gives the left column's edge and
            // the second the right one's.
            for (const PrintedWord& w : line)
                if (w.text == QLatin1String("(Rs.)") && found < 2) ends[found++] = w.right;
            // A title line met while a table is still open is the repeat atop a new page, and the
            // rows go on into the same table. A new table starts only after a "Total" line has
            // closed the one before.
            if (!open) raw.emplace_back();
            open = true;
            continue;
        }
        if (!open) continue;
        Raw sides[2];
        bool any = false;
        for (const PrintedWord& w : line) {
            if (whole.match(w.text).hasMatch()) {
                // With column edges at 280 and 540, a figure ending at 282 is 2 from the left and
                // 258 from the right, so it is the left side's. A tie goes left.
                const int c = std::abs(w.right - ends[0]) <= std::abs(w.right - ends[1]) ? 0 : 1;
                sides[c].amount = sides[c].amount.value_or(0) + groupedPaise(w.text);
                any = true;
                continue;
            }
            // The 2 points of play keep a word that ends just past the column's edge on the left
            // side.
            Raw& side = sides[w.right <= ends[0] + 2 ? 0 : 1];
            // Only the first word sets the start, and the words are sorted, so this is the label's
            // left edge.
            if (side.label.isEmpty()) side.start = w.left;
            side.label += (side.label.isEmpty() ? QString() : s(" ")) + w.text;
        }
        // A label set above its figure (one with a note under it) is the next figure's.
        if (!any) {
            // A later label line replaces an earlier one, while a side with no label on this line
            // keeps what it was holding.
            for (int c = 0; c < 2; ++c)
                if (!sides[c].label.isEmpty()) pending[c] = sides[c];
            continue;
        }
        // A held label is used only for a figure that has none of its own. Both are dropped at any
        // line with a figure, on whichever side it stands, so the wrapped tail of one label cannot
        // attach itself to a row further down.
        for (int c = 0; c < 2; ++c) {
            if (sides[c].amount && sides[c].label.isEmpty() && pending[c]) {
                sides[c].label = pending[c]->label;
                sides[c].start = pending[c]->start;
            }
            pending[c].reset();
        }
        auto& [ls, rs] = raw.back();
        // A label without a figure is kept for now because it still counts towards the leftmost
        // start; `side` leaves it out of the result.
        if (sides[0].amount || !sides[0].label.isEmpty()) ls.push_back(sides[0]);
        if (sides[1].amount || !sides[1].label.isEmpty()) rs.push_back(sides[1]);
        // The left label alone closes the table, after both sides of the line have been stored.
        // Lines from here to the next title line are ignored.
        if (sides[0].label == QLatin1String("Total")) open = false;
    }
    std::vector<TwoSides> out;
    const auto side = [](const std::vector<Raw>& rows) {
        // Starts beyond any place on a page, so the first labelled row lowers it. Rows without a
        // label are passed over, as their start of 0 would make all the others look set in.
        double least = 1e9;
        for (const Raw& r : rows)
            if (!r.label.isEmpty()) least = std::min(least, r.start);
        Side s;
        // With the leftmost label at 40, one starting at 52 is set in and one at 43 is not: the
        // start must be beyond 44.
        for (const Raw& r : rows)
            if (r.amount)
                s.push_back({r.label, !r.label.isEmpty() && r.start > least + 4, *r.amount});
        return s;
    };
    for (const auto& [l, r] : raw) out.push_back({side(l), side(r)});
    return out;
}

// The same tables from a report's spreadsheet rows: a title row of `leftTitle` and
// `rightTitle`, then label, amount, label, amount, a label set in by four blanks.
std::vector<TwoSides> sheetTwoSided(const ReportSheet& sheet, const QString& leftTitle) {
    std::vector<TwoSides> out;
    bool open = false;
    for (const QStringList& row : sheet.rows) {
        // Rows shorter than four cells cannot hold both sides, and the code below reads up to cell
        // 3 without a further check.
        if (row.size() < 4) continue;
        // Unlike in the PDF, each title row opens a new table here, even if the last one was not
        // closed.
        if (row[0] == leftTitle) {
            out.emplace_back();
            open = true;
            continue;
        }
        if (!open) continue;
        for (const int c : {0, 2}) {
            // One side may run out of rows before the other; its empty amount cell adds nothing.
            if (row[c + 1].isEmpty()) continue;
            Side& side = c == 0 ? out.back().left : out.back().right;
            // The blanks are looked at in the raw cell, since the trimmed label has lost them.
            side.push_back({row[c].trimmed(), row[c].startsWith(QLatin1String("    ")),
                            groupedPaise(row[c + 1])});
        }
        if (row[0] == QLatin1String("Total")) open = false;
    }
    return out;
}

// What is wrong with one printed side: a heading (a row with rows set in under it) whose
// figure is not its rows' sum, detail lines (the rows set in and the rows with none under
// them) that do not add up to the "Total" line. The details are handed back.
QStringList sideFaults(const Side& side, const QString& where, std::vector<SideRow>& details) {
    QStringList out;
    std::optional<qint64> total;
    qint64 sum = 0;
    // A heading is checked against its rows and then left out of the sum, because the loop comes
    // to those rows by itself. A heading of 300.00 over lines of 100.00 and 200.00 thus adds
    // 300.00 to the side, not 600.00. Rows after the "Total" line are not looked at.
    for (size_t i = 0; i < side.size(); ++i) {
        const SideRow& row = side[i];
        if (!row.indented && row.label == QLatin1String("Total")) {
            total = row.amount;
            break;
        }
        if (!row.indented && i + 1 < side.size() && side[i + 1].indented) {
            qint64 items = 0;
            for (size_t j = i + 1; j < side.size() && side[j].indented; ++j)
                items += side[j].amount;
            if (items != row.amount)
                out << QStringLiteral("%1: the lines under %2 make %3, the heading %4")
                           .arg(where, row.label, BooksCount::rupees(items),
                                BooksCount::rupees(row.amount));
            continue;
        }
        // The vector is added to, not cleared, and its size goes into the fault text, so the
        // caller passes an empty one for each side.
        details.push_back(row);
        sum += row.amount;
    }
    if (!total)
        out << where + QStringLiteral(": no Total line");
    else if (*total != sum)
        out << QStringLiteral("%1: %2 lines make %3, the Total line %4")
                   .arg(where)
                   .arg(details.size())
                   .arg(BooksCount::rupees(sum), BooksCount::rupees(*total));
    return out;
}

// Name to code of the company's ledgers (or its groups).
std::map<QString, QString> namesOf(SqliteDatabase& db, const QString& company, bool groups) {
    // Keyed by name because the printed rows show names, while the count goes by codes. If two
    // rows share a name, the one read last stays.
    std::map<QString, QString> out;
    const QString sql = groups ? s("SELECT name_en, group_code AS code FROM account_groups "
                                   "WHERE company_id = ?")
                               : s("SELECT name_en, account_code AS code FROM ledgers WHERE "
                                   "company_id = ?");
    for (const QVariantMap& row : db.query(sql, {company}))
        out[row.value(s("name_en")).toString()] = row.value(s("code")).toString();
    return out;
}

// The printed figure of a row against the count's, as a fault text when they differ.
QString rowAgainstCount(const QString& where, const SideRow& row, qint64 counted) {
    // An empty string stands for agreement. A caller has to test for it or take the empty strings
    // out of its list, or they would count as faults.
    if (row.amount == counted) return {};
    return QStringLiteral("%1: %2 printed %3, the count %4")
        .arg(where, row.label, BooksCount::rupees(row.amount), BooksCount::rupees(counted));
}

}  // namespace

// Renders the trial balance and reads its debit and credit columns from the laid-out text. The
// account lines are added up and held to the printed "Total" line, and that line is held to the
// count's balances, so a fault in the adding is told apart from one in the balances.
QStringList printedTrialBalanceFaults(SqliteDatabase& db, const QString& company,
                                      const QString& yearStart, const QString& day,
                                      const BooksCount& count) {
    QStringList out;
    TrialBalancePdfInput in;
    in.companyName = QStringLiteral("Random Books");
    in.fromText = QDate::fromString(yearStart, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    in.toText = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    in.rows = TrialBalanceHelper::getTrialBalance(db, company, day);
    const PdfTool tool(TrialBalancePdfGenerator::render(in).bytes);
    const QString text = tool.text();

    // A figure belongs to the column whose title's end it lies nearest; the titles repeat atop
    // every page and may move with it.
    static const QRegularExpression amount(QStringLiteral("-?[0-9][0-9,]*\\.[0-9]{2}"));
    static const QRegularExpression serial(QStringLiteral("^\\s*[0-9]+\\s+\\S"));
    // Below zero until a title line is found, which keeps figures printed above the table out of
    // the sums.
    qint64 debitEnd = -1, creditEnd = -1;
    qint64 lines[2] = {0, 0};
    std::optional<std::pair<qint64, qint64>> total;
    int accounts = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int d = line.indexOf(QStringLiteral("Debit (Rs.)"));
        const int c = line.indexOf(QStringLiteral("Credit (Rs.)"));
        if (d >= 0 && c >= 0) {
            // 11 and 12 are the lengths of "Debit (Rs.)" and "Credit (Rs.)", which turn the place
            // where each title starts into the place where it ends.
            debitEnd = d + 11;
            creditEnd = c + 12;
            continue;
        }
        if (debitEnd < 0) continue;
        const bool isTotal = line.trimmed().startsWith(QStringLiteral("Total"));
        // Besides the total, only lines opening with a serial number are accounts; other text that
        // happens to hold an amount is skipped.
        if (!isTotal && !serial.match(line).hasMatch()) continue;
        qint64 figures[2] = {0, 0};
        bool any = false;
        for (auto it = amount.globalMatch(line); it.hasNext();) {
            const auto m = it.next();
            const qint64 end = m.capturedEnd();
            const int column = std::llabs(end - debitEnd) <= std::llabs(end - creditEnd) ? 0 : 1;
            figures[column] += groupedPaise(m.captured());
            any = true;
        }
        if (!any) continue;
        if (isTotal) {
            total = std::make_pair(figures[0], figures[1]);
            break;
        }
        ++accounts;
        lines[0] += figures[0];
        lines[1] += figures[1];
    }
    // Each balance goes whole to one column by its sign: accounts at 500.00 and -500.00 make
    // 500.00 in both. An account at nil falls to the debit side and adds nothing.
    qint64 debit = 0, credit = 0;
    for (const auto& [account, balance] : count.balances(day))
        (balance >= 0 ? debit : credit) += std::llabs(balance);
    const QString when = QStringLiteral("printed trial balance on %1: ").arg(day);
    if (!total) {
        out << when + QStringLiteral("no Total line");
        // The comparisons below dereference `total`, so there is nothing more to check without it.
        return out;
    }
    if (lines[0] != total->first || lines[1] != total->second)
        out << when + QStringLiteral("%1 accounts' lines make %2 / %3, the Total line %4 / %5")
                          .arg(accounts)
                          .arg(BooksCount::rupees(lines[0]), BooksCount::rupees(lines[1]),
                               BooksCount::rupees(total->first), BooksCount::rupees(total->second));
    if (total->first != debit || total->second != credit)
        out << when + QStringLiteral("Total %1 / %2, the count %3 / %4")
                          .arg(BooksCount::rupees(total->first), BooksCount::rupees(total->second),
                               BooksCount::rupees(debit), BooksCount::rupees(credit));
    return out;
}

}  // namespace orvanta::test

namespace orvanta::test {

namespace {

// Each account's debits less credits of the vouchers dated from..to, a year's closing left out.
std::map<QString, qint64> movements(const BooksCount& count, const QString& from,
                                    const QString& to) {
    // The dates are compared as text, which puts ISO dates in calendar order; both ends are
    // included. An account whose lines cancel out stays in the map at 0, and callers have to allow
    // for that.
    std::map<QString, qint64> out;
    for (const CountedVoucher& v : count.vouchers()) {
        if (v.date < from || v.date > to || v.number.startsWith(QLatin1String("FYCLOSE-")))
            continue;
        for (const CountedLine& l : v.lines) out[l.account] += l.debit - l.credit;
    }
    return out;
}

// What the two tables of the profit and loss account print, held to the count.
QStringList profitLossTablesFaults(const std::vector<TwoSides>& tables, const QString& where,
                                   SqliteDatabase& db, const QString& company,
                                   const QString& yearStart, const QString& day,
                                   const BooksCount& count) {
    QStringList out;
    // The code below indexes tables 0 and 1, so any other number ends the check here.
    if (tables.size() != 2) {
        out << QStringLiteral("%1: %2 tables, not the trading and the profit and loss account")
                   .arg(where)
                   .arg(tables.size());
        return out;
    }
    QSet<QString> trading = count.ledgersUnder({s("GRP_PURCHASE"), s("GRP_DIRECT_EXPENSE"),
                                                s("GRP_SALES"), s("GRP_DIRECT_INCOME")});
    QSet<QString> indirect = count.ledgersUnder({s("GRP_INDIRECT_EXPENSE"), s("GRP_DEPRECIATION"),
                                                 s("GRP_INDIRECT_INCOME"), s("GRP_CAPITAL_GAINS")});
    // These two ledgers are taken out of both sets, wherever their groups have put them. Round off
    // is then placed in the profit and loss account, while the stock adjustment stays out of both,
    // so its movement is neither added to a side nor reported as not printed.
    for (QSet<QString>* set : {&trading, &indirect}) {
        set->remove(s("ACC_STOCK_ADJUSTMENT"));
        set->remove(s("ACC_ROUND_OFF"));
    }
    indirect.insert(s("ACC_ROUND_OFF"));
    const std::map<QString, qint64> moved = movements(count, yearStart, day);
    const std::map<QString, QString> ledgers = namesOf(db, company, false);
    const qint64 net = count.netProfit(yearStart, day);
    qint64 gross = 0;
    // Each table's debits and credits of its ledgers, each ledger on the side of its balance.
    qint64 sides[2][2] = {{0, 0}, {0, 0}};
    // Movements are debits less credits, so gross profit is their negated sum over the trading
    // ledgers: purchases of 600.00 and sales of -1000.00 give -600.00 + 1000.00 = 400.00. Accounts
    // in neither set are skipped.
    for (const auto& [account, m] : moved) {
        const int table = trading.contains(account) ? 0 : indirect.contains(account) ? 1 : -1;
        if (table < 0) continue;
        sides[table][m >= 0 ? 0 : 1] += std::llabs(m);
        if (table == 0) gross -= m;
    }
    // The result lines and what each must print; the stock figures are none in these books.
    const std::map<QString, std::pair<int, qint64>> results = {
        {s("Opening Stock"), {0, 0}},          {s("Closing Stock"), {1, 0}},
        {s("Gross Profit"), {0, gross}},       {s("Gross Loss"), {1, -gross}},
        {s("Gross Profit b/d"), {1, gross}},   {s("Gross Loss b/d"), {0, -gross}},
        {s("Nett Profit"), {0, net}},          {s("Nett Loss"), {1, -net}}};
    // Each account closes at its larger side, the result line filling up the smaller. With
    // purchases 600.00 and sales 1000.00 the trading total is 1000.00 and the gross profit 400.00.
    // Carried to the credit of the second account against indirect expenses of 150.00, it makes
    // that total the larger of 150.00 and 400.00, so 400.00.
    const qint64 totals[2] = {
        std::max(sides[0][0], sides[0][1]),
        std::max(sides[1][0] + std::max<qint64>(-gross, 0), sides[1][1] + std::max<qint64>(gross, 0))};
    // Codes of the ledgers met in either table, gathered for the search at the end for accounts
    // that moved but were not shown.
    QSet<QString> printed;
    for (int t = 0; t < 2; ++t) {
        const QString table = where + (t == 0 ? s(", trading account") : s(", profit and loss account"));
        for (int side = 0; side < 2; ++side) {
            const Side& rows = side == 0 ? tables[t].left : tables[t].right;
            const QString at = table + (side == 0 ? s(", debit") : s(", credit"));
            // Made anew for each side, because `sideFaults` adds to what it is given.
            std::vector<SideRow> details;
            out << sideFaults(rows, at, details);
            for (const SideRow& row : details) {
                // Result lines are looked up before ledgers. The expected amount is signed, so the
                // wrong kind of result shows up too: with a gross profit of 400.00, a "Gross Loss"
                // line would have to print -400.00 to pass.
                if (const auto r = results.find(row.label); r != results.end()) {
                    if (r->second.first != side)
                        out << QStringLiteral("%1: %2 on the wrong side").arg(at, row.label);
                    else if (const QString f = rowAgainstCount(at, row, r->second.second); !f.isEmpty())
                        out << f;
                    continue;
                }
                const auto l = ledgers.find(row.label);
                if (l == ledgers.end() && row.amount == 0) continue;  // a heading with no lines
                if (l == ledgers.end()) {
                    out << QStringLiteral("%1: %2 printed %3, no ledger of that name")
                               .arg(at, row.label, BooksCount::rupees(row.amount));
                    continue;
                }
                // Marked even when its amount turns out wrong, so that the ledger is not reported
                // a second time as not printed.
                printed.insert(l->second);
                const auto m = moved.find(l->second);
                const qint64 balance = m == moved.end() ? 0 : m->second;
                // The credit side expects the balance negated: sales at -1000.00 must print
                // 1000.00 there. Had they been printed as 1000.00 on the debit side, the expected
                // figure would be -1000.00, so a ledger on the wrong side is caught here as well.
                if (const QString f = rowAgainstCount(at, row, side == 0 ? balance : -balance);
                    !f.isEmpty())
                    out << f;
            }
            // `sideFaults` compares the "Total" line only with the lines above it and does not
            // hand it back, so it is looked up again to be held to the count.
            for (const SideRow& row : rows)
                if (!row.indented && row.label == QLatin1String("Total") && row.amount != totals[t])
                    out << QStringLiteral("%1: Total %2, the count %3")
                               .arg(at, BooksCount::rupees(row.amount), BooksCount::rupees(totals[t]));
        }
    }
    // The loops above start from what was printed and cannot notice an absent ledger. This one
    // starts from the count; ledgers whose movement comes to nil may be left out of the print.
    for (const auto& [account, m] : moved)
        if (m != 0 && (trading.contains(account) || indirect.contains(account)) &&
            !printed.contains(account))
            out << QStringLiteral("%1: %2 moved %3 and is not printed")
                       .arg(where, account, BooksCount::rupees(m));
    return out;
}

}  // namespace

// One input is rendered as a PDF and as a sheet, and both go through the same checks. The two
// differ only in their reader and in the name that opens each fault text.
QStringList printedProfitLossFaults(SqliteDatabase& db, const QString& company,
                                    const QString& yearStart, const QString& day,
                                    const BooksCount& count) {
    ProfitLossPdfInput in;
    in.companyName = QStringLiteral("Random Books");
    in.result = ProfitLossHelper::getProfitLoss(db, company, yearStart, day, 0, 0);
    in.periodEnd = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    const QByteArray pdf = ProfitLossPdfGenerator::render(in).bytes;
    const QString when = QStringLiteral(" on %1").arg(day);
    QStringList out = profitLossTablesFaults(
        printedTwoSided(pdf, s("DEBIT"), s("CREDIT")),
        s("printed profit and loss") + when, db, company, yearStart, day, count);
    out << profitLossTablesFaults(sheetTwoSided(ProfitLossPdfGenerator::sheet(in), s("DEBIT")),
                                  s("profit and loss sheet") + when, db, company, yearStart, day,
                                  count);
    return out;
}

namespace {

// What the balance sheet prints, held to the count: each ledger's line its balance on the
// side it stands on, each party block or annexure line the balance of its group, the year's
// result the count's, and the two sides' totals one figure.
QStringList balanceSheetTableFaults(const std::vector<TwoSides>& tables, const QString& where,
                                    SqliteDatabase& db, const QString& company,
                                    const QString& day, const BooksCount& count) {
    QStringList out;
    // The rest reads `tables[0]`, so no table, or more than one, ends the check.
    if (tables.size() != 1) {
        out << QStringLiteral("%1: %2 tables").arg(where).arg(tables.size());
        return out;
    }
    // The financial year begins in April: 2024-02-10 belongs to the year from 2023-04-01, and
    // 2024-04-01 opens the one from 2024-04-01. The result of the current year is counted from
    // that day.
    const int year = QDate::fromString(day, Qt::ISODate).month() >= 4
                         ? day.left(4).toInt()
                         : day.left(4).toInt() - 1;
    const qint64 net = count.netProfit(QStringLiteral("%1-04-01").arg(year), day);
    const std::map<QString, qint64> balances = count.balances(day);
    const std::map<QString, QString> ledgers = namesOf(db, company, false);
    const std::map<QString, QString> groups = namesOf(db, company, true);
    const QString note = QStringLiteral(" (As Per Annexure)");
    std::optional<qint64> sideTotals[2];
    for (int side = 0; side < 2; ++side) {
        const Side& rows = side == 0 ? tables[0].left : tables[0].right;
        const QString at = where + (side == 0 ? s(", liabilities") : s(", assets"));
        // A credit balance is positive on the liabilities side, a debit one on the assets side.
        const qint64 sign = side == 0 ? -1 : 1;
        std::vector<SideRow> details;
        out << sideFaults(rows, at, details);
        // The "Total" row is not among the details, so it is picked out here for the comparison of
        // the two sides after the loop.
        for (const SideRow& row : rows)
            if (!row.indented && row.label == QLatin1String("Total")) sideTotals[side] = row.amount;
        // Each row is a copy, as its label may be shortened for the lookup while `rows` stays as
        // it was read.
        for (SideRow row : details) {
            // The names in the books do not carry the note, so a label has to lose it before it
            // can be found among the ledgers or groups.
            if (row.label.endsWith(note)) row.label.chop(note.size());
            if (row.label == QLatin1String("Diff in Books")) {
                // This line is a fault by being there, whatever its amount.
                out << QStringLiteral("%1: Diff in Books %2").arg(at, BooksCount::rupees(row.amount));
            } else if (row.label == QLatin1String("Profit & Loss (Current Year)")) {
                // A profit is owed to the owners and so positive among the liabilities; on the
                // assets side the same result must print with its sign turned.
                out << rowAgainstCount(at, row, side == 0 ? net : -net);
            } else if (const auto l = ledgers.find(row.label); l != ledgers.end()) {
                // Ledgers are tried before groups, so a name that both share is held to the
                // ledger's own balance. A ledger without a balance must print nil.
                const auto b = balances.find(l->second);
                out << rowAgainstCount(at, row, sign * (b == balances.end() ? 0 : b->second));
            } else if (const auto g = groups.find(row.label); g != groups.end()) {
                // A group's line is the net of its ledgers: on the assets side, balances of 700.00
                // and -200.00 must print as 500.00.
                qint64 sum = 0;
                for (const QString& account : count.ledgersUnder({g->second}))
                    if (const auto b = balances.find(account); b != balances.end()) sum += b->second;
                out << rowAgainstCount(at, row, sign * sum);
            }
        }
    }
    // `rowAgainstCount` gave an empty string for each row that agreed, and these were added
    // unchecked. Without this the caller would take them for faults.
    out.removeAll(QString());
    // Two missing totals compare as equal here; `sideFaults` has already reported each of them.
    if (sideTotals[0] != sideTotals[1])
        out << QStringLiteral("%1: the sides' totals %2 and %3")
                   .arg(where, BooksCount::rupees(sideTotals[0].value_or(0)),
                        BooksCount::rupees(sideTotals[1].value_or(0)));
    return out;
}

}  // namespace

// The helper's view supplies the result and the two annexures, from which both the PDF and the
// sheet are made. `getView` takes the day before the company, the other way round from the
// functions here.
QStringList printedBalanceSheetFaults(SqliteDatabase& db, const QString& company,
                                      const QString& day, const BooksCount& count) {
    const BalanceSheetView view = BalanceSheetHelper::getView(db, day, company);
    BalanceSheetPdfInput in;
    in.asOnText = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd/MM/yyyy"));
    in.companyName = QStringLiteral("Random Books");
    in.assetsAnnexure = view.assets;
    in.liabilitiesAnnexure = view.liabilities;
    in.result = view.result;
    const QByteArray pdf = BalanceSheetPdfGenerator::render(in).bytes;
    const QString when = QStringLiteral(" on %1").arg(day);
    QStringList out = balanceSheetTableFaults(
        printedTwoSided(pdf, s("LIABILITIES"), s("ASSETS")),
        s("printed balance sheet") + when, db, company, day, count);
    out << balanceSheetTableFaults(sheetTwoSided(BalanceSheetPdfGenerator::sheet(in), s("LIABILITIES")),
                                   s("balance sheet's sheet") + when, db, company, day, count);
    return out;
}

// Reads a printed bill in one pass, with `part` telling which block the line belongs to, then
// checks it from the inside out: item lines and charges against the Sub Total, that with taxes and
// round off against the Grand Total, the tax summary against both, and at last the whole against
// the saved row.
QStringList printedBillFaults(SqliteDatabase& db, const QString& company,
                              const InvoicePrintRecord& record) {
    QStringList out;
    const QString where =
        QStringLiteral("printed %1 %2").arg(record.voucherType.toLower(), record.invoiceNo);
    const VoucherPdfInput in = InvoicePdfGenerator::dispatch(record);
    const QString text = printedText(VoucherPdfLayout::render(in).bytes);

    // The item table: a line's figure is the one ending nearest the "Amount(Rs.)" title.
    static const QRegularExpression serial(QStringLiteral("^\\s*[0-9]+\\s+\\S"));
    // Takes a label up to its colon and an amount at the very end of the line, with "Rs." and a
    // plus sign before it optional. A minus is kept, as a round off may go either way.
    static const QRegularExpression summaryRow(
        QStringLiteral("([A-Za-z][^:]*):\\s+(?:Rs\\.\\s+)?\\+?(-?[0-9][0-9,]*\\.[0-9]{2})\\s*$"));
    static const QRegularExpression grand(QStringLiteral("Grand Total:\\s+Rs\\.\\s+(-?[0-9]+)"));
    // A line is read by the block it stands in, since the same kind of figure means different
    // things in each. The title lines of the items and of the tax summary switch the part from
    // wherever it is, so a title repeated on a new page resumes its block with the sums kept.
    enum class Part { before, items, totals, summary, after };
    Part part = Part::before;
    int amountEnd = -1;
    qint64 items = 0, charges = 0;
    int itemLines = 0;
    std::map<QString, qint64> shown;  // "Sub Total", "CGST Total", ... as printed
    std::optional<qint64> grandRupees;
    std::map<QString, int> summaryEnds;  // column title to where it ends
    std::map<QString, qint64> summary;   // each column's sum
    qint64 rowTaxFaults = 0;
    const QStringList summaryTitles = {s("Taxable Amt"), s("CGST Amt"), s("SGST Amt"),
                                       s("IGST Amt"), s("Total Tax")};
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("Amount(Rs.)")) && line.contains(QLatin1String("Qty"))) {
            // 11 is the length of "Amount(Rs.)", giving the column's right end on this page.
            amountEnd = int(line.indexOf(QLatin1String("Amount(Rs.)"))) + 11;
            part = Part::items;
            continue;
        }
        if (line.contains(QLatin1String("Taxable Amt")) && line.contains(QLatin1String("Total Tax"))) {
            // Only the tax columns found on the line get an end. The others stay out of
            // `summaryEnds`, and their figures are not asked for later.
            for (const QString& t : summaryTitles)
                if (line.contains(t)) summaryEnds[t] = int(line.indexOf(t) + t.size());
            part = Part::summary;
            continue;
        }
        // There is no `continue` here on purpose of the flow below: the line that ends the items
        // may itself be the "Sub Total:" row, and it must still reach the totals branch.
        if (part == Part::items && (line.contains(QLatin1String("Rupees ")) ||
                                    line.contains(QLatin1String("Sub Total:"))))
            part = Part::totals;
        if (part == Part::items && serial.match(line).hasMatch()) {
            // Keeps just the one figure nearest the amount column. Summing a line's figures would
            // mix other columns, such as a rate, into the amount; on a tie the one further left
            // stays.
            std::optional<std::pair<int, qint64>> nearest;
            for (auto it = printedAmount().globalMatch(line); it.hasNext();) {
                const auto m = it.next();
                const int off = std::abs(int(m.capturedEnd()) - amountEnd);
                if (!nearest || off < nearest->first) nearest = {off, groupedPaise(m.captured())};
            }
            if (nearest) {
                items += nearest->second;
                ++itemLines;
            }
            continue;
        }
        if (part == Part::totals) {
            // Once the Grand Total is read the part moves on, so labelled amounts further down are
            // not taken for totals.
            if (const auto g = grand.match(line); g.hasMatch()) {
                grandRupees = g.captured(1).toLongLong();
                part = Part::after;
                continue;
            }
            const auto m = summaryRow.match(line);
            if (!m.hasMatch()) continue;
            QString label = m.captured(1).trimmed();
            const qint64 amount = groupedPaise(m.captured(2));
            bool named = false;
            // The label may have picked up text printed to its left on the same line, because the
            // pattern starts at the first letter that can reach the colon. Comparing only the end
            // finds "CGST Total" all the same.
            for (const char* key : {"Sub Total", "CGST Total", "SGST Total", "IGST Total", "Round Off"})
                if (label.endsWith(QLatin1String(key))) {
                    shown[QString::fromLatin1(key)] = amount;
                    named = true;
                }
            // A labelled amount above the Sub Total is a charge that goes into it. One without a
            // known name further down is ignored.
            if (!named && !shown.count(s("Sub Total"))) charges += amount;
            continue;
        }
        if (part == Part::summary || part == Part::after) {
            // A row of the tax summary is known by the percent sign of its rate; its other lines
            // have none and are passed over.
            if (!line.contains(QLatin1Char('%'))) continue;
            std::map<QString, qint64> cells = figuresByColumn(line, summaryEnds);
            for (const auto& [column, amount] : cells) summary[column] += amount;
            // Looking up a missing column adds it at 0, so a bill without IGST still adds up. The
            // sums were taken first, so these added zeros do not get into them.
            if (cells[s("CGST Amt")] + cells[s("SGST Amt")] + cells[s("IGST Amt")] !=
                cells[s("Total Tax")])
                ++rowTaxFaults;
        }
    }
    const auto rupees = [](qint64 p) { return BooksCount::rupees(p); };
    if (itemLines != int(record.items.size()))
        out << QStringLiteral("%1: %2 item lines read, the bill has %3")
                   .arg(where)
                   .arg(itemLines)
                   .arg(record.items.size());
    const qint64 subTotal = shown[s("Sub Total")];
    // Totals that were not printed read as 0 from `shown`, so a missing Sub Total shows up as a
    // difference here.
    if (items + charges != subTotal)
        out << QStringLiteral("%1: the item lines make %2 and the charges %3, the Sub Total %4")
                   .arg(where, rupees(items), rupees(charges), rupees(subTotal));
    const qint64 taxes = shown[s("CGST Total")] + shown[s("SGST Total")] + shown[s("IGST Total")];
    const qint64 sum = subTotal + taxes + shown[s("Round Off")];
    // The grand total prints in whole rupees, halves away from zero.
    const qint64 sumRupees = (std::llabs(sum) + 50) / 100 * (sum < 0 ? -1 : 1);
    // The Grand Total has no paise, so the sum is rounded before comparing: 123450 paise gives
    // (123450 + 50) / 100 = 1235 rupees, and -123450 gives -1235. The exact sum is kept for the
    // saved row.
    if (!grandRupees || *grandRupees != sumRupees)
        out << QStringLiteral("%1: Sub Total, taxes and round off make %2, the Grand Total Rs. %3")
                   .arg(where, rupees(sum),
                        grandRupees ? QString::number(*grandRupees) : s("missing"));
    // The summary may be missing only when the record carries no company GSTIN.
    if (summaryEnds.empty() && !record.companyGstin.isEmpty())
        out << where + s(": no tax summary");
    if (!summaryEnds.empty()) {
        if (summary[s("Taxable Amt")] != subTotal)
            out << QStringLiteral("%1: the tax summary's taxable values make %2, the Sub Total %3")
                       .arg(where, rupees(summary[s("Taxable Amt")]), rupees(subTotal));
        for (const char* tax : {"CGST", "SGST", "IGST"}) {
            const QString column = QString::fromLatin1(tax) + s(" Amt");
            const QString totalRow = QString::fromLatin1(tax) + s(" Total");
            if (summaryEnds.count(column) && summary[column] != shown[totalRow])
                out << QStringLiteral("%1: the tax summary's %2 make %3, the %4 row %5")
                           .arg(where, column, rupees(summary[column]), totalRow,
                                rupees(shown[totalRow]));
        }
        // The number of rows whose taxes do not make their own Total Tax is reported even if the
        // column's sum comes out right, as errors in two rows can cancel out.
        if (summary[s("Total Tax")] != taxes || rowTaxFaults)
            out << QStringLiteral("%1: the tax summary's Total Tax makes %2 (%3 rows off), the taxes %4")
                       .arg(where, rupees(summary[s("Total Tax")]))
                       .arg(rowTaxFaults)
                       .arg(rupees(taxes));
    }
    // The bill as saved.
    const QString date =
        QDate::fromString(record.invoiceDate, QStringLiteral("d/M/yyyy")).toString(Qt::ISODate);
    // The record's date is turned from day/month/year into ISO form for the lookup, 5/4/2024
    // becoming 2024-04-05. Type, number and date together must find exactly one bill, or there is
    // no saved figure to compare with.
    const std::vector<QVariantMap> rows = db.query(
        s("SELECT grand_total, cgst_total + sgst_total + igst_total AS tax FROM invoice_master "
          "WHERE company_id = ? AND voucher_type = ? AND invoice_no = ? AND invoice_date = ?"),
        {company, record.voucherType, record.invoiceNo, date});
    if (rows.size() != 1) {
        out << QStringLiteral("%1: %2 saved bills of that number").arg(where).arg(rows.size());
        return out;
    }
    const QVariantMap* saved = &rows.front();
    const qint64 savedGrand = BooksCount::paise(saved->value(s("grand_total")).toDouble());
    // The unrounded sum is compared, so a round off that was printed but not saved, or the
    // reverse, shows up here.
    if (sum != savedGrand || BooksCount::paise(saved->value(s("tax")).toDouble()) != taxes)
        out << QStringLiteral("%1: printed %2 with taxes %3, saved %4 with taxes %5")
                   .arg(where, rupees(sum), rupees(taxes), rupees(savedGrand),
                        rupees(BooksCount::paise(saved->value(s("tax")).toDouble())));
    return out;
}

QStringList printedBillsFaults(SqliteDatabase& db, const QString& company,
                               const std::vector<InvoicePrintRecord>& printed) {
    // For each voucher type, the first bill at index 0 and the largest at index 1. The pointers
    // refer into `printed`, which must not change while they are in use.
    std::map<QString, std::vector<const InvoicePrintRecord*>> chosen;
    for (const InvoicePrintRecord& r : printed) {
        std::vector<const InvoicePrintRecord*>& kind = chosen[r.voucherType];
        // Both places start at the first bill, so index 1 can be read at once in the comparison
        // below. Among equally large bills the earliest stays.
        if (kind.empty()) kind = {&r, &r};
        if (money::toPaise(r.grandTotal) > money::toPaise(kind[1]->grandTotal)) kind[1] = &r;
    }
    QStringList out;
    for (const auto& [type, records] : chosen) {
        out << printedBillFaults(db, company, *records[0]);
        // When the first bill is also the largest it is checked once, which keeps its faults from
        // being listed twice.
        if (records[1] != records[0]) out << printedBillFaults(db, company, *records[1]);
    }
    return out;
}

QStringList printedAgeingFaults(SqliteDatabase& db, const QString& company, bool debtors,
                                const QString& day, const BooksCount& count) {
    QStringList out;
    const QString group = debtors ? s("GRP_SUNDRY_DEBTORS") : s("GRP_SUNDRY_CREDITORS");
    OutstandingPrintHead head;
    head.companyName = QStringLiteral("Random Books");
    head.groupLabel = debtors ? s("Sundry Debtors") : s("Sundry Creditors");
    head.dateText = QDate::fromString(day, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
    const std::vector<PartyAgeing> rows = OutstandingReportHelper::getAgeing(db, company, group, day);
    const QString text = printedText(OutstandingPdfGenerator::renderAgeing(head, rows).bytes);
    const QStringList buckets = {s("0-30"), s("31-60"), s("61-90"), s("Above 90")};
    // In the order in which they stand on the page, because `printedColumns` looks for each title
    // after the one before it.
    const QStringList titles = QStringList(buckets) << s("Total") << s("On Account") << s("Net Bal");
    const PrintedColumns printed = printedColumns(text, titles, s("Total"));
    const QString where =
        QStringLiteral("printed ageing of %1 on %2").arg(head.groupLabel.toLower(), day);
    // The totals are dereferenced below, so without them only this fault is returned.
    if (!printed.total) return {where + s(": no Total line")};
    if (printed.rows.size() != rows.size())
        out << QStringLiteral("%1: %2 parties read, %3 shown")
                   .arg(where)
                   .arg(printed.rows.size())
                   .arg(rows.size());
    std::map<QString, qint64> sums;
    int rowFaults = 0;
    for (const std::map<QString, qint64>& row : printed.rows) {
        const auto at = [&row](const QString& t) { return row.count(t) ? row.at(t) : 0; };
        qint64 inBuckets = 0;
        for (const QString& b : buckets) inBuckets += at(b);
        // Holds each party's own line to its arithmetic: buckets of 100.00 and 50.00 must show a
        // Total of 150.00, and with -30.00 On Account a Net Bal of 120.00. An empty column reads
        // as 0.
        if (inBuckets != at(s("Total")) || at(s("Total")) + at(s("On Account")) != at(s("Net Bal")))
            ++rowFaults;
        for (const auto& [title, amount] : row) sums[title] += amount;
    }
    if (rowFaults)
        out << QStringLiteral("%1: %2 parties' buckets do not make their Total and Net Bal")
                   .arg(where)
                   .arg(rowFaults);
    // The count's figures of the parties of the group.
    std::map<QString, qint64> counted;
    const std::map<QString, qint64> balances = count.balances(day);
    // The parties come from the group summary and not from the ageing rows being printed, so a
    // party that the ageing leaves out still adds to the counted totals and shows as a difference.
    for (const PartyBalance& p : OutstandingReportHelper::getGroupSummary(db, company, group, day)) {
        const std::array<qint64, 4> b = count.ageing(p.accountCode, debtors, day);
        const auto it = balances.find(p.accountCode);
        // Turned so that what is owed the usual way is positive for both groups: a creditor
        // standing at -500.00 counts as 500.00.
        const qint64 balance = (it == balances.end() ? 0 : it->second) * (debtors ? 1 : -1);
        for (int k = 0; k < 4; ++k) counted[buckets[k]] += b[size_t(k)];
        counted[s("Total")] += b[0] + b[1] + b[2] + b[3];
        // What the open bills do not explain is on account: a balance of 1200.00 against bills of
        // 1500.00 gives -300.00.
        counted[s("On Account")] += balance - (b[0] + b[1] + b[2] + b[3]);
        counted[s("Net Bal")] += balance;
    }
    // Each column is checked twice, its parties against the printed total and that total against
    // the count, which tells an adding error from a wrong figure.
    for (const QString& t : titles) {
        const qint64 total = printed.total->count(t) ? printed.total->at(t) : 0;
        if (sums[t] != total)
            out << QStringLiteral("%1: the %2 column's parties make %3, the Total line %4")
                       .arg(where, t, BooksCount::rupees(sums[t]), BooksCount::rupees(total));
        if (total != counted[t])
            out << QStringLiteral("%1: %2 total %3, the count %4")
                       .arg(where, t, BooksCount::rupees(total), BooksCount::rupees(counted[t]));
    }
    return out;
}

QStringList exportedTdsFaults(SqliteDatabase& db, const QString& company, const QDate& day,
                              const BooksCount& count) {
    QStringList out;
    TdsQuarter quarter;
    // The quarters run from April: May 2024 gives (5 - 4) / 3 + 1 = 1 of 2024, December gives 3,
    // and February 2025 is quarter 4 of the year that began in 2024.
    quarter.fyStartYear = day.month() >= 4 ? day.year() : day.year() - 1;
    quarter.quarter = day.month() >= 4 ? (day.month() - 4) / 3 + 1 : 4;
    const std::vector<TdsReportSection> sections = TdsReportHelper::build(db, company, quarter);
    const std::vector<QStringList> rows =
        TdsExcelExporter::buildRows(QStringLiteral("Random Books"), quarter, sections);
    const std::array<QDate, 3> months = quarter.months();
    // The count: each TDS account's deductions (what journals credit it) by month.
    std::map<QString, std::array<qint64, 3>> deducted;
    for (const CountedVoucher& v : count.vouchers()) {
        // Only journals deduct the tax here; vouchers of other sources on the same account are not
        // counted as deductions.
        if (v.source != QLatin1String("journal_master")) continue;
        for (int m = 0; m < 3; ++m) {
            if (v.date.left(7) != TdsQuarter::ym(months[size_t(m)])) continue;
            // Debits in a journal lower the month's deduction, so a reversal counts against what
            // was credited.
            for (const CountedLine& l : v.lines)
                if (TdsReportHelper::isTdsPayable(l.account))
                    deducted[l.account][size_t(m)] += l.credit - l.debit;
        }
    }
    const std::map<QString, QString> ledgers = namesOf(db, company, false);
    const QString where = QStringLiteral("TDS statement of Q%1 %2")
                              .arg(quarter.quarter)
                              .arg(quarter.fyStartYear);
    // Whole rupees: a cell's text is its amount rounded, halves away from zero.
    const auto cell = [](const QStringList& row, int c) {
        // Returns paise, like the other amounts here, though the cells hold whole rupees. A cell
        // beyond the end of a row, or one that is not a number, counts as 0.
        return c < row.size() ? row[c].toLongLong() * 100 : 0;
    };
    size_t section = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (rows[r].value(0) != QLatin1String("S No")) continue;
        // Blocks carry no key to look up, so they are paired with the sections by order. `at`
        // throws if there are more blocks than sections, where plain indexing would read past the
        // end.
        const TdsReportSection& block = sections.at(section++);
        const QString at = where + QStringLiteral(", ") + block.ledgerName;
        // Month 1 to 3 and the quarter, each a base amount and its TDS (columns 3 to 10).
        std::array<qint64, 8> sums{};
        int parties = 0;
        // Skips the "S No" row and the row below it, so that reading starts at the first party.
        size_t i = r + 2;
        for (; i < rows.size() && rows[i].value(0) != QLatin1String("TOTAL"); ++i, ++parties) {
            qint64 across[2] = {0, 0};
            for (int c = 0; c < 8; ++c) {
                sums[size_t(c)] += cell(rows[i], 3 + c);
                // The first six columns are the months, even ones base amounts and odd ones TDS.
                // All figures are whole rupees, so the 150 paise allowed on the base below let a
                // difference of one rupee pass and catch one of two; the TDS has to agree exactly.
                if (c < 6) across[c % 2] += cell(rows[i], 3 + c);
            }
            // The base amounts are rounded each to the rupee: the quarter's may differ from
            // the months' rounded figures by up to a rupee each.
            if (std::llabs(across[0] - cell(rows[i], 9)) > 150 || across[1] != cell(rows[i], 10))
                out << QStringLiteral("%1: %2's months make %3 / %4, its TOTAL %5 / %6")
                           .arg(at, rows[i].value(1), BooksCount::rupees(across[0]),
                                BooksCount::rupees(across[1]),
                                BooksCount::rupees(cell(rows[i], 9)),
                                BooksCount::rupees(cell(rows[i], 10)));
        }
        // Without a TOTAL row the end of the block is unknown, so reading stops and the later
        // blocks are not looked at.
        if (i >= rows.size()) {
            out << at + s(": no TOTAL row");
            break;
        }
        const QStringList& total = rows[i];
        for (int c = 0; c < 8; ++c) {
            // The TDS of each party is whole rupees; the base amounts round a rupee each.
            const qint64 slack = c % 2 ? 0 : 50 * (parties + 1);
            // With four parties the slack on a base column is 50 * 5 = 250 paise, so up to two
            // rupees pass. The fault text counts columns from one, hence `c + 4` for the cell at
            // `3 + c`.
            if (std::llabs(sums[size_t(c)] - cell(total, 3 + c)) > slack)
                out << QStringLiteral("%1: column %2's parties make %3, the TOTAL row %4")
                           .arg(at)
                           .arg(c + 4)
                           .arg(BooksCount::rupees(sums[size_t(c)]),
                                BooksCount::rupees(cell(total, 3 + c)));
        }
        // The block is found in the books by its ledger's name. If no ledger has that name, the
        // deductions are taken as nil, and any TDS printed for it becomes a fault.
        const auto code = ledgers.find(block.ledgerName);
        const std::array<qint64, 3> counted =
            code == ledgers.end() ? std::array<qint64, 3>{} : deducted[code->second];
        for (int m = 0; m < 3; ++m) {
            // Rounds to whole rupees but stays in paise: 123456 becomes 123506 / 100 = 1235 and
            // then 123500, which can be compared with the cell.
            const qint64 whole = (counted[size_t(m)] + 50) / 100 * 100;
            if (cell(total, 4 + 2 * m) != whole)
                out << QStringLiteral("%1: TDS of %2 printed %3, the count %4")
                           .arg(at, TdsQuarter::ym(months[size_t(m)]),
                                BooksCount::rupees(cell(total, 4 + 2 * m)),
                                BooksCount::rupees(counted[size_t(m)]));
        }
        // Striking off the accounts that had a block leaves those that had none, which the last
        // loop reports if they moved.
        if (code != ledgers.end()) deducted.erase(code->second);
    }
    // Catches sections that got no block in the rows, and also blocks left unread after a missing
    // TOTAL row.
    if (section != sections.size())
        out << QStringLiteral("%1: %2 blocks read of %3").arg(where).arg(section).arg(sections.size());
    for (const auto& [account, byMonth] : deducted)
        if (byMonth[0] || byMonth[1] || byMonth[2])
            out << QStringLiteral("%1: %2 deducted %3 and has no block")
                       .arg(where, account,
                            BooksCount::rupees(byMonth[0] + byMonth[1] + byMonth[2]));
    return out;
}

namespace {

// A bank reconciliation statement as printed or as its sheet: its two balances (debit
// positive) and each group of uncleared entries under "Less :" (-1) or "Add :" (+1).
struct PrintedRecon {
    // `total` is the figure printed on the group's own line and `entries` the sum of the lines
    // below it; they are kept apart so that `reconFaults` can compare them.
    struct Group {
        QString label;
        int sign = 0;
        qint64 total = 0;
        qint64 entries = 0;
        int count = 0;
    };
    // Left empty until the line is read, so that a missing balance is not taken for one of nil.
    std::optional<qint64> book;
    std::optional<qint64> bank;
    std::vector<Group> groups;
};

// One statement line: its label and figures (a balance signed by its "Dr"/"Cr").
void readReconLine(PrintedRecon& r, int& sign, const QString& label, const QStringList& figures,
                   const QString& side, bool entry) {
    // The sign belongs to the caller and stays set from line to line, because the heading stands
    // above the groups it applies to.
    if (label.startsWith(QLatin1String("Less :"))) sign = -1;
    if (label.startsWith(QLatin1String("Add :"))) sign = 1;
    if (figures.isEmpty()) return;
    // When a line has several figures, the last one is the amount meant.
    const qint64 last = groupedPaise(figures.back());
    const qint64 balance = side == QLatin1String("Cr") ? -last : last;
    if (label.startsWith(QLatin1String("Bank Balance as per ledger"))) {
        r.book = balance;
    } else if (label.startsWith(QLatin1String("Actual Bank Balance"))) {
        r.bank = balance;
    } else if (label.startsWith(QLatin1String("Cheques "))) {
        // A group takes its plain amount, without regard to "Dr" or "Cr"; whether it is added or
        // taken off comes from the heading above it.
        r.groups.push_back({label, sign, last, 0, 0});
    } else if (entry && !r.groups.empty()) {
        // An entry belongs to the group opened last. The test for a group before it keeps `back()`
        // off an empty vector.
        r.groups.back().entries += last;
        ++r.groups.back().count;
    }
}

QStringList reconFaults(const PrintedRecon& r, const QString& where, qint64 countedBook,
                        const qint64 counted[2]) {
    QStringList out;
    if (!r.book || !r.bank) return {where + s(": a balance line is missing")};
    // Walks from the ledger's balance to the bank's: 1000.00, less a group of 200.00, plus one of
    // 50.00, must come to the printed 850.00.
    qint64 bank = *r.book;
    qint64 bySign[2] = {0, 0};  // Less, Add
    for (const PrintedRecon::Group& g : r.groups) {
        if (g.entries != g.total)
            out << QStringLiteral("%1: the %2 entries of \"%3\" make %4, its total %5")
                       .arg(where)
                       .arg(g.count)
                       .arg(g.label, BooksCount::rupees(g.entries), BooksCount::rupees(g.total));
        bank += g.sign * g.total;
        bySign[g.sign > 0 ? 1 : 0] += g.total;
    }
    if (bank != *r.bank)
        out << QStringLiteral("%1: the ledger's balance and the groups make %2, the bank's %3")
                   .arg(where, BooksCount::rupees(bank), BooksCount::rupees(*r.bank));
    // The check above only shows that the statement agrees with itself. This one holds the ledger
    // balance and the two sums to the count, which would reveal an entry missing from both its
    // group and the bank's balance.
    if (*r.book != countedBook || bySign[0] != counted[0] || bySign[1] != counted[1])
        out << QStringLiteral("%1: ledger %2, less %3, add %4; the count %5, %6, %7")
                   .arg(where, BooksCount::rupees(*r.book), BooksCount::rupees(bySign[0]),
                        BooksCount::rupees(bySign[1]), BooksCount::rupees(countedBook),
                        BooksCount::rupees(counted[0]), BooksCount::rupees(counted[1]));
    return out;
}

}  // namespace

QStringList printedBankReconciliationFaults(const QString& company, const QString& bankCode,
                                            const QString& from, const QString& to,
                                            const BooksCount& count) {
    BankReconPdfInput in;
    in.bankName = bankCode;
    in.companyName = QStringLiteral("Random Books");
    // No database is handed to this helper, so it has to find the company's books itself; they
    // must be the same ones that `count` was made from.
    const BankReconciliationHelper::Reconciliation read =
        BankReconciliationHelper::getReconciliation(bankCode, company, from, to);
    in.entries = read.entries;
    in.summary = read.summary;
    in.fromText = QDate::fromString(from, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
    in.toText = QDate::fromString(to, Qt::ISODate).toString(QStringLiteral("dd-MM-yyyy"));
    // The count: no payment or receipt of these books is cleared (a contra clears on its own
    // date), so every receipt into the bank up to `to` is to be taken off the ledger's
    // balance, every payment out of it added back.
    const std::map<QString, qint64> balances = count.balances(to);
    const qint64 book = balances.count(bankCode) ? balances.at(bankCode) : 0;
    qint64 counted[2] = {0, 0};
    for (const CountedVoucher& v : count.vouchers()) {
        // Vouchers before `from` are counted too, since an uncleared entry stays open until it
        // clears, whenever it was made.
        if (v.date > to || v.source != QLatin1String("payment_voucher_master")) continue;
        for (const CountedLine& l : v.lines)
            if (l.account == bankCode) {
                // A debit on the bank account is a receipt and goes under "Less :", a credit is a
                // payment and goes under "Add :", in the order `reconFaults` expects.
                counted[0] += l.debit;
                counted[1] += l.credit;
            }
    }
    const QString when = QStringLiteral(" of %1, %2 to %3").arg(bankCode, from, to);
    // An entry's serial number ends in a point and a blank, which keeps other lines that open with
    // digits from being added to a group.
    static const QRegularExpression entry(QStringLiteral("^\\s*[0-9]+\\. "));
    PrintedRecon printed;
    int sign = 0;
    for (const QString& line :
         printedText(BankReconciliationPdfGenerator::buildDocument(in).bytes).split(QLatin1Char('\n'))) {
        QStringList figures;
        for (auto it = printedAmount().globalMatch(line); it.hasNext();) figures << it.next().captured();
        const QString trimmed = line.trimmed();
        // The last two characters of the trimmed line are its "Dr" or "Cr"; anything other than
        // "Cr" leaves the balance positive.
        readReconLine(printed, sign, trimmed, figures, trimmed.right(2),
                      entry.match(line).hasMatch());
    }
    QStringList out = reconFaults(printed, s("printed bank reconciliation") + when, book, counted);
    PrintedRecon sheet;
    // Cleared so that the last heading of the printed statement does not give its sign to the
    // sheet's first lines.
    sign = 0;
    for (const QStringList& row : BankReconciliationPdfGenerator::sheet(in).rows) {
        QStringList figures;
        // Balances and group totals stand in cell 4 and entries in cell 3, so a row counts as an
        // entry only if cell 4 is empty. This has to be settled before the entry's own amount is
        // added to `figures`.
        if (row.size() > 4 && !row[4].isEmpty()) figures << row[4];
        const bool isEntry = row.size() > 3 && !row[3].isEmpty() && figures.isEmpty();
        if (isEntry) figures << row[3];
        readReconLine(sheet, sign, row.value(0), figures, row.value(5), isEntry);
    }
    out << reconFaults(sheet, s("bank reconciliation's sheet") + when, book, counted);
    return out;
}

}  // namespace orvanta::test
