// The books' reports on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them):
// the trial balance as on 31-03-2024 derived from the voucher tables (the month totals cache
// off) and read through the cache, also right after one journal's save through its store; and
// the profit and loss account of the year 2023-24 as its View computes it (opening stock and
// the account), also right after a closing-stock journal's save; the balance sheet's view (the
// sheet with the year's profit and loss and both annexures) derived and cached as the trial
// balance; and the cache's rebuild over every month of the books.
//
// Beside the trial balance, a yardstick: the same books written as a plain-text journal for the
// command-line double-entry tool `ledger` (Debian package "ledger", 3.3), whose `balance` of
// every account is timed against the trial balance and must give the same debit total to the
// paisa. No test needs the tool, so scripts/install-deps leaves it out: `apt-get install
// ledger` before this benchmark, which is skipped without it.
//
// The books are the cached ones of ledger_bench (bench/cache); the first open here adds the
// month totals to that file, which later opens find made. Every benchmark reports the
// process's peak memory (peak_rss_mb), and the reports their goal (goal_ms) and floor: the
// statements of one more run of the figure replayed as plain SQL (bench/sql_replay.h); after a
// save, that is the save's statements and those that put what it wrote into the totals
// (the durable sync of its commit is not replayed: `save_ms` gives the save alone).
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QMap>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>

#include "bench_goal.h"
#include "cached_company.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "sql_replay.h"
#include "services/cloud/drive_sync_service.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/balance_sheet_helper.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/profit_loss_helper.h"
#include "services/reports/trial_balance_helper.h"
#include "services/vouchers/stores/dc_voucher_store.h"
#include "utils/clock.h"
#include "utils/money.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kTo = QStringLiteral("2024-03-31");

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("ledger-books"), kCompany);
        QElapsedTimer timer;
        timer.start();
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        std::printf("opened the books in %.2f s (month totals %s)\n", timer.elapsed() / 1000.0,
                    LedgerMonthTotals::intact(*made->db) ? "ready" : "missing");
        // Books written through the program mark every month they touch; the first read totals
        // them, as after an import.
        timer.restart();
        LedgerMonthTotals::refresh(*made->db, kCompany);
        std::printf("totalled the marked months in %.2f s\n", timer.elapsed() / 1000.0);
        QString rangeSql;
        made->db->setFailureHook([&rangeSql](const QString& sql) {
            if (sql.startsWith(QStringLiteral("WITH"))) rangeSql = sql;
            return QString();
        });
        timer.restart();
        LedgerReportHelper::derivedRangeTotals(*made->db, kCompany, QStringLiteral("2024-03"),
                                               QStringLiteral("2024-03-31"));
        std::printf("one month derived in %.3f s\n", timer.elapsed() / 1000.0);
        timer.restart();
        LedgerReportHelper::derivedRangeTotals(*made->db, kCompany, QStringLiteral("2023-10-17"),
                                               QStringLiteral("2023-10-18"));
        std::printf("one day derived in %.4f s\n", timer.nsecsElapsed() / 1e9);
        made->db->setFailureHook({});
        if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") == 1) {
            for (const auto& row : made->db->query(
                     QStringLiteral("EXPLAIN QUERY PLAN ") + rangeSql,
                     {kCompany, QStringLiteral("2024-03-31"), QStringLiteral("2024-03")}))
                std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
        }
        return made;
    }();
    return *f;
}

// Two accounts of a journal of the books dated in October 2023, for the journals the saves
// below add on the day of the first of them.
struct SavedJournalDay {
    QString date;
    QString debit;
    QString credit;
};

SavedJournalDay journalDay(SqliteDatabase& db) {
    const auto rows = db.query(QStringLiteral(
        "SELECT jm.voucher_date AS date, je.account_code AS code FROM journal_master jm JOIN "
        "journal_entries je ON je.journal_id = jm.id WHERE jm.voucher_date BETWEEN '2023-10-01' "
        "AND '2023-10-31' AND jm.is_cancelled = 0 ORDER BY jm.id, je.id LIMIT 2"));
    if (rows.size() < 2) return {QStringLiteral("2023-10-17"), QStringLiteral("CASH"),
                                 QStringLiteral("CAPITAL")};
    return {rows[0].value(QStringLiteral("date")).toString(),
            rows[0].value(QStringLiteral("code")).toString(),
            rows[1].value(QStringLiteral("code")).toString()};
}

