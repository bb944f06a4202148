// The TDS reads on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them, with
// the journal bills of the TDS sections, their TDS journals and the TDS payments): the year's
// history of the busiest TDS party, the tax deducted in and paid for the busiest month of the
// busiest TDS ledger, the TDS report of the busiest quarter and the grouped ledger of the
// busiest TDS ledger over the year, and the rows and bytes of their two CSV files.
//
// The books are generated once and kept in the build folder (bench/cache); later runs open
// that file at once. Set ORVANTA_BENCH_PLANS=1 to print the query plans of the statements.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>

#include "ledger_books_generator.h"
#include "reports/tds/tds_excel_exporter.h"
#include "services/accounts/account_group_helper.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tds_master_service.h"
#include "services/reports/ledger_report_helper.h"
#include "services/tax/tds/tds_report_helper.h"
#include "services/vouchers/tds/tds_engine.h"
#include "services/vouchers/tds/tds_payment_helper.h"
#include "utils/files/csv_writer.h"

using namespace orvanta;

namespace {

// Times TDS queries, reports and CSV encoding through Google Benchmark, all against one shared
// fixture. fixture() opens the books once and picks the busiest party, ledgers, month and quarter
// by query, so what is measured follows from the data. Each benchmark takes its inputs from that
// fixture, does its setup ahead of the timed loop and leaves the result of its last pass in a
// counter. main has to create the application object, fill the fixture and register the benchmarks
// before it runs them.
const QString kCompany = QStringLiteral("OVCOMP001");
// Also the closing date of the ledger benchmarks, paired with kYearFrom. The queries in fixture()
// carry the same year as literals and the quarter carries 2024, so moving to another year means
// changing all of them together.
const QString kDate = QStringLiteral("2025-03-31");  // the last generated year, 2024-25

// Filled once by fixture() and only read by the benchmarks after that, so the order they run in
// does not change their inputs.
struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    // Ledger rows by account_code, held in memory so that lookup() costs a hash find and no SQL.
    QHash<QString, QVariantMap> ledgers;
    QStringList partyGroups, jobWorkerGroups, jobWorkPaidGroups;
    std::vector<TdsSection> sections;
    QString party;   // the TDS party with most journal bills in the year
    QString ledger;  // the TDS ledger and month with most deductions
    QString month;
    TdsQuarter quarter;  // the quarter of the year with most TDS credits
    QString yearLedger;  // the TDS ledger with most credits in the year
};

