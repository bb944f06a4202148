// Random books keyed through the screens' own saves and held to a count written apart from the
// program: after every voucher its lines balance, nothing stands below zero, notes stay within
// their bills and a refused save left no row; at the end of each day every account's balance and
// the trial balance equal the count, to the paisa; at the end of each month its GSTR-1 and at the
// end of the run the year's GSTR-9 (portal files and CSV summary) equal the count of the returns,
// and the printed reports and bills add up and equal it.
//
// The seeds come from ORVANTA_BOOKS_SEEDS ("1-40" or "3,7,9"; a few fixed ones by default) and
// the days each from ORVANTA_BOOKS_DAYS. With ORVANTA_BOOKS_SHRINK=1 a failing seed is run again
// with vouchers dropped one at a time while it still fails, and the shortest list is printed;
// with ORVANTA_BOOKS_SHRINK_TO=<text> it must still fail with a fault holding that text.
#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <cstdio>

#include "books/annual_count.h"
#include "books/books_count.h"
#include "books/income_tax_count.h"
#include "books/printed_accounts.h"
#include "books/printed_reports.h"
#include "books/random_books.h"
#include "books/returns_count.h"
#include "books/tds_count.h"
#include "fakes/utf8_text.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/dashboard_figures.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/outstanding_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "services/reports/trial_balance_helper.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

std::vector<quint32> seeds() {
    const QString spec = qEnvironmentVariable("ORVANTA_BOOKS_SEEDS");
    if (spec.isEmpty()) return {1, 2, 3, 4};
    std::vector<quint32> out;
    for (const QString& part : spec.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QStringList range = part.split(QLatin1Char('-'));
        const quint32 from = range.front().toUInt();
        const quint32 to = range.size() > 1 ? range.back().toUInt() : from;
        for (quint32 seed = from; seed <= to; ++seed) out.push_back(seed);
    }
    return out;
}

int days() {
    const int asked = qEnvironmentVariableIntValue("ORVANTA_BOOKS_DAYS");
    return asked > 0 ? asked : 2;
}

// The first day of a seed's run: odd seeds in June 2025, so that a bill keyed late can fall in
// a month already closed for returns; even ones run over the year end, half the days before it.
QDate firstDay(quint32 seed) {
    if (seed % 2) return QDate(2025, 6, 10);
    return QDate(2026, 4, 1).addDays(-std::max(1, days() / 2));
}

bool isBill(const QString& kind) {
    return kind == QLatin1String("sale") || kind == QLatin1String("purchase") ||
           kind == QLatin1String("credit_note") || kind == QLatin1String("debit_note");
}

// What is wrong after one voucher: the standing books' faults, a refused save's rows, and a
// bill saved into (or cancelled out of) a month already closed for returns.
QStringList afterVoucher(SqliteDatabase& db, const KeyedVoucher& k, const BooksCount& count) {
    QStringList out = count.faults();
    if (!k.saved && k.rowsAfter != k.rowsBefore)
        out << QStringLiteral("a refused %1 left %2 rows").arg(k.kind).arg(k.rowsAfter - k.rowsBefore);
    if (k.saved && k.kind == QLatin1String("journal")) out << count.tdsOfJournal(k.id);
    if (k.saved && k.kind == QLatin1String("tds_payment")) out << count.tdsDepositOf(k.id);
    const QDateTime now(k.keyedOn, QTime(18, 0));
    if (k.saved && isBill(k.kind) && BooksCount::returnMonthLocked(k.date, now))
        out << QStringLiteral("a %1 dated %2 was saved on %3, its month closed for returns")
                   .arg(k.kind, k.date.toString(Qt::ISODate), k.keyedOn.toString(Qt::ISODate));
    if (k.saved && k.kind == QLatin1String("cancel") &&
        k.table == QLatin1String("invoice_master")) {
        const QDate billDate = QDate::fromString(
            db.scalar(s("SELECT invoice_date FROM invoice_master WHERE id = ?"), {k.id})
                ->toString(),
            Qt::ISODate);
        if (BooksCount::returnMonthLocked(billDate, now))
            out << QStringLiteral(
                       "a bill dated %1 was cancelled on %2, its month closed for returns")
                       .arg(billDate.toString(Qt::ISODate), k.keyedOn.toString(Qt::ISODate));
    }
    return out;
}