// A journal of two lines as its screen hands it to the store, numbered `n`.
JournalVoucher benchJournal(const SavedJournalDay& day, int n) {
    const auto entry = [](const QString& account, const char* side) {
        return RowMap{{QStringLiteral("account_code"), account},
                      {QStringLiteral("entry_type"), QString::fromLatin1(side)},
                      {QStringLiteral("amount"), 1234.5},
                      {QStringLiteral("narration"), QString()}};
    };
    JournalVoucher j;
    j.header = {{QStringLiteral("company_id"), kCompany},
                {QStringLiteral("voucher_no"), QStringLiteral("BENCH-TB-%1").arg(n)},
                {QStringLiteral("voucher_date"), day.date},
                {QStringLiteral("narration"), QStringLiteral("one save before the trial balance")},
                {QStringLiteral("is_cancelled"), 0}};
    j.entries = {entry(day.debit, "DEBIT"), entry(day.credit, "CREDIT")};
    return j;
}

void trialBalance(benchmark::State& state, bool cached, bool afterSave, double goalMs) {
    SqliteDatabase& db = *fixture().db;
    LedgerMonthTotals::setEnabled(cached);
    const SavedJournalDay day = journalDay(db);
    // Saved while the year of the books is open.
    if (afterSave) Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    // The saved journals are taken out again at the end, so that later runs start from the
    // same books.
    std::vector<qint64> saved;
    static int number = 0;
    double saveNs = 0;
    double readNs = 0;
    size_t rows = 0;
    const auto once = [&] {
        if (afterSave) {
            // One journal saved through the store its screen saves with, in one durable
            // transaction: its lines go into the month totals on the trial balance's read.
            QElapsedTimer timer;
            timer.start();
            saved.push_back(DcVoucherStore::save(fixture().db, benchJournal(day, ++number)));
            saveNs += static_cast<double>(timer.nsecsElapsed());
        }
        QElapsedTimer timer;
        timer.start();
        const auto tb = TrialBalanceHelper::getTrialBalance(db, kCompany, kTo);
        readNs += static_cast<double>(timer.nsecsElapsed());
        rows = tb.size();
        benchmark::DoNotOptimize(tb.data());
    };
    for (auto _ : state) once();
    state.counters["rows"] = static_cast<double>(rows);
    if (afterSave) {
        // The save and the read after it apart (wall time of each).
        const double runs = static_cast<double>(state.iterations());
        state.counters["save_ms"] = saveNs / 1e6 / runs;
        state.counters["read_ms"] = readNs / 1e6 / runs;
    }
    const auto takeOut = [&] {
        if (saved.empty()) return;
        SqlTransaction txn(db);
        for (const qint64 id : saved) {
            db.execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id = ?"), {id});
            db.execute(QStringLiteral("DELETE FROM journal_master WHERE id = ?"), {id});
        }
        txn.commit();
        saved.clear();
        TrialBalanceHelper::getTrialBalance(db, kCompany, kTo);
    };
    if (goalMs > 0) {
        // The floor replays one more run's statements: its journal taken out first, so that
        // the replayed save writes a number no journal holds.
        const bench::SqlReplay replay = bench::SqlReplay::of(db, once);
        takeOut();
        bench::goalAndReplayedFloor(state, db, goalMs, replay);
    }
    takeOut();
    Clock::reset();
    LedgerMonthTotals::setEnabled(true);
    bench::peakMemory(state);
}

void BM_TrialBalanceDerived(benchmark::State& state) {
    trialBalance(state, false, false, 0);
}
void BM_TrialBalanceCached(benchmark::State& state) {
    trialBalance(state, true, false, 4.3);  // kept: today's figure
}
void BM_TrialBalanceAfterOneSave(benchmark::State& state) {
    trialBalance(state, true, true, 10);
}

