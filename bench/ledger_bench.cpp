// The ledger engine on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them):
// the balance of every ledger at a date, in one statement and one call per ledger; the
// from-to balances of a year; the statement of the busiest ledger for a year, with its SQL
// timed apart from the building of its rows, and the ledger statement screen's load of it (its
// first screenful, from the start of the load to the first lines made by the statement's
// model, and the whole) and a hidden line's recomputation; the open items of one party as the
// receipt screen reads them, and its bill allocation's refresh over them; and the plain SQLite
// floor: one SUM ... GROUP BY account over a postings-shaped covering index
// of the same books.
// The floors of the statement and of its screen's load are the plain SQL of the statements
// they run, caught as they run them with their values and replayed (bench/sql_replay.h), each
// stepped to its end and every column read.
//
// The books are generated once and kept in the build folder (bench/cache), named after the
// generator's version, its seed, the schema version and the number of vouchers; later runs
// open that file at once. Every benchmark reports the process's peak memory (peak_rss_mb).
//
// Set ORVANTA_BENCH_PLANS=1 to print the query plans of the statements measured.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

#include <qcoro/qcorotask.h>

#include "bench_goal.h"
#include "cached_company.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "reports/ledger/ledger_view_lines.h"
#include "reports/ledger/ledger_view_state.h"
#include "services/company/company_data_store.h"
#include "services/db/company_books.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/vouchers/bills/open_item_list.h"
#include "services/vouchers/voucher_db_helper.h"
#include "sql_replay.h"
#include "utils/freed_memory.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kFrom = QStringLiteral("2023-04-01");
const QString kTo = QStringLiteral("2024-03-31");
const QString kAsOf = QStringLiteral("2024-04-01");

// The program's books and preferences, as the route table hands them to a report.
const ReportSources& programSources() {
    static DatabaseBooks books;
    static const ReportSources sources{
        &books,
        []() -> PreferenceStore& { return PreferenceStore::instance(); },
    };
    return sources;
}

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    GeneratedBooks books;
    QString busiest;
};

void printPlan(SqliteDatabase& db, const char* title, const QString& sql, const QVariantList& args) {
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") != 1) return;
    std::printf("-- %s\n", title);
    for (const auto& row : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
        std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
}

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        // Everything the open touches stays inside the temporary folder.
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("ledger-books"), kCompany);
        QElapsedTimer timer;
        timer.start();
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        std::printf("opened the books in %.2f s\n", timer.elapsed() / 1000.0);
        made->books = LedgerBooksGenerator::describe(*made->db, kCompany);
        // The busiest ledger of the year among those that carry most lines.
        size_t most = 0;
        QStringList candidates{QStringLiteral("ACC_SALES_LOCAL"), QStringLiteral("ACC_CGST_OUTPUT"),
                               QStringLiteral("ACC_CASH")};
        candidates << made->books.banks;
        for (const QString& code : candidates) {
            const size_t n = LedgerReportHelper::getLedgerEntries(*made->db, code, kCompany, kFrom, kTo).size();
            if (n > most) {
                most = n;
                made->busiest = code;
            }
        }
        return made;
    }();
    return *f;
}

void BM_BalancesAsOf(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    size_t accounts = 0;
    for (auto _ : state) {
        const LedgerBalanceMap all = LedgerReportHelper::balancesAsOf(db, kCompany, kAsOf);
        accounts = static_cast<size_t>(all.size());
        benchmark::DoNotOptimize(all);
    }
    state.counters["accounts"] = static_cast<double>(accounts);
    bench::goal(state, 2.7);  // kept: today's figure
    bench::peakMemory(state);
}

void BM_PeriodBalances(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    for (auto _ : state) {
        const auto all = LedgerReportHelper::periodBalances(db, kCompany, kFrom, kTo);
        benchmark::DoNotOptimize(all.data());
    }
    bench::goal(state, 44);  // kept: today's figure
    bench::peakMemory(state);
}