// The ageing statement of a group on `date` against the count's buckets of each party, and
// what no bill explains on account.
QStringList ageingAgainstTheCount(SqliteDatabase& db, const QString& company, bool debtors,
                                  const QString& date, const BooksCount& count) {
    QStringList out;
    const QString group = debtors ? s("GRP_SUNDRY_DEBTORS") : s("GRP_SUNDRY_CREDITORS");
    const std::map<QString, qint64> balances = count.balances(date);
    std::map<QString, PartyAgeing> shown;
    for (const PartyAgeing& line : OutstandingReportHelper::getAgeing(db, company, group, date))
        shown[line.accountCode] = line;
    for (const PartyBalance& p :
         OutstandingReportHelper::getGroupSummary(db, company, group, date)) {
        const std::array<qint64, 4> buckets = count.ageing(p.accountCode, debtors, date);
        const auto it = balances.find(p.accountCode);
        const qint64 balance = (it == balances.end() ? 0 : it->second) * (debtors ? 1 : -1);
        const qint64 inBills = buckets[0] + buckets[1] + buckets[2] + buckets[3];
        const bool listed = inBills != 0 || std::llabs(balance) >= 1 ||
                            !count.openItems(p.accountCode, debtors, date).empty();
        const auto line = shown.find(p.accountCode);
        if (line == shown.end()) {
            if (listed)
                out << QStringLiteral("ageing on %1: %2 is missing").arg(date, p.accountCode);
            continue;
        }
        const PartyAgeing& a = line->second;
        const std::array<qint64, 4> its = {
            BooksCount::paise(a.upTo30), BooksCount::paise(a.days31To60),
            BooksCount::paise(a.days61To90), BooksCount::paise(a.above90)};
        if (its != buckets || BooksCount::paise(a.onAccount) != balance - inBills ||
            BooksCount::paise(a.netBalance) != balance)
            out << QStringLiteral(
                       "ageing on %1 of %2: %3 / %4 / %5 / %6, on account %7, net %8; the "
                       "count %9 / %10 / %11 / %12, on account %13, net %14")
                       .arg(date, p.accountCode, BooksCount::rupees(its[0]),
                            BooksCount::rupees(its[1]), BooksCount::rupees(its[2]),
                            BooksCount::rupees(its[3]),
                            BooksCount::rupees(BooksCount::paise(a.onAccount)),
                            BooksCount::rupees(BooksCount::paise(a.netBalance)),
                            BooksCount::rupees(buckets[0]))
                       .arg(BooksCount::rupees(buckets[1]), BooksCount::rupees(buckets[2]),
                            BooksCount::rupees(buckets[3]), BooksCount::rupees(balance - inBills),
                            BooksCount::rupees(balance));
    }
    return out;
}