// Builds the fixture on the first call and hands back the same object on every later one. It lives
// until the process ends, so references taken by the benchmarks stay valid.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        // Points the home and data folders at the temporary folder, so that code resolving its
        // paths from these variables stays out of the user's own profile. This has to come before
        // the database and the stores are first used.
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        // The report reads the section master from the shipped assets.
        AppDataStore::setAssetsFolder(QStringLiteral(ORVANTA_SOURCE_DIR));
        // The cached file lies in the build's cache folder and not in the temporary one, which is
        // what lets a later run find it again.
        const QString path = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("tds-books"), kCompany, {.tdsJournalBills = true});
        made->db = DatabaseHelper::instance().openDatabase(path);
        SqliteDatabase& db = *made->db;
        for (const auto& r :
             db.query(QStringLiteral("SELECT * FROM ledgers WHERE company_id = ?"), {kCompany}))
            made->ledgers.insert(r.value(QStringLiteral("account_code")).toString(), r);
        // The account groups are expanded here, once, so that the party history benchmark times
        // the history alone and not the walk through the groups.
        made->partyGroups = AccountGroupHelper::expand(
            db, kCompany,
            {QStringLiteral("GRP_SUNDRY_DEBTORS"), QStringLiteral("GRP_SUNDRY_CREDITORS")});
        made->jobWorkerGroups =
            AccountGroupHelper::expand(db, kCompany, {QStringLiteral("GRP_JOB_WORKER")});
        made->jobWorkPaidGroups =
            AccountGroupHelper::expand(db, kCompany, {QStringLiteral("GRP_JOB_WORK_PAID")});
        QFile master(QStringLiteral(ORVANTA_SOURCE_DIR) + QLatin1Char('/') +
                     TdsMasterService::assetPath());
        // Without the section master there are no sections to hand to the party history, so the
        // run stops here.
        if (!master.open(QIODevice::ReadOnly)) std::abort();
        made->sections = TdsMasterService::parse(QString::fromUtf8(master.readAll()));

        // Counts entry rows that carry the party's code, so a journal with two such rows counts
        // twice. Both dates are included. The result is dereferenced at once: the books must hold
        // at least one such entry in the year.
        made->party =
            db.scalar(QStringLiteral("SELECT e.tds_party_code FROM journal_entries e "
                                     "JOIN journal_master m ON m.id = e.journal_id "
                                     "WHERE e.tds_party_code IS NOT NULL AND m.voucher_date "
                                     "BETWEEN '2024-04-01' AND '2025-03-31' "
                                     "GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"))
                ->toString();
        // Groups by ledger and month together and takes the single largest pair. There is no date
        // limit here, so the month can come from any year in the books, unlike the quarter and the
        // year's ledger below.
        const auto busiest = db.query(QStringLiteral(
            "SELECT e.account_code, strftime('%Y-%m', m.voucher_date) AS month, COUNT(*) AS n "
            "FROM journal_entries e JOIN journal_master m ON m.id = e.journal_id "
            "WHERE e.account_code LIKE 'ACC_TDS_%' AND e.entry_type = 'CREDIT' "
            "GROUP BY 1, 2 ORDER BY n DESC LIMIT 1"));
        made->ledger = busiest.front().value(QStringLiteral("account_code")).toString();
        made->month = busiest.front().value(QStringLiteral("month")).toString();
        std::printf("party %s, ledger %s in %s (%lld credits)\n", qPrintable(made->party),
                    qPrintable(made->ledger), qPrintable(made->month),
                    busiest.front().value(QStringLiteral("n")).toLongLong());
        // Quarter 1 is April to June: months 4..6 -> 1, 1..3 -> 4.
        const auto quarter = db.query(QStringLiteral(
            "SELECT ((CAST(strftime('%m', m.voucher_date) AS INTEGER) + 8) % 12) / 3 + 1 AS q, "
            "COUNT(*) AS n FROM journal_entries e JOIN journal_master m ON m.id = e.journal_id "
            "WHERE e.account_code LIKE 'ACC_TDS_%' AND e.entry_type = 'CREDIT' "
            "AND m.voucher_date BETWEEN '2024-04-01' AND '2025-03-31' "
            "GROUP BY 1 ORDER BY n DESC LIMIT 1"));
        // The year is the one the financial year starts in, so 2024 with quarter 4 means January
        // to March 2025. The query's integer division gives December (12 + 8) % 12 = 8, 8 / 3 + 1
        // = 3, and March 11 / 3 + 1 = 4.
        made->quarter = {2024, quarter.front().value(QStringLiteral("q")).toInt()};
        // Ranks ledgers by their credits over the whole year, so it can pick another ledger than
        // the month query, where one crowded month is enough. The receivable account is left out
        // of this ranking.
        const auto yearLedger = db.query(QStringLiteral(
            "SELECT e.account_code, COUNT(*) AS n FROM journal_entries e "
            "JOIN journal_master m ON m.id = e.journal_id "
            "WHERE e.account_code LIKE 'ACC_TDS_%' AND e.account_code <> 'ACC_TDS_RECEIVABLE' "
            "AND e.entry_type = 'CREDIT' "
            "AND m.voucher_date BETWEEN '2024-04-01' AND '2025-03-31' "
            "GROUP BY 1 ORDER BY n DESC LIMIT 1"));
        made->yearLedger = yearLedger.front().value(QStringLiteral("account_code")).toString();
        std::printf("quarter Q%d of 2024-25 (%lld credits), ledger %s over the year (%lld)\n",
                    made->quarter.quarter, quarter.front().value(QStringLiteral("n")).toLongLong(),
                    qPrintable(made->yearLedger),
                    yearLedger.front().value(QStringLiteral("n")).toLongLong());
        return made;
    }();
    return *f;
}

