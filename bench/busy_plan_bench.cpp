// The plan of the other program's import at size: a generated export of 100,000 vouchers with
// 5,000 accounts and 2,000 items (parsed untimed) against a company of 2,000 ledgers and 1,000
// items; the plan built, and one search keystroke on the screen state over it.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <qcoro/qcorotask.h>

#include "fakes/busy_export_generator.h"
#include "fakes/item_bill_books.h"
#include "screens/imports/busy_import_state.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Times two stages of an import on one shared set of books. The first call of books() fills a
// company database and a merged export in memory, and both benchmarks then use that one instance.
// BM_BuildPlan hands database and export to the importer and discards each plan, while
// BM_SearchKeystroke loads a screen state once and then only changes its search text. All setup
// stands before the timing loops, so it stays out of the figures.
const QString kPlanBenchCo = QStringLiteral("OVCOMP001");

struct PlanBooks {
    DbTestEnv env;
    std::shared_ptr<SqliteDatabase> db;
    BusyData data;

    PlanBooks() {
        // The company has to be selected first, because database() takes no company and hands back
        // the selected one's.
        DatabaseHelper::instance().selectCompany(kPlanBenchCo);
        db = DatabaseHelper::instance().database();
        DefaultAccountsData::seedCompany(*db, kPlanBenchCo);
        {
            // One transaction holds all 3,000 inserts, so they cost a single commit instead of one
            // each.
            SqlTransaction txn(*db, TransactionMode::Immediate);
            for (int i = 0; i < 2000; ++i)
                db->execute(QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, "
                                           "name_hi, group_code, opening_balance) VALUES (?, ?, ?, ?, "
                                           "'GRP_SUNDRY_DEBTORS', 0)"),
                            {kPlanBenchCo, QStringLiteral("BL%1").arg(i), QStringLiteral("Party %1").arg(i),
                             QStringLiteral("Party %1").arg(i)});
            // Only even numbers are stored, Item 0 to Item 1998, so a filled-in export item such
            // as Item 1500 has a namesake here and Item 1501 has none.
            for (int i = 0; i < 1000; ++i)
                db->execute(QStringLiteral("INSERT INTO items (company_id, item_name, unit) VALUES (?, ?, 'PCS')"),
                            {kPlanBenchCo, QStringLiteral("Item %1").arg(i * 2)});
            txn.commit();
        }
        BusyGeneratedExport gen = BusyGeneratedExport::make(4242, 100000, 2400);
        data = BusyData::merge(std::move(gen.files));
        // Tops the accounts up to 5,000 and adds nothing if the generator already gave that many.
        // Ledgers stop at Party 1999, so Party 3000 is a name the company does not have.
        for (int i = int(data.accounts.size()); i < 5000; ++i) {
            BusyAccount a;
            a.name = QStringLiteral("Party %1").arg(i);
            a.group = QStringLiteral("Sundry Debtors");
            data.accounts.push_back(a);
        }
        // The values are matched to the item's fields by position, so a change in the order of
        // those fields has to be followed here.
        for (int i = int(data.items.size()); i < 2000; ++i)
            data.items.push_back({QStringLiteral("Item %1").arg(i), QStringLiteral("Pcs."),
                                  QStringLiteral("0902"), 18, 10});
    }
};

PlanBooks& books() {
    static PlanBooks b;
    return b;
}

// The whole plan: three reads of the company and the export's names paired.
void BM_BuildPlan(benchmark::State& state) {
    PlanBooks& b = books();
    for (auto _ : state) {
        // The plan is destroyed at the end of each pass, so the time covers freeing it as well as
        // building it.
        BusyImportPlan plan = BusyImporter::buildPlan(*b.db, kPlanBenchCo, b.data);
        benchmark::DoNotOptimize(plan.accounts.data());
    }
    state.counters["accounts"] = double(b.data.accounts.size());
    state.counters["items"] = double(b.data.items.size());
    state.counters["vouchers"] = double(b.data.vouchers.size());
}
BENCHMARK(BM_BuildPlan)->Unit(benchmark::kMillisecond)->Iterations(3);

// Answers the screen's dialogs at once with nothing picked, so no coroutine waits for a user.
struct NoDialogs final : BusyImportDialogs {
    QCoro::Task<std::optional<QString>> pick(QString, std::vector<Option>, bool) override {
        co_return std::nullopt;
    }
    QCoro::Task<> showFailure(QString) override { co_return; }
    QCoro::Task<> showResult(BusyImportReport) override { co_return; }
};

// One keystroke in the search: the accounts and items listed again under the new text.
void BM_SearchKeystroke(benchmark::State& state) {
    PlanBooks& b = books();
    BusyImportScreenState screen(processSources(), kPlanBenchCo, b.data,
                                 std::make_unique<NoDialogs>());
    // waitFor blocks until the load is done, so the searches run on a loaded screen.
    QCoro::waitFor(screen.load());
    screen.setShowEmpty(true);
    screen.setShowUnused(true);
    // The two texts take turns (pa, par, pa), so no pass sets the text that is already there.
    const QString texts[] = {QStringLiteral("pa"), QStringLiteral("par")};
    int i = 0;
    for (auto _ : state) {
        screen.setSearch(texts[i++ % 2]);
        benchmark::DoNotOptimize(screen.shownAccounts().size());
    }
    state.counters["listed"] = double(screen.shownAccounts().size());
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