// The balance sheet on `date`: its two sides equal, and the year's result it shows the count's.
// After a year end, the closing of the year before as the count has it.
QStringList sheetAgainstTheCount(SqliteDatabase& db, const QString& company, const QDate& date,
                                 const BooksCount& count, const std::vector<KeyedVoucher>& keyed) {
    QStringList out;
    const QString day = date.toString(Qt::ISODate);
    const int year = date.month() >= 4 ? date.year() : date.year() - 1;
    const QString yearStart = QDate(year, 4, 1).toString(Qt::ISODate);
    const BalanceSheetResult sheet = BalanceSheetHelper::getBalanceSheet(db, day, company);
    const qint64 assets = BooksCount::paise(sheet.totalAssets);
    const qint64 liabilities = BooksCount::paise(sheet.totalLiabilities);
    const qint64 profit = count.netProfit(yearStart, day);
    if (assets != liabilities || BooksCount::paise(sheet.currentYearProfit) != profit)
        out << QStringLiteral(
                   "balance sheet on %1: assets %2, liabilities %3, the year's result "
                   "%4; the count's result %5")
                   .arg(day, BooksCount::rupees(assets), BooksCount::rupees(liabilities),
                        BooksCount::rupees(BooksCount::paise(sheet.currentYearProfit)),
                        BooksCount::rupees(profit));
    // The first voucher of a new year switched the books into it, and the switch closed the
    // year before.
    if (year > 2025) {
        const bool closed = db.scalar(s("SELECT COUNT(*) FROM journal_master WHERE company_id = "
                                        "? AND voucher_no = ?"),
                                      {company, QStringLiteral("FYCLOSE-%1").arg(year - 1)})
                                ->toInt() == 1;
        const std::vector<CountedVoucher> standing = count.vouchers();
        const bool moved =
            std::any_of(standing.begin(), standing.end(), [&](const CountedVoucher& v) {
                return v.date >= yearStart && !v.number.startsWith(QLatin1String("FYCLOSE-"));
            });
        if (moved && !closed)
            out << QStringLiteral("%1-%2 is not closed").arg(year - 1).arg(year % 100);
    }
    // The closing was posted when a voucher's date first switched the books into the new year
    // (a voucher refused before it asked for the switch closed nothing); what was cancelled
    // after it the closing had already cleared.
    std::set<std::pair<QString, qint64>> cancelledSince;
    bool closedBefore = false;
    for (const KeyedVoucher& k : keyed) {
        if (closedBefore && k.saved && k.kind == QLatin1String("cancel"))
            cancelledSince.insert({k.table, k.id});
        if (k.closedYear == year - 1) closedBefore = true;
    }
    out << count.yearEndFaults(year - 1, cancelledSince);
    return out;
}

