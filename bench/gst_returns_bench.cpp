// The GSTR-1 of a busy month on generated books: 100,000 sale bills and credit notes in March
// 2025 (with their lines, a third of the customers registered, a fifth in another state, 20 HSN
// codes, freight on a fifth) beside the ordinary generated vouchers of three years. Measures the
// summary (getSummary) and the portal file (buildAndEncode, the bytes the screen saves), five
// runs each, median reported (max_ too: the JSON's peak is its highest run's). The first
// summary after the books are opened is timed apart (first_read_ms, first_read_cpu_ms): it
// fills SQLite's page cache from the file and the heap from the system, once, and is the
// user's wait only at the first report after opening a company. The summary's line also
// counts the page faults of a run, the floor's and the first read's (faults, floor_faults,
// first_read_faults): first touches of memory fresh from the system. Both read the period the
// same way, so both floors run every statement that read runs (the bills, the party ledgers'
// GSTINs, the charge totals, the lines, the bills the unregistered notes correct);
// lines_floor_ms is the bills and lines alone.
//
// The GSTR-9 of a busy year on books of their own: 1,000,000 sale bills and credit notes over
// the financial year 2024-25 beside the ordinary generated vouchers (whose purchases and debit
// notes give the credit). Measures the annual figures (getAnnualData) and the portal JSON text
// with its HSN tables (buildAndEncode), five runs each, median reported: both read the sums kept
// of each bill date, made once when the books are opened (the time is printed), and their floor
// is the plain SQL of those reads (the JSON's also beside the old floor, every bill and line).
//
// The books are generated once and kept in the build folder (bench/cache); later runs open
// that file at once. Set ORVANTA_BENCH_PLANS=1 to print the query plans of the statements.
//
// Each figure is printed beside its goal (goal_ms) and its floor (floor_ms): the same
// statements the return runs, stepped with every column read and nothing done with the rows.
// Every benchmark reports the process's peak memory during its own runs (peak_rss_mb).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_goal.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/tax/returns/gst_return_helper.h"
#include "services/tax/returns/gstr1_json_builder.h"
#include "services/tax/returns/gstr9_json_builder.h"
#include "services/tax/returns/gstr9_kept_totals.h"
#include "services/tax/returns/gstr9_return_helper.h"
#include "utils/freed_memory.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kGstin = QStringLiteral("03ABCDE1234F1Z5");
const QString kFrom = QStringLiteral("2025-03-01");
const QString kTo = QStringLiteral("2025-03-31");
constexpr int kGstBills = 100000;
const QString kYearFrom = QStringLiteral("2024-04-01");
const QString kYearTo = QStringLiteral("2025-03-31");
constexpr int kYearGstBills = 1000000;

struct Fixture {
    std::shared_ptr<SqliteDatabase> db;
};

// The data folders of the run, in a temporary folder.
const QTemporaryDir& dataFolders() {
    static QTemporaryDir* dir = [] {
        auto* made = new QTemporaryDir;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->path().toLocal8Bit());
        return made;
    }();
    return *dir;
}

Fixture& fixture() {
    static Fixture* f = [] {
        dataFolders();
        auto* made = new Fixture;
        LedgerBooksOptions options;
        options.gstBills = {.count = kGstBills, .first = kFrom, .last = kTo};
        const QString path = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("gstr1-month-books"), kCompany,
            options);
        made->db = DatabaseHelper::instance().openDatabase(path);
        return made;
    }();
    return *f;
}

// The year's books, generated on first use only, so that the GSTR-1 figures need not wait.
std::shared_ptr<SqliteDatabase> yearBooks() {
    static std::shared_ptr<SqliteDatabase> db = [] {
        dataFolders();
        LedgerBooksOptions options;
        options.gstBills = {.count = kYearGstBills, .first = kYearFrom, .last = kYearTo};
        const QString path = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("gstr9-year-books"), kCompany,
            options);
        std::shared_ptr<SqliteDatabase> opened = DatabaseHelper::instance().openDatabase(path);
        // Books written before the kept sums existed have them made at their first read: made
        // here, once, so that the figures time a read of books kept up to date.
        QElapsedTimer made;
        made.start();
        if (!Gstr9KeptTotals::refresh(*opened, kCompany))
            std::fprintf(stderr, "the annual return's kept sums could not be made\n");
        std::fprintf(stderr, "annual return's kept sums made or refreshed in %lld ms\n",
                     static_cast<long long>(made.elapsed()));
        return opened;
    }();
    return db;
}