// Passed to TdsEngine::partyHistory as its ledger lookup. An unknown code gives nullopt, not an
// empty map. It calls fixture(), so it must not be used while the fixture is still being built:
// re-entering a static's initializer is undefined behaviour.
std::optional<QVariantMap> lookup(const QString& code) {
    const auto& rows = fixture().ledgers;
    const auto it = rows.constFind(code);
    if (it == rows.cend()) return std::nullopt;
    return *it;
}

void BM_PartyHistoryOfTheBusiestParty(benchmark::State& state) {
    Fixture& f = fixture();
    size_t keys = 0;
    double booked = 0;
    for (auto _ : state) {
        const TdsPartyHistory h =
            TdsEngine::partyHistory(*f.db, kCompany, kDate, f.party, lookup, f.partyGroups,
                                    f.jobWorkerGroups, f.jobWorkPaidGroups, f.sections);
        // A key present in both booked and taxed counts twice, as the two sizes are simply added.
        keys = static_cast<size_t>(h.booked.size() + h.taxed.size());
        // Reset on each pass, so the counter shows one history's total and does not grow with the
        // number of iterations.
        booked = 0;
        for (const double v : h.booked) booked += v;
        benchmark::DoNotOptimize(keys);
    }
    state.counters["period_keys"] = static_cast<double>(keys);
    state.counters["booked_rupees"] = booked;
}

void BM_DeductedInTheBusiestMonth(benchmark::State& state) {
    Fixture& f = fixture();
    double total = 0;
    for (auto _ : state) {
        total = TdsPaymentHelper::deductedInMonth(*f.db, kCompany, f.ledger, f.month);
        benchmark::DoNotOptimize(total);
    }
    // The sum from the last pass. On the same books it should stay the same from run to run, so a
    // different figure means the result changed and not just the speed.
    state.counters["rupees"] = total;
}

void BM_PaidForTheBusiestMonth(benchmark::State& state) {
    Fixture& f = fixture();
    double total = 0;
    for (auto _ : state) {
        total = TdsPaymentHelper::paidForMonth(*f.db, kCompany, f.ledger, f.month);
        benchmark::DoNotOptimize(total);
    }
    state.counters["rupees"] = total;
}

const QString kYearFrom = QStringLiteral("2024-04-01");
const QString kCompanyName = QStringLiteral("Orvanta Bench Traders");

void BM_QuarterReportOfTheBusiestQuarter(benchmark::State& state) {
    Fixture& f = fixture();
    size_t sections = 0, parties = 0;
    for (auto _ : state) {
        const auto built = TdsReportHelper::build(*f.db, kCompany, f.quarter);
        sections = built.size();
        parties = 0;
        // Adds up the parties section by section, so a party with deductions under two sections
        // counts as two.
        for (const auto& s : built) parties += s.parties.size();
        benchmark::DoNotOptimize(sections);
    }
    state.counters["sections"] = static_cast<double>(sections);
    state.counters["parties"] = static_cast<double>(parties);
}