// The engines' balances on `date` against the count's.
QStringList againstTheEngines(SqliteDatabase& db, const QString& company, const QDate& date,
                              const BooksCount& count, const std::vector<KeyedVoucher>& keyed) {
    QStringList out;
    const QString day = date.toString(Qt::ISODate);
    const std::map<QString, qint64> counted = count.balances(day);
    const QString next = date.addDays(1).toString(Qt::ISODate);
    for (const auto& [account, balance] : counted) {
        const qint64 engine = BooksCount::paise(
            LedgerReportHelper::getOpeningBalance(db, account, company, next));
        if (engine != balance)
            out << QStringLiteral("%1 on %2: the ledger says %3, the count %4")
                       .arg(account, day, BooksCount::rupees(engine), BooksCount::rupees(balance));
    }
    qint64 debit = 0, credit = 0;
    std::map<QString, qint64> shown;
    for (const TrialBalanceRow& row : TrialBalanceHelper::getTrialBalance(db, company, day)) {
        const qint64 balance = BooksCount::paise(row.balance);
        shown[row.accountCode] = balance;
        (balance >= 0 ? debit : credit) += std::llabs(balance);
    }
    for (const auto& [account, balance] : counted) {
        const auto it = shown.find(account);
        const qint64 inTrial = it == shown.end() ? 0 : it->second;
        if (inTrial != balance)
            out << QStringLiteral("trial balance on %1: %2 shows %3, the count %4")
                       .arg(day, account, BooksCount::rupees(inTrial), BooksCount::rupees(balance));
    }
    if (debit != credit)
        out << QStringLiteral("trial balance on %1: debits %2, credits %3")
                   .arg(day, BooksCount::rupees(debit), BooksCount::rupees(credit));
    // The year's profit and loss so far, with no stock figures.
    const QString yearStart = QDate(date.month() >= 4 ? date.year() : date.year() - 1, 4, 1)
                                  .toString(Qt::ISODate);
    const ProfitLossResult pl = ProfitLossHelper::getProfitLoss(db, company, yearStart, day, 0, 0);
    const qint64 counted_ = count.netProfit(yearStart, day);
    if (BooksCount::paise(pl.netProfit) != counted_)
        out << QStringLiteral("profit and loss %1..%2: the report says %3, the count %4")
                   .arg(yearStart, day, BooksCount::rupees(BooksCount::paise(pl.netProfit)),
                        BooksCount::rupees(counted_));
    // Each party's balance in its group's summary and its open items on the day.
    for (const bool debtors : {true, false}) {
        const QString group = debtors ? s("GRP_SUNDRY_DEBTORS") : s("GRP_SUNDRY_CREDITORS");
        for (const PartyBalance& p : OutstandingReportHelper::getGroupSummary(db, company, group, day)) {
            const auto it = counted.find(p.accountCode);
            const qint64 want = it == counted.end() ? 0 : it->second;
            if (BooksCount::paise(p.balance) != want)
                out << QStringLiteral("outstanding on %1: %2 owes %3, the count %4")
                           .arg(day, p.accountCode, BooksCount::rupees(BooksCount::paise(p.balance)),
                                BooksCount::rupees(want));
            const PartyBillWise shown =
                OutstandingReportHelper::billWiseForParty(db, p.accountCode, company, group, day);
            std::map<qint64, qint64> items;
            for (const OutstandingBill& b : shown.bills)
                if (b.source == QLatin1String("invoice"))
                    items[b.refId] = BooksCount::paise(b.pending());
            const std::map<qint64, qint64> open = count.openItems(p.accountCode, debtors, day);
            if (items != open) {
                QStringList diff;
                for (const auto& [id, due] : open)
                    if (!items.count(id) || items.at(id) != due)
                        diff << QStringLiteral("bill %1 due %2 shown %3")
                                    .arg(id)
                                    .arg(BooksCount::rupees(due),
                                         items.count(id) ? BooksCount::rupees(items.at(id))
                                                         : s("nothing"));
                for (const auto& [id, due] : items)
                    if (!open.count(id))
                        diff << QStringLiteral("bill %1 shown %2, the count has it settled")
                                    .arg(id)
                                    .arg(BooksCount::rupees(due));
                out << QStringLiteral("open items of %1 on %2: %3")
                           .arg(p.accountCode, day, diff.join(s("; ")));
            }
        }
    }
    for (const int later : {0, 45, 95})
        for (const bool debtors : {true, false})
            out << ageingAgainstTheCount(db, company, debtors,
                                         date.addDays(later).toString(Qt::ISODate), count);
    out << sheetAgainstTheCount(db, company, date, count, keyed);
    // The dashboard's tax of the month (all of it): the bills' taxes less their notes'.
    const QDate first(date.year(), date.month(), 1);
    const QString monthStart = first.toString(Qt::ISODate);
    const QString monthEnd = first.addMonths(1).addDays(-1).toString(Qt::ISODate);
    qint64 output = 0, input = 0;
    for (const QVariantMap& row : db.query(
             s("SELECT voucher_type, cgst_total + sgst_total + igst_total AS tax FROM "
               "invoice_master WHERE company_id = ? AND is_cancelled = 0 AND invoice_date "
               "BETWEEN ? AND ?"),
             {company, monthStart, monthEnd})) {
        const QString type = row.value(s("voucher_type")).toString();
        const qint64 tax = BooksCount::paise(row.value(s("tax")).toDouble());
        if (type == QLatin1String("SALE")) output += tax;
        if (type == QLatin1String("CREDIT_NOTE")) output -= tax;
        if (type == QLatin1String("PURCHASE")) input += tax;
        if (type == QLatin1String("DEBIT_NOTE")) input -= tax;
    }
    const GstMonthSummary gst = DashboardFigures::gstMonth(db, company, date);
    if (BooksCount::paise(gst.gstOutput) != output || BooksCount::paise(gst.gstInput) != input)
        out << QStringLiteral("dashboard tax of %1: output %2 input %3, the count %4 and %5")
                   .arg(monthStart.left(7), BooksCount::rupees(BooksCount::paise(gst.gstOutput)),
                        BooksCount::rupees(BooksCount::paise(gst.gstInput)),
                        BooksCount::rupees(output), BooksCount::rupees(input));
    return out;
}

// The month's returns of `day`'s month against their count.
QStringList returnsOfMonth(RandomBooks& books, const QDate& day) {
    const QDate first(day.year(), day.month(), 1);
    return ReturnsCount(books.db(), books.company().id, books.company().gstin)
        .gstr1Faults(first.toString(Qt::ISODate),
                     first.addMonths(1).addDays(-1).toString(Qt::ISODate), books.keyed());
}

