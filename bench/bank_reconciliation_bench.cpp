// The bank reconciliation on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of
// them; the figures asked for are of 1,000,000): every bank row dated before 2025-03-01 cleared
// once, then on the busiest bank the View Report summary, the register's load of one line, the
// print's reads (summary and categorised entries from one read), and the matching of 2,000
// statement lines against the uncleared entries.
// Each read is also timed as it was derived before (every row read, the cleared ones dropped
// afterwards; the book balance summed from every ledger line), and the set-up checks that both
// give the same figures and entries.
//
// The books are generated once and kept in the build folder (bench/cache); the clearing is
// written into that file once. Set ORVANTA_BENCH_PLANS=1 to print the query plan of the
// uncleared rows' statement.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "cached_company.h"
#include "ledger_books_generator.h"
#include "reports/bankrec/bank_recon_ai_match_state.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/bank_reconciliation_helper.h"
#include "services/reports/drill_filter.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"

using namespace orvanta;

namespace {

// One company and one period for every read below. The dates are ISO text, so comparing them as
// strings orders them by day.
const QString kCompany = QStringLiteral("OVCOMP001");
const QString kFrom = QStringLiteral("2024-04-01");
const QString kTo = QStringLiteral("2025-03-31");

// What the benchmarks share: the folder holding the company, its open database and the account
// code of the bank they read. It is built once by fixture() and kept until the process ends.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString bank;
};

// The summary as it was derived: the book balance from every ledger line, the uncleared rows by
// reading every bank row with its clearing and dropping the cleared ones.
BankReconSummary derivedSummary(const QString& bank) {
    BankReconSummary s;
    // Debits raise a bank's book balance and credits lower it. The read starts at 2000-01-01 to
    // take in the lines before the period too, since the balance at kTo rests on them as well.
    double movement = 0;
    for (const LedgerRow& row :
         LedgerReportHelper::getLedgerEntries(bank, kCompany, QStringLiteral("2000-01-01"), kTo))
        movement += row.debit - row.credit;
    const auto opening = LedgerReportHelper::_requireDb()->scalar(
        QStringLiteral("SELECT opening_balance FROM ledgers WHERE company_id = ? AND "
                       "account_code = ? LIMIT 1"),
        {kCompany, bank});
    // A missing ledger row or a null opening balance counts as 0.
    s.bookBalance = (opening && opening->isValid() ? opening->toDouble() : 0) + movement;
    std::vector<BankTxnRow> rows = BankReconciliationHelper::voucherRows(bank, kCompany, kTo);
    for (const BankTxnRow& r : rows) {
        if (r.clrDate) continue;
        // The value of drillFilterOf is used as the index, so this order has to follow the order
        // of the DrillFilter values; a change to one without the other would add amounts to the
        // wrong bucket.
        double* buckets[] = {&s.depositedBefore, &s.depositedWithin, &s.issuedBefore,
                             &s.issuedWithin};
        *buckets[int(drillFilterOf(r, kFrom))] += r.amount;
    }
    // Uncleared items brought in with the opening balance lie in a table of their own, so they are
    // added to the same four buckets here.
    for (const auto& item : LedgerReportHelper::_requireDb()->query(
             QStringLiteral("SELECT item_type, ref_date, amount FROM opening_balance_bank_items "
                            "WHERE company_id = ? AND account_code = ? AND ref_date <= ? AND "
                            "clr_date IS NULL"),
             {kCompany, bank, kTo})) {
        const bool deposit = item.value(QStringLiteral("item_type")).toString() ==
                             QLatin1String("DEPOSITED");
        // An item dated exactly kFrom falls within the period, not before it.
        const bool before = item.value(QStringLiteral("ref_date")).toString() < kFrom;
        const double amount = item.value(QStringLiteral("amount")).toDouble();
        (deposit ? (before ? s.depositedBefore : s.depositedWithin)
                 : (before ? s.issuedBefore : s.issuedWithin)) += amount;
    }
    // Deposits the bank has not yet credited come off the book balance, and payments it has not
    // yet paid out go back on. With a book balance of 1,000, open deposits of 200 and open
    // payments of 50, the bank balance is 850.
    s.bankBalance = s.bookBalance - (s.depositedBefore + s.depositedWithin) + s.issuedBefore +
                    s.issuedWithin;
    return s;
}