// The former way: one getOpeningBalance per ledger.
void BM_OpeningBalanceOfEveryLedger(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    const QStringList& ledgers = fixture().books.allLedgers;
    for (auto _ : state) {
        double sum = 0;
        for (const QString& code : ledgers)
            sum += LedgerReportHelper::getOpeningBalance(db, code, kCompany, kAsOf);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ledgers"] = static_cast<double>(ledgers.size());
    bench::peakMemory(state);
}

// The statement of the busiest ledger over the year's first `state.range(0)` months (1, 3 and
// 12): its cost per line at three sizes beside the floor of each.
void BM_StatementOfBusiestLedger(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    const QString to = QDate::fromString(kFrom, Qt::ISODate)
                           .addMonths(int(state.range(0)))
                           .addDays(-1)
                           .toString(Qt::ISODate);
    size_t lines = 0;
    for (auto _ : state) {
        const auto rows =
            LedgerReportHelper::getLedgerEntries(db, fixture().busiest, kCompany, kFrom, to);
        lines = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetLabel(fixture().busiest.toStdString());
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["per_line"] =
        benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    const bench::SqlReplay replay = bench::SqlReplay::of(db, [&db, &to] {
        LedgerReportHelper::getLedgerEntries(db, fixture().busiest, kCompany, kFrom, to);
    });
    for (const QString& sql : replay.texts()) printPlan(db, "statement of the busiest ledger", sql, {});
    bench::goalAndReplayedFloor(state, db, 150, replay);
    // A shorter stretch is held to 1.3 times its floor.
    if (state.range(0) != 12) state.counters["goal_ms"] = 1.3 * state.counters["floor_ms"];
    if (lines > 0)
        state.counters["floor_per_line_us"] = state.counters["floor_ms"] * 1e3 / double(lines);
    bench::peakMemory(state);
}

// The ledger statement screen's load of the busiest ledger's year: its lines, the TDS grouping
// (nothing to group here), the opening balance and the running balances, as the screen opens.
void BM_LedgerViewLoad(benchmark::State& state) {
    fixture();
    {
        // The opening balance comes from the month totals, as in the program once the books
        // are opened; and the first unit of work on the company prepares its file once. Neither
        // is the statement's.
        LedgerMonthTotals::refresh(*fixture().db, kCompany);
        LedgerViewState warm(programSources(), kCompany, fixture().busiest,
                             QStringLiteral("Busiest"), kFrom, kTo, false);
        QCoro::waitFor(warm.load());
    }
    size_t lines = 0;
    for (auto _ : state) {
        LedgerViewState view(programSources(), kCompany, fixture().busiest,
                             QStringLiteral("Busiest"), kFrom, kTo, false);
        QCoro::waitFor(view.load());
        lines = view.lines().size();
        benchmark::DoNotOptimize(view.closingBalance());
    }
    state.SetLabel(fixture().busiest.toStdString());
    state.counters["lines"] = static_cast<double>(lines);
    SqliteDatabase& db = *DatabaseHelper::instance().database();
    bench::goalAndReplayedFloor(state, db, 150, [] {
        LedgerViewState view(programSources(), kCompany, fixture().busiest,
                             QStringLiteral("Busiest"), kFrom, kTo, false);
        QCoro::waitFor(view.load());
    });
    bench::peakMemory(state);
}

// The lines a screen of the statement draws at first (a tall window's).
constexpr int kScreenLines = 20;

// The first screenful of that load: from its start to the first lines on screen made by the
// statement's model (every text the view draws of them), as soon as the state shows lines;
// the load then ends untimed.
void BM_LedgerViewFirstScreenful(benchmark::State& state) {
    fixture();
    LedgerMonthTotals::refresh(*fixture().db, kCompany);
    // One load of the statement: `shown` runs once, when its first lines are there.
    const auto loadOnce = [](const std::function<void(LedgerViewState&)>& shown) {
        LedgerViewState view(programSources(), kCompany, fixture().busiest,
                             QStringLiteral("Busiest"), kFrom, kTo, false);
        LedgerViewLines model(view, nullptr);
        bool seen = false;
        QObject::connect(&view, &LedgerViewState::changed, &view, [&] {
            if (seen || view.lines().empty()) return;
            seen = true;
            model.reload();
            const int n = std::min(model.rowCount(), kScreenLines);
            for (int i = 0; i < n; ++i)
                benchmark::DoNotOptimize(model.index(i, 0).data(Qt::DisplayRole));
            shown(view);
        });
        QCoro::waitFor(view.load());
    };
    size_t first = 0;
    for (auto _ : state) {
        loadOnce([&state, &first](LedgerViewState& view) {
            state.PauseTiming();
            first = view.lines().size();
        });
        state.ResumeTiming();
    }
    state.SetLabel(fixture().busiest.toStdString());
    state.counters["first_lines"] = static_cast<double>(first);
    // The floor: the statements run up to the first lines shown.
    SqliteDatabase& db = *DatabaseHelper::instance().database();
    qsizetype shownAfter = 0;
    const bench::SqlReplay load = bench::SqlReplay::of(db, [&](const bench::SqlReplay& sofar) {
        loadOnce([&](LedgerViewState&) { shownAfter = sofar.size(); });
    });
    bench::goalAndReplayedFloor(state, db, 50, load.first(shownAfter));
    bench::peakMemory(state);
}

// One line hidden and shown again on that statement: the running balances of every line
// recomputed, twice.
void BM_LedgerViewHideToggle(benchmark::State& state) {
    LedgerViewState view(programSources(), kCompany, fixture().busiest, QStringLiteral("Busiest"),
                         kFrom, kTo, false);
    QCoro::waitFor(view.load());
    for (auto _ : state) {
        view.toggleHide(view.lines().size() / 2);
        view.toggleHide(view.lines().size() / 2);
        benchmark::DoNotOptimize(view.closingBalance());
    }
    state.counters["lines"] = static_cast<double>(view.lines().size());
}

// The statement's own statements alone, every column read: the floor of
// BM_StatementOfBusiestLedger on a line of its own.
void BM_StatementSqlOnly(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    const bench::SqlReplay replay = bench::SqlReplay::of(db, [&db] {
        LedgerReportHelper::getLedgerEntries(db, fixture().busiest, kCompany, kFrom, kTo);
    });
    for (auto _ : state) replay.run(db);
    state.SetLabel(fixture().busiest.toStdString());
    state.counters["statements"] = static_cast<double>(replay.size());
    bench::peakMemory(state);
}

// The number of bills of `party`, and the same a bill.
void countBills(benchmark::State& state, SqliteDatabase& db, const QString& party) {
    const auto bills = static_cast<double>(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM invoice_master WHERE company_id = ? AND "
                                 "account_code = ?"),
                  {kCompany, party})
            ->toLongLong());
    state.counters["bills"] = bills;
    state.counters["per_bill"] = benchmark::Counter(
        bills, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The open items of the party with most bills as the receipt screen reads them, typed.
void BM_OpenItemsOfOneParty(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;  // the selected company's, which the queries read
    const QString party = fixture().books.customers.front();
    size_t items = 0;
    for (auto _ : state) {
        OpenItemList open;
        open.read(db, party, kCompany, QStringLiteral("RECEIPT"));
        items = open.size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    countBills(state, db, party);
    bench::goalAndReplayedFloor(state, db, 3, [&] {
        OpenItemList open;
        open.read(db, party, kCompany, QStringLiteral("RECEIPT"));
    });
    bench::peakMemory(state);
}

// The receipt screen's bill allocation reading that party's items again: the typed read, a
// row an item and the suggestion for an amount that reaches half of them.
void BM_OpenItemsAllocationRefresh(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    CompanyBooks& books = *programSources().books;
    const QString party = fixture().books.customers.front();
    BillWiseAllocation allocation{QStringLiteral("RECEIPT")};
    allocation.chooseParty(party);
    allocation.refresh(books, kCompany);
    qint64 half = 0;
    for (size_t i = 0; i < allocation.rows().size() / 2; ++i)
        half += allocation.rows()[i].balanceDue;
    allocation.suggest(QString::number(money::fromPaise(half), 'f', 2));
    for (auto _ : state) {
        allocation.refresh(books, kCompany);
        benchmark::DoNotOptimize(allocation.totalAllocated());
    }
    state.counters["rows"] = static_cast<double>(allocation.rows().size());
    countBills(state, db, party);
    bench::goalAndReplayedFloor(state, db, 3, [&] { allocation.refresh(books, kCompany); });
    bench::peakMemory(state);
}

// The floor: the same books as one postings table with a covering index, summed per account.
void BM_SqliteFloor(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    static bool built = false;
    if (!built) {
        db.executeScript(QStringLiteral(
            "DROP TABLE IF EXISTS temp.postings; "
            "CREATE TEMP TABLE postings (account TEXT, entry_date TEXT, amount REAL); "
            "INSERT INTO temp.postings SELECT account_code, invoice_date, grand_total FROM invoice_master; "
            "INSERT INTO temp.postings SELECT 'ACC_SALES_LOCAL', invoice_date, -taxable_amount FROM invoice_master; "
            "INSERT INTO temp.postings SELECT 'ACC_CGST_OUTPUT', invoice_date, -cgst_total FROM invoice_master; "
            "INSERT INTO temp.postings SELECT 'ACC_SGST_OUTPUT', invoice_date, -sgst_total FROM invoice_master; "
            "INSERT INTO temp.postings SELECT ec.account_code, im.invoice_date, -ec.amount FROM invoice_extra_charges ec JOIN invoice_master im ON im.id = ec.invoice_id; "
            "INSERT INTO temp.postings SELECT account_code, voucher_date, total_amount FROM payment_voucher_master; "
            "INSERT INTO temp.postings SELECT bank_cash_account_code, voucher_date, -total_amount FROM payment_voucher_master; "
            "INSERT INTO temp.postings SELECT x.account_code, pv.voucher_date, x.amount FROM payment_voucher_extra_lines x JOIN payment_voucher_master pv ON pv.id = x.payment_voucher_id; "
            "INSERT INTO temp.postings SELECT je.account_code, jm.voucher_date, je.amount FROM journal_entries je JOIN journal_master jm ON jm.id = je.journal_id; "
            "INSERT INTO temp.postings SELECT dr_account_code, voucher_date, total_amount FROM contra_voucher_master; "
            "INSERT INTO temp.postings SELECT cr_account_code, voucher_date, -total_amount FROM contra_voucher_master; "
            "CREATE INDEX temp.idx_postings ON postings (account, entry_date, amount);"));
        built = true;
    }
    const QString sql = QStringLiteral(
        "SELECT account, SUM(amount) FROM temp.postings WHERE entry_date < ? GROUP BY account");
    printPlan(db, "floor", sql, {kAsOf});
    for (auto _ : state) {
        SqlStatement st(db, sql);
        st.bind(1, kAsOf);
        double sum = 0;
        while (st.step()) sum += st.real(1);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["postings"] =
        static_cast<double>(db.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.postings"))->toLongLong());
    bench::peakMemory(state);
}

void printBalancePlans() {
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") != 1) return;
    SqliteDatabase& db = *fixture().db;
    // The balances' statement is private to the engine: catch it as it is prepared.
    QStringList seen;
    sqlite3_trace_v2(
        db.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void* ctx, void* stmt, void*) {
            static_cast<QStringList*>(ctx)->append(
                QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt*>(stmt))));
            return 0;
        },
        &seen);
    LedgerReportHelper::balancesAsOf(db, kCompany, kAsOf);
    sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr);
    // The reads before it (the cache's checks) are traced too: the balances' statement is the
    // one of common table expressions.
    for (const QString& sql : seen)
        if (sql.startsWith(QStringLiteral("WITH"))) {
            printPlan(db, "balancesAsOf", sql, {kCompany, kAsOf});
            break;
        }
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's entry sets it.
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    printBalancePlans();
    benchmark::RegisterBenchmark("BM_BalancesAsOf", BM_BalancesAsOf)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PeriodBalances", BM_PeriodBalances)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StatementOfBusiestLedger", BM_StatementOfBusiestLedger)
        ->Arg(1)
        ->Arg(3)
        ->Arg(12)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_StatementSqlOnly", BM_StatementSqlOnly)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LedgerViewLoad", BM_LedgerViewLoad)->Unit(benchmark::kMillisecond);
    // Each of its runs reads the rest of the statement untimed: a fixed number of them.
    benchmark::RegisterBenchmark("BM_LedgerViewFirstScreenful", BM_LedgerViewFirstScreenful)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(15);
    benchmark::RegisterBenchmark("BM_LedgerViewHideToggle", BM_LedgerViewHideToggle)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_OpenItemsOfOneParty", BM_OpenItemsOfOneParty)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_OpenItemsAllocationRefresh", BM_OpenItemsAllocationRefresh)
        ->Unit(benchmark::kMicrosecond);
    if (LedgerBooksGenerator::benchVoucherCount() <= 100000)
        benchmark::RegisterBenchmark("BM_OpeningBalanceOfEveryLedger", BM_OpeningBalanceOfEveryLedger)
            ->Unit(benchmark::kMillisecond);
    // Last: its table of postings stays in the connection's temporary store and would slow the
    // statements measured after it.
    benchmark::RegisterBenchmark("BM_SqliteFloor", BM_SqliteFloor)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