struct SeedResult {
    QStringList faults;
    QString failedAt;  // the voucher after which the first fault stood
    int vouchers = 0;
    std::vector<int> indexes;  // of every voucher keyed
};

SeedResult runSeed(quint32 seed, const std::set<int>& dropped) {
    DbTestEnv env;
    RandomBooks books;
    BooksCount count(books.db(), books.company().id);
    SeedResult result;
    RandomBooksRun run;
    run.seed = seed;
    run.days = days();
    run.firstDay = firstDay(seed);
    run.dropped = dropped;
    QDate lastDay;
    run.afterEach = [&](const KeyedVoucher& k) {
        result.indexes.push_back(k.index);
        if (qEnvironmentVariableIntValue("ORVANTA_BOOKS_VERBOSE"))
            std::printf("#%d %s %s (keyed %s): %s -> %s (%s)\n", k.index, qPrintable(k.kind),
                        qPrintable(k.date.toString(Qt::ISODate)),
                        qPrintable(k.keyedOn.toString(Qt::ISODate)), qPrintable(k.typed),
                        k.saved ? "saved" : "refused", qPrintable(k.answer));
        ++result.vouchers;
        // A day's count runs once the next day's first voucher is in (the books of the day
        // are its vouchers and what that one posted into it, such as a year's closing); a
        // month's returns once the next month's first voucher is.
        if (lastDay.isValid() && k.keyedOn != lastDay) {
            result.faults << againstTheEngines(books.db(), books.company().id, lastDay, count,
                                               books.keyed());
            if (k.keyedOn.month() != lastDay.month())
                result.faults << returnsOfMonth(books, lastDay);
            if (!result.faults.isEmpty()) {
                result.failedAt = QStringLiteral("the count of %1, made after #%2")
                                      .arg(lastDay.toString(Qt::ISODate))
                                      .arg(k.index);
                return false;
            }
        }
        lastDay = k.keyedOn;
        result.faults << afterVoucher(books.db(), k, count);
        if (!result.faults.isEmpty()) {
            result.failedAt = QStringLiteral("#%1 %2 on %3: %4 -> %5 (%6)")
                                  .arg(k.index)
                                  .arg(k.kind, k.date.toString(Qt::ISODate), k.typed,
                                       k.saved ? s("saved") : s("refused"), k.answer);
            return false;
        }
        return true;
    };
    // The bills and notes printed as each is saved.
    std::vector<InvoicePrintRecord> printed;
    InvoicePdfGenerator::setSink([&printed](const InvoicePrintRecord& r) { printed.push_back(r); });
    books.key(run);
    InvoicePdfGenerator::setSink({});
    if (result.faults.isEmpty() && lastDay.isValid()) {
        result.faults << againstTheEngines(books.db(), books.company().id, lastDay, count,
                                           books.keyed());
        if (!result.faults.isEmpty())
            result.failedAt =
                QStringLiteral("the count of the last day, %1").arg(lastDay.toString(Qt::ISODate));
    }
    if (result.faults.isEmpty() && lastDay.isValid()) {
        result.faults << returnsOfMonth(books, lastDay);
        const QDate yearStart(lastDay.month() >= 4 ? lastDay.year() : lastDay.year() - 1, 4, 1);
        result.faults << AnnualCount(books.db(), books.company().id, books.company().gstin)
                             .faults(yearStart.toString(Qt::ISODate), lastDay.toString(Qt::ISODate));
        result.faults << TdsQuarterCount(books.db(), books.company().id, s("Random Traders"))
                             .faults(books.keyed(), lastDay);
        result.faults << printedTrialBalanceFaults(books.db(), books.company().id,
                                                   yearStart.toString(Qt::ISODate),
                                                   lastDay.toString(Qt::ISODate), count);
        QElapsedTimer printing;
        printing.start();
        result.faults << printedProfitLossFaults(books.db(), books.company().id,
                                                 yearStart.toString(Qt::ISODate),
                                                 lastDay.toString(Qt::ISODate), count);
        result.faults << printedBalanceSheetFaults(books.db(), books.company().id,
                                                   lastDay.toString(Qt::ISODate), count);
        result.faults << printedBillsFaults(books.db(), books.company().id, printed);
        for (const QString& bank : books.company().banks)
            if (bank != QLatin1String("ACC_CASH"))
                result.faults << printedBankReconciliationFaults(
                    books.company().id, bank, yearStart.toString(Qt::ISODate),
                    lastDay.toString(Qt::ISODate), count);
        result.faults << exportedTdsFaults(books.db(), books.company().id, lastDay, count);
        for (const bool debtors : {true, false})
            result.faults << printedAgeingFaults(books.db(), books.company().id, debtors,
                                                 lastDay.toString(Qt::ISODate), count);
        result.faults << printedAccountsFaults(books.db(), books.company().id,
                                               yearStart.toString(Qt::ISODate),
                                               lastDay.toString(Qt::ISODate), count);
        result.faults << drawnComputationsFaults(seed);
        std::printf("seed %u: the reports, the first and largest of %zu bills and five "
                    "computations of income tax printed and read back in %.1f s\n",
                    seed, printed.size(), double(printing.elapsed()) / 1000.0);
        if (!result.faults.isEmpty())
            result.failedAt =
                QStringLiteral("the returns and printed reports of the month and year of %1")
                    .arg(lastDay.toString(Qt::ISODate));
    }
    return result;
}