// ---- the floors -------------------------------------------------------------------------------

// Reads every column of the statement's current row as a reader of it must: `kinds` says how,
// a letter a column ("i" an integer, "t" a text, "n" a number).
double readRow(const SqlStatement& st, const char* kinds) {
    double touched = 0;
    for (int c = 0; kinds[c] != 0; ++c) {
        if (kinds[c] == 'i')
            touched += static_cast<double>(st.int64(c));
        else if (kinds[c] == 't')
            touched += static_cast<double>(st.utf8(c).size());
        else
            touched += st.number(c).value_or(0);
    }
    return touched;
}

constexpr const char* kFloorBillKinds = "itttittittnnnnn";
const QString kFloorBillColumns = QStringLiteral(
    "SELECT im.id, im.voucher_type, im.invoice_no, im.invoice_date, im.is_cancelled, "
    "im.company_state_code, im.customer_state_code, im.original_invoice_id, "
    "im.party_snapshot_json, im.account_code, im.taxable_amount, im.cgst_total, im.sgst_total, "
    "im.igst_total, im.grand_total FROM invoice_master im WHERE im.company_id = ? AND "
    "im.voucher_type IN ('SALE', 'CREDIT_NOTE', 'PURCHASE', 'DEBIT_NOTE') ");

// Steps `st` over each run of close ids of `bills` (sorted), bound to the run's first and last
// id, as the returns read the lines and charges of bills.
double floorRuns(SqlStatement& st, const std::vector<qint64>& bills, const char* kinds) {
    double touched = 0;
    for (size_t at = 0; at < bills.size();) {
        size_t end = at + 1;
        while (end < bills.size() && bills[end] - bills[end - 1] <= 64) ++end;
        st.reset();
        st.bindAll({bills[at], bills[end - 1]});
        while (st.step()) touched += readRow(st, kinds);
        at = end;
    }
    return touched;
}

// The lines of `bills` (ids) by runs of close ids from the lines' index, as the returns read
// them.
double floorLines(SqliteDatabase& db, std::vector<qint64>& bills) {
    std::sort(bills.begin(), bills.end());
    SqlStatement st(db, QStringLiteral("SELECT ie.invoice_id, ie.hsn_cd, ie.uqc_code, "
                                       "ie.gst_rate, ie.quantity, ie.rate, ie.discount_amount, "
                                       "ie.cgst_amount, ie.sgst_amount, ie.igst_amount FROM "
                                       "invoice_item_entries ie WHERE ie.invoice_id BETWEEN ? "
                                       "AND ? ORDER BY ie.invoice_id, ie.id"));
    return floorRuns(st, bills, "ittnnnnnnn");
}

// What the GSTR-1's reads need beyond the month's bills, found once from one build: whether it
// reads the party ledgers' GSTINs (a bill whose snapshot does not decide), and the ids of the
// bills its unregistered inter-state notes correct.
struct Gstr1Extras {
    bool ledgers = false;
    QString originals;  // a JSON array of ids, as the build binds it; empty when none
};

const Gstr1Extras& gstr1Extras(SqliteDatabase& db) {
    static const Gstr1Extras extras = [&db] {
        Gstr1Extras e;
        QStringList statements;
        db.setFailureHook([&](const QString& sql) {
            statements << sql;
            return QString();
        });
        const Gstr1Period p = GstReturnHelper::readPeriod(db, kCompany, kFrom, kTo);
        db.setFailureHook({});
        for (const QString& sql : statements)
            if (sql.contains(QStringLiteral("FROM ledgers"))) e.ledgers = true;
        QStringList ids;
        for (const GstInvoiceRow& n : p.summary.cdnur)
            if (n.interState && n.originalInvoiceId != 0)
                ids << QString::number(n.originalInvoiceId);
        if (!ids.isEmpty())
            e.originals = QLatin1Char('[') + ids.join(QLatin1Char(',')) + QLatin1Char(']');
        return e;
    }();
    return extras;
}

