// The outstanding report on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of
// them, with the journal bills of the TDS sections and their TDS journals), as on 31-03-2025:
// the group summary and the ageing statement of Sundry Debtors and of Sundry Creditors, the
// open bills of the customer with most bills, and for comparison the ageing of the debtors
// composed party by party (each party's bill-wise items and ledger entries on their own).
//
// The books are the cached ones of tds_bench (bench/cache). Every benchmark reports the
// process's peak memory (peak_rss_mb) and, beside its goal (goal_ms), its floor: the same
// statements caught as it runs and run again on their own (floor_ms, floor_cpu_ms).
#include <benchmark/benchmark.h>

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

#include "bench_goal.h"
#include "cached_company.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "services/reports/outstanding_report_helper.h"
#include "services/vouchers/bills/bill_wise_list.h"
#include "services/vouchers/voucher_db_helper.h"
#include "sql_replay.h"
#include "utils/freed_memory.h"
#include "utils/money.h"

using namespace orvanta;

namespace {

const QString kOsCompany = QStringLiteral("OVCOMP001");
const QString kOsDate = QStringLiteral("2025-03-31");
const QString kOsDebtors = QStringLiteral("GRP_SUNDRY_DEBTORS");
const QString kOsCreditors = QStringLiteral("GRP_SUNDRY_CREDITORS");

struct OsFixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString busiestCustomer;
};

OsFixture& osFixture() {
    static OsFixture* f = [] {
        auto* made = new OsFixture;
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("tds-books"), kOsCompany,
                                 {.tdsJournalBills = true});
        DatabaseHelper::instance().selectCompany(kOsCompany);
        made->db = DatabaseHelper::instance().database();
        LedgerMonthTotals::refresh(*made->db, kOsCompany);
        made->busiestCustomer =
            made->db
                ->scalar(QStringLiteral("SELECT account_code FROM invoice_master WHERE "
                                        "company_id = ? AND voucher_type IN ('SALE', "
                                        "'CREDIT_NOTE') GROUP BY account_code ORDER BY "
                                        "COUNT(*) DESC LIMIT 1"),
                         {kOsCompany})
                .value_or(QVariant())
                .toString();
        const auto counts = made->db->query(
            QStringLiteral("SELECT voucher_type, COUNT(*) AS n FROM invoice_master WHERE "
                           "company_id = ? GROUP BY voucher_type"),
            {kOsCompany});
        for (const auto& r : counts)
            std::printf("%s: %lld\n",
                        qPrintable(r.value(QStringLiteral("voucher_type")).toString()),
                        r.value(QStringLiteral("n")).toLongLong());
        return made;
    }();
    return *f;
}

void BM_GroupSummaryDebtors(benchmark::State& state) {
    SqliteDatabase& db = *osFixture().db;
    size_t rows = 0;
    for (auto _ : state) {
        const auto summary =
            OutstandingReportHelper::getGroupSummary(db, kOsCompany, kOsDebtors, kOsDate);
        rows = summary.size();
        benchmark::DoNotOptimize(summary.data());
    }
    state.counters["parties"] = static_cast<double>(rows);
    bench::goalAndReplayedFloor(state, db, 7.3, [&db] {  // kept: today's figure
        OutstandingReportHelper::getGroupSummary(db, kOsCompany, kOsDebtors, kOsDate);
    });
    bench::peakMemory(state);
}

void ageingOf(benchmark::State& state, const QString& group) {
    SqliteDatabase& db = *osFixture().db;
    size_t rows = 0;
    for (auto _ : state) {
        const auto ageing = OutstandingReportHelper::getAgeing(db, kOsCompany, group, kOsDate);
        rows = ageing.size();
        benchmark::DoNotOptimize(ageing.data());
    }
    state.counters["parties"] = static_cast<double>(rows);
    bench::goalAndReplayedFloor(state, db, 150, [&db, &group] {
        OutstandingReportHelper::getAgeing(db, kOsCompany, group, kOsDate);
    });
    bench::peakMemory(state);
}

void BM_AgeingDebtors(benchmark::State& state) {
    ageingOf(state, kOsDebtors);
}
void BM_AgeingCreditors(benchmark::State& state) {
    ageingOf(state, kOsCreditors);
}