// A shrunk run still fails: with any fault, or with one holding ORVANTA_BOOKS_SHRINK_TO's text.
bool stillFails(const QStringList& faults) {
    const QString wanted = qEnvironmentVariable("ORVANTA_BOOKS_SHRINK_TO");
    if (wanted.isEmpty()) return !faults.isEmpty();
    return std::any_of(faults.begin(), faults.end(),
                       [&](const QString& f) { return f.contains(wanted); });
}

// The shortest list of vouchers of a failing seed found by dropping them while it still fails:
// runs of them first, halved each round, then one at a time.
std::set<int> shrink(quint32 seed, const SeedResult& failing) {
    std::set<int> dropped;
    std::vector<int> kept = failing.indexes;
    for (size_t size = std::max<size_t>(1, kept.size() / 2);;
         size = std::max<size_t>(1, size / 2)) {
        for (size_t from = 0; from < kept.size();) {
            std::set<int> trial = dropped;
            const size_t to = std::min(kept.size(), from + size);
            for (size_t i = from; i < to; ++i) trial.insert(kept[i]);
            if (stillFails(runSeed(seed, trial).faults)) {
                dropped = trial;
                kept.erase(kept.begin() + std::ptrdiff_t(from), kept.begin() + std::ptrdiff_t(to));
            } else {
                from = to;
            }
        }
        if (size == 1) break;
    }
    return dropped;
}

}  // namespace

TEST(RandomBooks, EveryVoucherAndEveryBalanceAgreeWithTheCount) {
    QElapsedTimer clock;
    clock.start();
    int vouchers = 0;
    for (const quint32 seed : seeds()) {
        SCOPED_TRACE(seed);
        const SeedResult result = runSeed(seed, {});
        vouchers += result.vouchers;
        if (result.faults.isEmpty()) continue;
        std::string list;
        if (qEnvironmentVariableIntValue("ORVANTA_BOOKS_SHRINK")) {
            const std::set<int> dropped = shrink(seed, result);
            for (const int index : result.indexes)
                if (!dropped.count(index)) list += ' ' + std::to_string(index);
        }
        ADD_FAILURE() << "seed " << seed << " fails after " << result.failedAt.toStdString()
                      << "\n  " << result.faults.join(s("\n  ")).toStdString()
                      << (list.empty() ? "" : "\n  shortest failing list of vouchers:" + list);
    }
    const double seconds = double(clock.elapsed()) / 1000.0;
    std::printf("random books: %zu seeds of %d days, %d vouchers in %.1f s (%.1f vouchers/s)\n",
                seeds().size(), days(), vouchers, seconds, seconds > 0 ? vouchers / seconds : 0.0);
}