// The GSTR-1's statements: the month's sales and credit notes, cancelled ones too, in date
// order; then the lines of those that are not cancelled. With `everyStatement`, every other
// statement the return runs too: the party ledgers' GSTINs when it reads them, the charge
// totals of the bills run by run of close ids, and the bills the unregistered inter-state
// notes correct, by their ids.
void floorGstr1(SqliteDatabase& db, bool everyStatement = false) {
    const Gstr1Extras extras = everyStatement ? gstr1Extras(db) : Gstr1Extras{};
    SqlStatement st(db, kFloorBillColumns +
                            QStringLiteral("AND im.voucher_type IN ('SALE', 'CREDIT_NOTE') AND "
                                           "im.invoice_date BETWEEN ? AND ? ORDER BY "
                                           "im.invoice_date, im.id"));
    st.bindAll({kCompany, kFrom, kTo});
    std::vector<qint64> bills;
    double touched = 0;
    while (st.step()) {
        touched += readRow(st, kFloorBillKinds);
        if (st.int64(4) == 0) bills.push_back(st.int64(0));
    }
    if (extras.ledgers) {
        SqlStatement ledgers(db, QStringLiteral("SELECT account_code, gstin FROM ledgers WHERE "
                                                "company_id = ? AND gstin IS NOT NULL"));
        ledgers.bindAll({kCompany});
        while (ledgers.step()) touched += readRow(ledgers, "tt");
    }
    if (everyStatement) {
        std::sort(bills.begin(), bills.end());
        SqlStatement charges(db, QStringLiteral("SELECT invoice_id, TOTAL(amount) FROM "
                                                "invoice_extra_charges WHERE invoice_id BETWEEN "
                                                "? AND ? GROUP BY invoice_id ORDER BY "
                                                "invoice_id"));
        touched += floorRuns(charges, bills, "in");
    }
    touched += floorLines(db, bills);
    if (!extras.originals.isEmpty()) {
        SqlStatement originals(db, kFloorBillColumns.section(QStringLiteral("WHERE"), 0, 0) +
                                       QStringLiteral("WHERE im.id IN (SELECT value FROM "
                                                      "json_each(?)) AND +im.company_id = ?"));
        originals.bindAll({extras.originals, kCompany});
        while (originals.step()) touched += readRow(originals, kFloorBillKinds);
    }
    benchmark::DoNotOptimize(touched);
}

// The GSTR-9's statements: the year's bills of the four types that are not cancelled; then the
// lines of its sales and credit notes (`allLines`: of every one of those bills).
void floorGstr9(SqliteDatabase& db, bool allLines) {
    SqlStatement st(db, kFloorBillColumns + QStringLiteral("AND im.is_cancelled = 0 AND "
                                                           "im.invoice_date BETWEEN ? AND ?"));
    st.bindAll({kCompany, kYearFrom, kYearTo});
    std::vector<qint64> bills;
    double touched = 0;
    while (st.step()) {
        touched += readRow(st, kFloorBillKinds);
        const QByteArrayView type = st.utf8(1);
        if (allLines || type == QByteArrayView("SALE") || type == QByteArrayView("CREDIT_NOTE"))
            bills.push_back(st.int64(0));
    }
    touched += floorLines(db, bills);
    benchmark::DoNotOptimize(touched);
}

// The annual figures' statements over the kept sums: the objects' check, the company's
// marks (none: the books are kept up to date) and the period's kept dates, every column read;
// with `hsn` the kept HSN groups of those dates too.
void floorGstr9Kept(SqliteDatabase& db, bool hsn) {
    double touched = 0;
    SqlStatement objects(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE "
                                            "name GLOB 'gstr9_kept_*' AND type IN ('table', "
                                            "'trigger')"));
    while (objects.step()) touched += readRow(objects, "ttt");
    SqlStatement version(db, QStringLiteral("SELECT version FROM gstr9_kept_version"));
    while (version.step()) touched += readRow(version, "i");
    SqlStatement marks(db, QStringLiteral("SELECT day FROM gstr9_kept_marks WHERE company_id = ? "
                                          "ORDER BY day"));
    marks.bindAll({kCompany});
    while (marks.step()) touched += readRow(marks, "t");
    SqlStatement days(db, QStringLiteral("SELECT part, taxable, cgst, sgst, igst, nil_units, "
                                         "nil_outside FROM gstr9_kept_days WHERE company_id = ? "
                                         "AND day BETWEEN ? AND ?"));
    days.bindAll({kCompany, kYearFrom, kYearTo});
    while (days.step()) touched += readRow(days, "tiiiitn");
    if (hsn) {
        SqlStatement groups(db, QStringLiteral("SELECT inward, code, rate, unit, first_bill, "
                                               "first_place, quantity, taxable_units, "
                                               "taxable_outside, cgst_units, cgst_outside, "
                                               "sgst_units, sgst_outside, igst_units, "
                                               "igst_outside FROM gstr9_kept_hsn WHERE "
                                               "company_id = ? AND day BETWEEN ? AND ?"));
        groups.bindAll({kCompany, kYearFrom, kYearTo});
        while (groups.step()) touched += readRow(groups, "itntiiitntntntn");
    }
    benchmark::DoNotOptimize(touched);
}