void BM_GroupedLedgerOfTheBusiestLedgerOverTheYear(benchmark::State& state) {
    Fixture& f = fixture();
    size_t lines = 0;
    for (auto _ : state) {
        const TdsGroupedLedger ledger =
            TdsReportHelper::groupedLedger(*f.db, kCompany, kYearFrom, f.yearLedger, kDate);
        lines = ledger.lines.size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}

// The same account's plain statement over the year (opening and rows, ungrouped): the part of
// the grouped ledger that the ledger report shares.
void BM_PlainStatementOfTheBusiestLedgerOverTheYear(benchmark::State& state) {
    Fixture& f = fixture();
    size_t rows = 0;
    for (auto _ : state) {
        // The opening balance and the entries are both inside the timed loop, so the figure is the
        // cost of the two together.
        const double opening =
            LedgerReportHelper::getOpeningBalance(*f.db, f.yearLedger, kCompany, kYearFrom);
        // Only the count is kept. The returned rows are freed at the end of this statement, so
        // releasing them is part of the time as well.
        rows = LedgerReportHelper::getLedgerEntries(*f.db, f.yearLedger, kCompany, kYearFrom,
                                                    kDate)
                   .size();
        benchmark::DoNotOptimize(opening);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The quarterly file's rows and bytes from a built report (the file's save is left out).
void BM_QuarterCsvOfTheBusiestQuarter(benchmark::State& state) {
    Fixture& f = fixture();
    // Built outside the loop, so only the making of rows and their encoding is timed. The library
    // may call this function several times while it settles the iteration count, and the report is
    // built again on each call.
    const auto sections = TdsReportHelper::build(*f.db, kCompany, f.quarter);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray csv =
            CsvWriter::encode(TdsExcelExporter::buildRows(kCompanyName, f.quarter, sections));
        bytes = csv.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

// The ledger file's rows and bytes from a grouped ledger of the year.
void BM_LedgerCsvOfTheBusiestLedgerOverTheYear(benchmark::State& state) {
    Fixture& f = fixture();
    const TdsGroupedLedger ledger =
        TdsReportHelper::groupedLedger(*f.db, kCompany, kYearFrom, f.yearLedger, kDate);
    // A code missing from the map gives an empty name, since value() falls back to an empty row.
    const QString name = f.ledgers.value(f.yearLedger).value(QStringLiteral("name_en")).toString();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray csv = CsvWriter::encode(
            TdsExcelExporter::ledgerRows(kCompanyName, kYearFrom, ledger, name, kDate));
        bytes = csv.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void printPlans() {
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") != 1) return;
    Fixture& f = fixture();
    // EXPLAIN QUERY PLAN only describes how SQLite would run the statement, so no rows of the
    // books are read for it.
    const auto plan = [&](const char* title, const QString& sql, const QVariantList& args) {
        std::printf("-- %s\n", title);
        for (const auto& row : f.db->query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, args))
            std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
    };
    // The statement is written out here, so a change to the helper's own query does not reach this
    // plan. The arguments follow the order of the question marks: ledger, company, month. The
    // month is compared through strftime, so a plain index on voucher_date cannot narrow it.
    plan("deductedInMonth",
         QStringLiteral("SELECT SUM(e.amount) FROM journal_entries e "
                        "JOIN journal_master m ON m.id = e.journal_id "
                        "WHERE e.account_code = ? AND e.entry_type = 'CREDIT' "
                        "AND m.company_id = ? AND m.is_cancelled = 0 "
                        "AND strftime('%Y-%m', m.voucher_date) = ?"),
         {f.ledger, kCompany, f.month});
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the library's own flags, such as the filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    // Called here so that generating or opening the books, and the lines it prints, come before
    // the results table and not in the middle of it.
    fixture();
    printPlans();
    // Registered by hand, and it has to happen before RunSpecifiedBenchmarks: a benchmark function
    // added to this file runs only once it has its own entry here.
    benchmark::RegisterBenchmark("BM_PartyHistoryOfTheBusiestParty",
                                 BM_PartyHistoryOfTheBusiestParty)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_DeductedInTheBusiestMonth", BM_DeductedInTheBusiestMonth)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PaidForTheBusiestMonth", BM_PaidForTheBusiestMonth)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_QuarterReportOfTheBusiestQuarter",
                                 BM_QuarterReportOfTheBusiestQuarter)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_GroupedLedgerOfTheBusiestLedgerOverTheYear",
                                 BM_GroupedLedgerOfTheBusiestLedgerOverTheYear)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PlainStatementOfTheBusiestLedgerOverTheYear",
                                 BM_PlainStatementOfTheBusiestLedgerOverTheYear)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_QuarterCsvOfTheBusiestQuarter",
                                 BM_QuarterCsvOfTheBusiestQuarter)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_LedgerCsvOfTheBusiestLedgerOverTheYear",
                                 BM_LedgerCsvOfTheBusiestLedgerOverTheYear)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