// The books as on kTo as a journal of the ledger tool, in `path`: the stored openings in one
// entry, then one entry per voucher with its lines on the trial balance's accounts (debits
// positive), each balanced by an elided posting for lines on no ledger. Amounts in paise.
void writeToolJournal(SqliteDatabase& db, const std::vector<TrialBalanceRow>& tb,
                      const QString& path) {
    QMap<QString, QMap<QString, qint64>> vouchers;  // "date|table-id" -> account -> paise
    QMap<QString, qint64> openings;
    for (const TrialBalanceRow& row : tb) {
        const QString code = row.accountCode;
        openings[code] = money::toPaise(LedgerReportHelper::getOpeningBalance(
            db, code, kCompany, QStringLiteral("1900-01-01")));
        for (const LedgerRow& line : LedgerReportHelper::getLedgerEntries(
                 db, code, kCompany, QStringLiteral("1900-01-01"), kTo))
            vouchers[line.entryDate + QLatin1Char('|') + line.srcTable + QLatin1Char('-') +
                     QString::number(line.srcId)][code] +=
                money::toPaise(line.debit) - money::toPaise(line.credit);
    }
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream out(&file);
    const auto amount = [](qint64 paise) -> QString {
        return QString::fromLatin1(paise < 0 ? "-" : "") +
               QString::number(std::llabs(paise) / 100) + QLatin1Char('.') +
               QStringLiteral("%1").arg(std::llabs(paise) % 100, 2, 10, QLatin1Char('0'));
    };
    out << "1900/01/01 Openings\n";
    for (auto it = openings.constBegin(); it != openings.constEnd(); ++it)
        out << "    A:" << it.key() << "    " << amount(it.value()) << "\n";
    out << "    Z:Opening\n\n";
    for (auto v = vouchers.constBegin(); v != vouchers.constEnd(); ++v) {
        out << QString(v.key().section(QLatin1Char('|'), 0, 0))
                   .replace(QLatin1Char('-'), QLatin1Char('/'))
            << ' ' << v.key().section(QLatin1Char('|'), 1) << "\n";
        for (auto p = v->constBegin(); p != v->constEnd(); ++p)
            out << "    A:" << p.key() << "    " << amount(p.value()) << "\n";
        out << "    Z:Unlisted\n\n";
    }
}

// The tool's balance of every account of the journal: the sum of the debit balances in paise.
std::optional<qint64> toolDebitTotal(const QString& tool, const QString& journal) {
    // Run without an event loop (this benchmark has no application object): spawned with its
    // output on a pipe.
    const QByteArray toolPath = QFile::encodeName(tool);
    const QByteArray journalPath = QFile::encodeName(journal);
    char* const argv[] = {const_cast<char*>(toolPath.constData()),
                          const_cast<char*>("-f"),
                          const_cast<char*>(journalPath.constData()),
                          const_cast<char*>("--flat"),
                          const_cast<char*>("--no-total"),
                          const_cast<char*>("-F"),
                          const_cast<char*>("%(account)\t%(quantity(scrub(display_total)))\n"),
                          const_cast<char*>("balance"),
                          const_cast<char*>("^A:"),
                          nullptr};
    int out[2];
    if (pipe(out) != 0) return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    QByteArray printed;
    char buffer[65536];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, n);
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    qint64 debit = 0;
    for (const QByteArray& line : printed.split('\n')) {
        const QList<QByteArray> parts = line.split('\t');
        if (parts.size() != 2) continue;
        const qint64 paise = money::toPaise(parts[1].trimmed().toDouble());
        if (paise > 0) debit += paise;
    }
    return debit;
}

void BM_TrialBalanceBesideLedgerTool(benchmark::State& state) {
    // Looked up on PATH by hand: QStandardPaths wants an application object.
    QString tool;
    for (const QByteArray& dir : qgetenv("PATH").split(':')) {
        const QFileInfo candidate(QDir(QFile::decodeName(dir)).filePath(QStringLiteral("ledger")));
        if (!dir.isEmpty() && candidate.isFile() && candidate.isExecutable()) {
            tool = candidate.filePath();
            break;
        }
    }
    if (tool.isEmpty()) {
        state.SkipWithError("the ledger tool is not installed (apt-get install ledger)");
        return;
    }
    SqliteDatabase& db = *fixture().db;
    const std::vector<TrialBalanceRow> tb = TrialBalanceHelper::getTrialBalance(db, kCompany, kTo);
    const QString journal = fixture().dir.filePath(QStringLiteral("books.journal"));
    writeToolJournal(db, tb, journal);
    QElapsedTimer timer;
    qint64 toolMs = 0, tbMs = 0;
    std::optional<qint64> toolDebit;
    qint64 tbDebit = 0;
    for (auto _ : state) {
        timer.start();
        toolDebit = toolDebitTotal(tool, journal);
        toolMs += timer.restart();
        tbDebit = money::toPaise(
            TrialBalanceTotals::of(TrialBalanceHelper::getTrialBalance(db, kCompany, kTo)).debit);
        tbMs += timer.elapsed();
    }
    if (!toolDebit) {
        state.SkipWithError("the ledger tool did not read the journal");
        return;
    }
    state.counters["tool_ms"] = double(toolMs) / double(state.iterations());
    state.counters["tb_ms"] = double(tbMs) / double(state.iterations());
    state.counters["tool_to_tb"] = tbMs > 0 ? double(toolMs) / double(tbMs) : 0;
    state.counters["totals_equal"] = *toolDebit == tbDebit ? 1 : 0;
    state.counters["debit_total"] = double(tbDebit) / 100.0;
    bench::peakMemory(state);
}