// The page faults the process has taken so far that the system answered without reading the
// disk: each a first touch of memory fresh from the system.
double minorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

void peakMemory(benchmark::State& state) { state.counters["peak_rss_mb"] = bench::peakMiB(); }

// The memory the process holds now (VmRSS), in MiB.
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Starts the process's peak memory afresh at what it holds now (the books open so far and their
// page caches among it), so that a line's peak_rss_mb is not an earlier benchmark's: the year's
// lines read whole by BM_Gstr9YearLines would otherwise stand as the peak of every line after.
void startPeakMemory() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

// ---- the returns ------------------------------------------------------------------------------

// The first summary after the books are opened, timed once, and the page faults it took.
struct FirstRead {
    bench::Timed timed;
    double faults = 0;
};

const FirstRead& firstSummary() {
    static const FirstRead first = [] {
        Fixture& f = fixture();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = bench::threadCpuMs();
        const double faultsBefore = minorFaults();
        const Gstr1SummaryResult s = GstReturnHelper::getSummary(*f.db, kCompany, kFrom, kTo);
        benchmark::DoNotOptimize(s.rows.data());
        return FirstRead{{static_cast<double>(timer.nsecsElapsed()) / 1e6,
                          bench::threadCpuMs() - cpuStart},
                         minorFaults() - faultsBefore};
    }();
    return first;
}

void BM_Gstr1Summary(benchmark::State& state) {
    Fixture& f = fixture();
    const FirstRead& first = firstSummary();
    gstr1Extras(*f.db);  // the floor's one build, before the peak starts
    startPeakMemory();
    Gstr1SummaryResult s;
    const double faultsBefore = minorFaults();
    for (auto _ : state) {
        s = GstReturnHelper::getSummary(*f.db, kCompany, kFrom, kTo);
        benchmark::DoNotOptimize(s.rows.data());
    }
    state.counters["faults"] =
        (minorFaults() - faultsBefore) / static_cast<double>(state.iterations());
    peakMemory(state);
    state.counters["b2b"] = static_cast<double>(s.b2b.size());
    state.counters["b2cl"] = static_cast<double>(s.b2cl.size());
    state.counters["b2cs"] = static_cast<double>(s.b2cs.size());
    state.counters["notes"] = static_cast<double>(s.cdnr.size() + s.cdnur.size());
    state.counters["tax_rupees"] = s.totalTax;
    state.counters["first_read_ms"] = first.timed.wallMs;
    state.counters["first_read_cpu_ms"] = first.timed.cpuMs;
    state.counters["first_read_faults"] = first.faults;
    // The summary runs every statement the portal file runs (the same period read): its floor
    // too; the bills and lines alone beside it.
    const double floorFaultsBefore = minorFaults();
    bench::goalAndFloor(state, 200, [&f] { floorGstr1(*f.db, true); });
    state.counters["floor_faults"] = (minorFaults() - floorFaultsBefore) / 3;
    state.counters["lines_floor_ms"] = bench::medianMs([&f] { floorGstr1(*f.db); }).wallMs;
}