// Builds the books on the first call and hands the same ones to every benchmark. The clearing, the
// printed figures and the comparisons all happen here, and a mismatch aborts the process, so no
// timing is reported for a read whose result differs. Each benchmark calls it before its timed
// loop to keep this work out of the figures.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        // The company's books must be in place before selectCompany, and the database handle is
        // taken only after the selection.
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("bankrec-books"), kCompany);
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        SqliteDatabase& db = *made->db;
        LedgerMonthTotals::refresh(db, kCompany);
        // The busiest bank is the one with the most payment vouchers among ledgers in the bank
        // group. The result is used directly, so the generated books must hold at least one such
        // voucher.
        made->bank = db.scalar(QStringLiteral(
                                   "SELECT pv.bank_cash_account_code FROM payment_voucher_master pv "
                                   "JOIN ledgers l ON l.company_id = pv.company_id AND "
                                   "l.account_code = pv.bank_cash_account_code "
                                   "WHERE pv.company_id = ? AND l.group_code = 'GRP_BANK_ACCOUNTS' "
                                   "GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"),
                               {kCompany})
                         ->toString();
        // Every row dated before March 2025 cleared once, a week after its date (once: a
        // later run finds them written).
        QElapsedTimer timer;
        timer.start();
        {
            // One transaction around the whole clearing, so SQLite does not commit each inserted
            // row by itself, which would be far slower on large books.
            SqlTransaction tx(db);
            for (const BankTxnRow& r : BankReconciliationHelper::voucherRows(
                     made->bank, kCompany, QStringLiteral("2025-02-28"))) {
                // Rows cleared by an earlier run are passed over, so a repeated run inserts
                // nothing for them. A row of 2025-02-28 gets the clearing date 2025-03-07; rows
                // from March on stay open and form the uncleared set that is measured.
                if (r.clrDate) continue;
                db.execute(QStringLiteral("INSERT OR IGNORE INTO bank_reconciliation_status "
                                          "(company_id, bank_account_code, src_table, src_id, "
                                          "clr_date) VALUES (?, ?, ?, ?, date(?, '+7 days'))"),
                           {kCompany, made->bank, r.srcTable, r.srcId, r.date});
            }
            // Opening items are cleared on their own date rather than a week later, with the same
            // cut-off: those dated from 2025-03-01 on keep a null clearing date.
            db.execute(QStringLiteral("UPDATE opening_balance_bank_items SET clr_date = ref_date "
                                      "WHERE company_id = ? AND clr_date IS NULL AND "
                                      "ref_date < '2025-03-01'"),
                       {kCompany});
            tx.commit();
        }
        const double written = timer.elapsed() / 1000.0;
        timer.restart();
        // Asks for the opening balance of the day after kTo, so that the period's last day is
        // included.
        const double book = LedgerReportHelper::getOpeningBalance(made->bank, kCompany,
                                                                  QStringLiteral("2025-04-01"));
        std::printf("book balance %.2f read in %.3f s (month totals %s)\n", book,
                    timer.elapsed() / 1000.0, LedgerMonthTotals::intact(db) ? "ready" : "missing");
        const size_t all = BankReconciliationHelper::voucherRows(made->bank, kCompany, kTo).size();
        // This count can include lines that are not vouchers, which the comparison below filters
        // out, so it need not be a subset of the first count.
        const size_t open =
            BankReconciliationHelper::getUnclearedEntries(made->bank, kCompany, kTo).size();
        std::printf("bank %s: %zu rows, %zu uncleared (clearing written in %.2f s)\n",
                    qPrintable(made->bank), all, open, written);

        // Both ways give the same figures and the same entries.
        const BankReconSummary summary =
            BankReconciliationHelper::getSummary(made->bank, kCompany, kFrom, kTo);
        const BankReconSummary before = derivedSummary(made->bank);
        // The sums are doubles added up in different ways, so they are compared with a tolerance
        // of half a paisa: a difference of 0.004 passes, one of 0.01 aborts.
        const double fields[][2] = {{summary.bookBalance, before.bookBalance},
                                    {summary.depositedBefore, before.depositedBefore},
                                    {summary.depositedWithin, before.depositedWithin},
                                    {summary.issuedBefore, before.issuedBefore},
                                    {summary.issuedWithin, before.issuedWithin},
                                    {summary.bankBalance, before.bankBalance}};
        for (const auto& pair : fields) {
            if (std::fabs(pair[0] - pair[1]) > 0.005) {
                std::printf("summary differs: %.2f against %.2f\n", pair[0], pair[1]);
                std::abort();
            }
        }
        // Table and id together name a voucher row. The vectors are compared in order, so both
        // reads must return the same rows in the same sequence, not merely the same set.
        std::vector<std::pair<QString, qint64>> was, now;
        for (const BankTxnRow& r : BankReconciliationHelper::voucherRows(made->bank, kCompany, kTo))
            if (!r.clrDate) was.emplace_back(r.srcTable, r.srcId);
        for (const BankTxnRow& r :
             BankReconciliationHelper::getUnclearedEntries(made->bank, kCompany, kTo))
            if (r.isVoucherLine()) now.emplace_back(r.srcTable, r.srcId);
        if (was != now) {
            std::printf("uncleared entries differ: %zu against %zu\n", now.size(), was.size());
            std::abort();
        }
        const auto print = BankReconciliationHelper::getReconciliation(made->bank, kCompany, kFrom, kTo);
        const auto lists =
            BankReconciliationHelper::getCategorizedUnclearedEntries(made->bank, kCompany, kFrom, kTo);
        // The print gets its summary and lists from one read; here its bank balance and the sizes
        // of its two lists within the period are held against the separate calls.
        if (print.entries.issuedWithin.size() != lists.issuedWithin.size() ||
            print.entries.depositedWithin.size() != lists.depositedWithin.size() ||
            std::fabs(print.summary.bankBalance - summary.bankBalance) > 0.005) {
            std::printf("the print's read differs\n");
            std::abort();
        }
        if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") == 1) {
            QString sql;
            // The hook serves only to catch the text of the statement as it is run. It refers to
            // the local sql, so it is taken off again before this block ends, and before the
            // EXPLAIN query, whose text holds the same clause.
            db.setFailureHook([&sql](const QString& text) {
                if (text.contains(QStringLiteral("NOT EXISTS (SELECT 1 FROM "
                                                 "bank_reconciliation_status")))
                    sql = text;
                return QString();
            });
            BankReconciliationHelper::getUnclearedEntries(made->bank, kCompany, kTo);
            db.setFailureHook({});
            // The values are bound by position and must follow the placeholders of the caught
            // statement: three rounds of five, then two more, 17 in all. A changed statement needs
            // this list changed with it.
            QVariantList args;
            for (int i = 0; i < 3; ++i) args << kCompany << made->bank << kTo << kCompany << made->bank;
            args << kCompany << made->bank;
            for (const auto& row : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
                std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
        }
        return made;
    }();
    return *f;
}