// The typed bill-wise items of every debtor, the engine's one read per source, into one list
// kept from a read to the next as a caller that reads again keeps it (its first read, into
// pages the list takes fresh, is made before the timing).
void BM_BillWiseItemsOfTheDebtors(benchmark::State& state) {
    SqliteDatabase& db = *osFixture().db;
    QStringList codes;
    for (const OutstandingParty& p :
         OutstandingReportHelper::getPartiesInGroup(db, kOsCompany, kOsDebtors))
        codes << p.accountCode;
    BillWiseList all;
    all.read(db, codes, kOsCompany, QStringLiteral("RECEIPT"), kOsDate);
    const double faults = bench::minorFaults();
    for (auto _ : state) {
        all.read(db, codes, kOsCompany, QStringLiteral("RECEIPT"), kOsDate);
        benchmark::DoNotOptimize(all.begin());
    }
    state.counters["page_faults"] =
        benchmark::Counter(bench::minorFaults() - faults, benchmark::Counter::kAvgIterations);
    state.counters["items"] = static_cast<double>(all.size());
    bench::goalAndReplayedFloor(state, db, 300, [&db, &codes, &all] {
        all.read(db, codes, kOsCompany, QStringLiteral("RECEIPT"), kOsDate);
    });
    bench::peakMemory(state);
}

// The same into a fresh list each time, as the first read of a caller (page_faults: the pages
// an iteration touches first).
void BM_BillWiseItemsOfTheDebtorsFirstRead(benchmark::State& state) {
    SqliteDatabase& db = *osFixture().db;
    QStringList codes;
    for (const OutstandingParty& p :
         OutstandingReportHelper::getPartiesInGroup(db, kOsCompany, kOsDebtors))
        codes << p.accountCode;
    size_t items = 0;
    const double faults = bench::minorFaults();
    for (auto _ : state) {
        BillWiseList all;
        all.read(db, codes, kOsCompany, QStringLiteral("RECEIPT"), kOsDate);
        items = all.size();
        benchmark::DoNotOptimize(all.begin());
    }
    state.counters["page_faults"] =
        benchmark::Counter(bench::minorFaults() - faults, benchmark::Counter::kAvgIterations);
    state.counters["items"] = static_cast<double>(items);
    bench::goalAndReplayedFloor(state, db, 300, [&db, &codes] {
        BillWiseList all;
        all.read(db, codes, kOsCompany, QStringLiteral("RECEIPT"), kOsDate);
    });
    bench::peakMemory(state);
}

void BM_BillWiseBusiestCustomer(benchmark::State& state) {
    OsFixture& f = osFixture();
    size_t bills = 0;
    for (auto _ : state) {
        const PartyBillWise bw = OutstandingReportHelper::billWiseForParty(
            *f.db, f.busiestCustomer, kOsCompany, kOsDebtors, kOsDate);
        bills = bw.bills.size();
        benchmark::DoNotOptimize(bw.bills.data());
    }
    state.counters["open_bills"] = static_cast<double>(bills);
    // As a payment's or receipt's open items of the party with most bills.
    bench::goalAndReplayedFloor(state, *f.db, 3, [&f] {
        OutstandingReportHelper::billWiseForParty(*f.db, f.busiestCustomer, kOsCompany,
                                                  kOsDebtors, kOsDate);
    });
    bench::peakMemory(state);
}

// The debtors' ageing the way of one party after another: each party's bill-wise items and
// its ledger entries read on their own.
void BM_AgeingDebtorsPerParty(benchmark::State& state) {
    SqliteDatabase& db = *osFixture().db;
    const QDate day = QDate::fromString(kOsDate, Qt::ISODate);
    size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const OutstandingParty& p :
             OutstandingReportHelper::getPartiesInGroup(db, kOsCompany, kOsDebtors)) {
            qint64 buckets[4] = {0, 0, 0, 0};
            for (const QVariantMap& it : VoucherDbHelper::getBillWiseItems(
                     p.accountCode, kOsCompany, QStringLiteral("RECEIPT"), kOsDate)) {
                const qint64 due =
                    money::toPaise(it.value(QStringLiteral("balance_due")).toDouble());
                if (due < 1) continue;
                const auto age =
                    QDate::fromString(it.value(QStringLiteral("ref_date")).toString(), Qt::ISODate)
                        .daysTo(day);
                buckets[age <= 30   ? 0
                        : age <= 60 ? 1
                        : age <= 90 ? 2
                                    : 3] += it.value(QStringLiteral("sign")).toInt() * due;
            }
            double balance = p.opening;
            for (const LedgerRow& r : LedgerReportHelper::getLedgerEntries(
                     db, p.accountCode, kOsCompany, QStringLiteral("2000-01-01"), kOsDate))
                balance += r.debit - r.credit;
            benchmark::DoNotOptimize(buckets);
            benchmark::DoNotOptimize(balance);
            ++lines;
        }
    }
    state.counters["parties"] = static_cast<double>(lines);
    bench::peakMemory(state);
}

}  // namespace

BENCHMARK(BM_GroupSummaryDebtors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgeingDebtors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgeingCreditors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillWiseItemsOfTheDebtors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillWiseItemsOfTheDebtorsFirstRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BillWiseBusiestCustomer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgeingDebtorsPerParty)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) {
    // The heap as the program's entry sets it.
    keepFreedMemoryForReuse();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
