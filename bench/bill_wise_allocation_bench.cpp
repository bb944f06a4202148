// The bill-wise allocation of a payment: a new suggestion over 2,000 open items, as every
// keystroke in the amount makes one (some rows edited by the user), and the balance line of the
// busiest ledger of generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them) at
// the end of a voucher date.
//
// The books are generated once and kept in the build folder (bench/cache).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <memory>

#include "cached_company.h"
#include "ledger_books_generator.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/money.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

// 2,000 items, one in ten an offsetting note or advance, amounts with paise.
OpenItemList openItems() {
    OpenItemList items;
    for (int i = 0; i < 2000; ++i) {
        items.add({QStringLiteral("invoice"), i + 1, QStringLiteral("B-%1").arg(i + 1),
                   QStringLiteral("2024-%1-01").arg(1 + i % 12, 2, 10, QLatin1Char('0')),
                   i % 10 == 9 ? QStringLiteral("CR") : QStringLiteral("DR"),
                   money::toPaise(1000.0 + (i % 97) * 13.37)});
    }
    return items;
}

void BM_SuggestOver2000Items(benchmark::State& state) {
    BillWiseAllocation allocation{QStringLiteral("PAYMENT")};
    allocation.chooseParty(QStringLiteral("SUPP"));
    allocation.applyOpenItems(QStringLiteral("SUPP"), openItems());
    for (size_t row = 0; row < 2000; row += 100) allocation.tick(row, false);
    // An amount that reaches the last items, so every row is worked out.
    const QString amounts[] = {QStringLiteral("1900000"), QStringLiteral("1900000.5")};
    int i = 0;
    for (auto _ : state) {
        allocation.suggest(amounts[i++ & 1]);
        benchmark::DoNotOptimize(allocation.totalAllocated());
    }
}
BENCHMARK(BM_SuggestOver2000Items)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

struct Books {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString busiest;
};

Books& books() {
    static Books* b = [] {
        auto* made = new Books;
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("ledger-books"), kCompany);
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        // The busiest of the ledgers that carry most lines.
        const GeneratedBooks generated = LedgerBooksGenerator::describe(*made->db, kCompany);
        QStringList candidates{QStringLiteral("ACC_SALES_LOCAL"), QStringLiteral("ACC_CGST_OUTPUT"),
                               QStringLiteral("ACC_CASH")};
        candidates << generated.banks;
        qint64 most = -1;
        for (const QString& code : candidates) {
            const auto lines = LedgerReportHelper::getLedgerEntries(*made->db, code, kCompany,
                                                                    QStringLiteral("2022-04-01"),
                                                                    QStringLiteral("2025-03-31"));
            if (qint64(lines.size()) > most) {
                most = qint64(lines.size());
                made->busiest = code;
            }
        }
        return made;
    }();
    return *b;
}

void BM_BusiestLedgerBalanceLine(benchmark::State& state) {
    Books& b = books();
    const QDateTime date(QDate(2025, 3, 15), QTime(10, 0));
    for (auto _ : state)
        benchmark::DoNotOptimize(BillWiseAllocation::readBalance(b.busiest, kCompany, date));
    state.SetLabel(b.busiest.toStdString());
}
BENCHMARK(BM_BusiestLedgerBalanceLine)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