void BM_ViewReport(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const double bank =
            BankReconciliationHelper::getSummary(f.bank, kCompany, kFrom, kTo).bankBalance;
        benchmark::DoNotOptimize(bank);
    }
}
BENCHMARK(BM_ViewReport)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Times the older derivation on the same bank and period, to be read beside BM_ViewReport.
void BM_ViewReportDerivedAsBefore(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(derivedSummary(f.bank).bankBalance);
}
BENCHMARK(BM_ViewReportDerivedAsBefore)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void BM_DrillDownLoad(benchmark::State& state) {
    Fixture& f = fixture();
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<BankTxnRow> rows =
            BankReconciliationHelper::getUnclearedEntries(f.bank, kCompany, kTo);
        // The read returns the uncleared entries of all kinds, and the line's own are picked out
        // afterwards. This filtering is part of the load and is therefore timed with it.
        std::erase_if(rows, [](const BankTxnRow& r) {
            return drillFilterOf(r, kFrom) != DrillFilter::paymentsWithin;
        });
        kept = rows.size();
    }
    state.counters["entries"] = double(kept);
}
BENCHMARK(BM_DrillDownLoad)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_PrintReads(benchmark::State& state) {
    Fixture& f = fixture();
    size_t entries = 0;
    for (auto _ : state) {
        const BankReconciliationHelper::Reconciliation r =
            BankReconciliationHelper::getReconciliation(f.bank, kCompany, kFrom, kTo);
        const BankReconCategorizedEntries& c = r.entries;
        benchmark::DoNotOptimize(r.summary.bankBalance);
        // Counted from the lists of the latest run, so the counter shows how many entries one
        // print holds, not a total over the iterations.
        entries = c.depositedBefore.size() + c.depositedWithin.size() + c.issuedBefore.size() +
                  c.issuedWithin.size();
    }
    state.counters["entries"] = double(entries);
}
BENCHMARK(BM_PrintReads)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 2,000 statement lines: one for each of the first uncleared entries (a paisa or less off,
// three in four), the rest amounts that match nothing, in a shuffled order.
void BM_Match2000Lines(benchmark::State& state) {
    // The pool is read once, outside the loop, so only the matching is timed and not the database.
    Fixture& f = fixture();
    const std::vector<BankTxnRow> pool =
        BankReconciliationHelper::getUnclearedVoucherEntries(f.bank, kCompany, kTo);
    std::vector<BankStatementLine> lines;
    // A fixed seed, so that repeated runs of the same build shuffle the lines alike and their
    // times can be compared.
    std::mt19937 random(7);
    for (size_t i = 0; i < 2000; ++i) {
        BankStatementLine l;
        // Days run from 01 to 28 and start over: i = 0 gives 2025-03-01 and i = 29 gives
        // 2025-03-02.
        l.date = QStringLiteral("2025-03-%1").arg(1 + int(i % 28), 2, 10, QLatin1Char('0'));
        // Every fourth line is left without an entry, so a pool of 2,000 or more yields 1,500
        // lines near an entry and 500 meant to match nothing. A smaller pool yields fewer of the
        // first kind.
        if (i < pool.size() && i % 4 != 3) {
            l.amount = pool[i].amount + (i % 2 ? 0.004 : -0.004);
            l.isCredit = pool[i].countsAsDeposit();
        } else {
            // Each amount is different, such as 1,000,003 for i = 3. As long as the pool lasts,
            // only odd i come here, so these lines are not credits; credits appear once the pool
            // has run out.
            l.amount = 1000000.0 + double(i);
            l.isCredit = i % 2 == 0;
        }
        lines.push_back(l);
    }
    std::shuffle(lines.begin(), lines.end(), random);
    int matched = 0;
    for (auto _ : state) {
        // matchLines writes its matches into the lines, so each iteration starts from a fresh
        // copy; otherwise later ones would meet lines already matched. The copying is within the
        // timed part.
        std::vector<BankStatementLine> work = lines;
        BankReconAiMatchState::matchLines(work, pool);
        // Set back in each iteration, so the counter gives the matches of one pass.
        matched = 0;
        for (const BankStatementLine& l : work) matched += l.match ? 1 : 0;
    }
    state.counters["pool"] = double(pool.size());
    state.counters["matched"] = matched;
}
BENCHMARK(BM_Match2000Lines)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