// The adjusted item lines alone: the part of both that GSTR-9 reads too.
void BM_GstBillLines(benchmark::State& state) {
    Fixture& f = fixture();
    startPeakMemory();
    size_t lines = 0;
    for (auto _ : state) {
        const std::vector<GstBillLine> read = GstBillLines::read(
            *f.db, kCompany, kFrom, kTo, {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE")});
        lines = read.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The portal file's bytes, as the screen saves them, after the books' first summary (so that
// its runs do not fill the page cache). start_rss_mb is what the process held when the run
// began (the books' page cache, and the heap kept from earlier runs, among it):
// peak_rss_mb less that is the file's own; run alone (--benchmark_filter) for its peak apart
// from the other benchmarks'.
void BM_Gstr1BuildAndEncode(benchmark::State& state) {
    Fixture& f = fixture();
    firstSummary();
    startPeakMemory();
    state.counters["start_rss_mb"] = residentMiB();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray file =
            Gstr1JsonBuilder::buildAndEncode(*f.db, kCompany, kFrom, kGstin, kTo);
        size = file.size();
        benchmark::DoNotOptimize(size);
    }
    // The peak is the file's runs' own: the floors below read what only the benchmark reads.
    peakMemory(state);
    state.counters["text_mb"] = static_cast<double>(size) / 1e6;
    bench::goalAndFloor(state, 500, [&f] { floorGstr1(*f.db, true); });
    // The floor of the bills and lines alone, as it stood before it took every statement.
    state.counters["lines_floor_ms"] = bench::medianMs([&f] { floorGstr1(*f.db); }).wallMs;
}

void BM_Gstr9AnnualData(benchmark::State& state) {
    const std::shared_ptr<SqliteDatabase> db = yearBooks();
    startPeakMemory();
    Gstr9SummaryResult s;
    for (auto _ : state) {
        s = Gstr9ReturnHelper::getAnnualData(*db, kCompany, kYearFrom, kYearTo);
        benchmark::DoNotOptimize(s.rows.data());
    }
    state.counters["turnover_crore"] = s.rows.at(16).taxableValue / 1e7;
    state.counters["itc_igst_rupees"] = s.rows.at(18).igst;
    bench::goalAndFloor(state, 500, [&db] { floorGstr9Kept(*db, false); });
    state.counters["bills_floor_ms"] = bench::medianMs([&db] { floorGstr9(*db, false); }).wallMs;
    peakMemory(state);
}

// The year's adjusted lines of sales and credit notes alone, in date order (the JSON reads
// them by bill id instead).
void BM_Gstr9YearLines(benchmark::State& state) {
    const std::shared_ptr<SqliteDatabase> db = yearBooks();
    startPeakMemory();
    size_t lines = 0;
    for (auto _ : state) {
        const std::vector<GstBillLine> read =
            GstBillLines::read(*db, kCompany, kYearFrom, kYearTo,
                               {QStringLiteral("SALE"), QStringLiteral("CREDIT_NOTE")});
        lines = read.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void BM_Gstr9BuildAndEncode(benchmark::State& state) {
    const std::shared_ptr<SqliteDatabase> db = yearBooks();
    startPeakMemory();
    qsizetype size = 0;
    for (auto _ : state) {
        const QString text =
            Gstr9JsonBuilder::buildAndEncode(*db, kCompany, kYearFrom, kYearTo, kGstin);
        size = text.size();
        benchmark::DoNotOptimize(size);
    }
    state.counters["text_kb"] = static_cast<double>(size) / 1e3;
    bench::goalAndFloor(state, 1000, [&db] { floorGstr9Kept(*db, true); });
    state.counters["bills_floor_ms"] = bench::medianMs([&db] { floorGstr9(*db, true); }).wallMs;
    peakMemory(state);
}

// The plans of the statements one summary and one JSON build run, caught as they are prepared.
void printPlans() {
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") != 1) return;
    Fixture& f = fixture();
    QStringList statements;
    f.db->setFailureHook([&](const QString& sql) {
        if (!statements.contains(sql)) statements << sql;
        return QString();
    });
    Gstr1JsonBuilder::build(*f.db, kCompany, kFrom, kGstin, kTo);
    f.db->setFailureHook({});
    const std::shared_ptr<SqliteDatabase> year = yearBooks();
    year->setFailureHook([&](const QString& sql) {
        if (!statements.contains(sql)) statements << sql;
        return QString();
    });
    Gstr9JsonBuilder::build(*year, kCompany, kYearFrom, kYearTo, kGstin);
    year->setFailureHook({});
    for (const QString& sql : statements) {
        std::printf("-- %s\n", qPrintable(sql));
        for (const auto& row : f.db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
            std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
    }
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's entry sets it.
    keepFreedMemoryForReuse();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    printPlans();
    const auto highest = [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    };
    benchmark::RegisterBenchmark("BM_Gstr1Summary", BM_Gstr1Summary)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("max", highest)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_GstBillLines", BM_GstBillLines)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_Gstr1BuildAndEncode", BM_Gstr1BuildAndEncode)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ComputeStatistics("max", highest)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Gstr9AnnualData", BM_Gstr9AnnualData)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Gstr9YearLines", BM_Gstr9YearLines)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RegisterBenchmark("BM_Gstr9BuildAndEncode", BM_Gstr9BuildAndEncode)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