// The View of the profit and loss account of the year: the opening stock and the account;
// with `booked`, first the closing-stock journal that brings the stock to a figure that differs
// from the books' (its save marks the year's last month).
// A save's sync request, kept from the drive: the benchmark has no event loop for its timer.
class BenchQuietSync final : public DriveSyncService {
  public:
    void scheduleSync(const QString&) override {}
};

void profitLoss(benchmark::State& state, bool booked) {
    const std::shared_ptr<SqliteDatabase> db = fixture().db;
    DriveSyncService::setInstance(std::make_unique<BenchQuietSync>());
    // The year's stock is still open on 15 March 2024: its journal may be saved.
    Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
    const QString from = QStringLiteral("2023-04-01");
    // The books are the cached file of every run: the journals booked here go again after it.
    const auto lastId = [&db](const char* table) {
        return db
            ->scalar(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM ") + QLatin1String(table))
            ->toLongLong();
    };
    const qint64 lastJournal = lastId("journal_master");
    const qint64 lastLog = lastId("sync_log");
    double net = 0;
    int round = 0;
    const auto once = [&] {
        if (booked)
            ProfitLossHelper::postClosingStockAdjustment(db, kTo, kCompany,
                                                         100000.0 + 10 * (++round % 2));
        const double opening = ProfitLossHelper::getOpeningStock(*db, kCompany, from);
        const ProfitLossResult r =
            ProfitLossHelper::getProfitLoss(*db, kCompany, from, kTo, 100000.0, opening);
        // Kept, not passed to DoNotOptimize: its register form garbles a double under GCC.
        net = r.netProfit;
        benchmark::ClobberMemory();
    };
    for (auto _ : state) once();
    state.counters["net_profit"] = net;
    bench::goalAndReplayedFloor(state, *db, 50, once);
    if (booked) {
        SqlTransaction txn(*db);
        db->execute(QStringLiteral("DELETE FROM journal_entries WHERE journal_id > ?"),
                    {lastJournal});
        db->execute(QStringLiteral("DELETE FROM journal_master WHERE id > ?"), {lastJournal});
        db->execute(QStringLiteral("DELETE FROM sync_log WHERE id > ?"), {lastLog});
        txn.commit();
    }
    Clock::reset();
    DriveSyncService::resetForTests();
    bench::peakMemory(state);
}

void BM_ProfitLossYear(benchmark::State& state) {
    profitLoss(state, false);
}
void BM_ProfitLossAfterClosingStock(benchmark::State& state) {
    profitLoss(state, true);
}
// What the balance sheet's View computes: the sheet with the year's profit and loss, and both
// annexures, as on the year end.
void balanceSheet(benchmark::State& state, bool cached, double goalMs) {
    SqliteDatabase& db = *fixture().db;
    LedgerMonthTotals::setEnabled(cached);
    size_t blocks = 0;
    const auto once = [&] {
        const BalanceSheetView view = BalanceSheetHelper::getView(db, kTo, kCompany);
        blocks = view.assets.size() + view.liabilities.size();
        benchmark::DoNotOptimize(view.result.totalAssets);
    };
    for (auto _ : state) once();
    state.counters["blocks"] = static_cast<double>(blocks);
    bench::goalAndReplayedFloor(state, db, goalMs, once);
    LedgerMonthTotals::setEnabled(true);
    bench::peakMemory(state);
}

void BM_BalanceSheetDerived(benchmark::State& state) {
    balanceSheet(state, false, 500);
}
void BM_BalanceSheetCached(benchmark::State& state) {
    balanceSheet(state, true, 62);  // kept: today's figure
}

// Every day and month of the books totalled afresh, as an open does for a file without the
// cache.
void BM_MonthTotalsRebuild(benchmark::State& state) {
    SqliteDatabase& db = *fixture().db;
    int days = 0;
    for (auto _ : state) {
        SqlTransaction txn(db);
        db.execute(QStringLiteral("DELETE FROM ledger_month_version"));
        LedgerMonthTotals::ensure(db, [&days](int, int total) { days = total; });
        txn.commit();
    }
    state.counters["days"] = static_cast<double>(days);
    bench::peakMemory(state);
}

}  // namespace

BENCHMARK(BM_TrialBalanceDerived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceAfterOneSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrialBalanceBesideLedgerTool)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ProfitLossYear)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfitLossAfterClosingStock)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetDerived)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BalanceSheetCached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthTotalsRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
