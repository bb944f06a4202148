// A saved sale bill opened on the sale bill screen, and the party field's filter. "ViewLoad"
// opens one bill of the 100,000-voucher generated books in view mode: its header, lines and
// charges read, both snapshots decoded, the figures computed again (the screen's start-up
// yield included); argument 0 without the index on the bill lines' invoice id, 1 with it.
// "PartyFilter" is one keystroke's filter over 10,000 parties, all of them matching (0) or
// one (1). The counters give the median in
// microseconds.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "ledger_books_generator.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/db/ledger_indexes.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;

namespace {

// The generator, the file path, the database selection and the preference keys all use this one
// id, so that the copied books are the ones opened.
const QString kCompany = QStringLiteral("OVCOMP001");

// Shared by the ViewLoad runs through books(): the folder backs the open database file, so it must
// last as long as db does.
struct Books {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    // books() sets this by skipping as many bills with lines as half the count of all sales: with
    // 10 sales, 8 of them with lines, the offset is 5 and the sixth of the 8 is taken. If fewer
    // than half have lines, the offset passes them all, and id 1 is used when the query yields no
    // value.
    qint64 billId = 0;
};

// Built on the first call and kept for later ones, so the copying and the snapshot update stay
// outside the timed loops.
Books& books() {
    static Books* b = [] {
        auto* made = new Books;
        // Set before any path is asked for, so that locations derived from these variables fall
        // inside the temporary folder.
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString cached = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("ledger-books"), kCompany);
        const QString own = CompanyDataStore::dbPath(kCompany);
        QDir().mkpath(QFileInfo(own).absolutePath());
        // In write-ahead-log mode, committed pages may still be in the "-wal" file, so it travels
        // with the main file when there is one. Both must be in place before the company is
        // selected below.
        for (const char* suffix : {"", "-wal"}) {
            const QString from = cached + QString::fromLatin1(suffix);
            if (QFile::exists(from)) QFile::copy(from, own + QString::fromLatin1(suffix));
        }
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        PreferenceStore::instance().setString(kCompany + QStringLiteral("_gstin"),
                                              QStringLiteral("03AAACO1234A1Z5"));
        // A sale in the middle of the books that has lines.
        made->billId =
            made->db
                ->scalar(QStringLiteral(
                    "SELECT m.id FROM invoice_master m WHERE m.voucher_type = 'SALE' AND "
                    "EXISTS (SELECT 1 FROM invoice_item_entries e WHERE e.invoice_id = m.id) "
                    "ORDER BY m.id LIMIT 1 OFFSET (SELECT COUNT(*) / 2 FROM invoice_master "
                    "WHERE voucher_type = 'SALE')"))
                .value_or(QVariant(1))
                .toLongLong();
        // Snapshots as a save writes them, so that decoding is part of the load.
        made->db->execute(
            QStringLiteral(
                "UPDATE invoice_master SET party_snapshot_json = ?, company_snapshot_json = ? "
                "WHERE id = ?"),
            {QStringLiteral(R"({"name":"Sharma Stores","gstin":"03BBBCP5678B1Z2","pan":"",)"
                            R"("address":"Ghumar Mandi, Ludhiana","phone":"98","email":""})"),
             QStringLiteral(R"({"name":"Orvanta Traders","invoiceType":"TRADER","address":"12 )"
                            R"(Mall Road","gstin":"03AAACO1234A1Z5","bankDetails":{"bank_name":)"
                            R"("PB"},"termsAndConditions":["Goods once sold"]})"),
             made->billId});
        return made;
    }();
    return *b;
}

// The median covers building the state and waiting for its load, but not destroying it; the
// library's own time per iteration includes that too.
void ViewLoad(benchmark::State& st) {
    Books& b = books();
    // The database is shared between runs, so each run sets the index state it needs instead of
    // relying on what the one before left.
    if (st.range(0) == 0)
        b.db->execute(QStringLiteral("DROP INDEX IF EXISTS idx_invoice_item_invoice"));
    else
        LedgerIndexes::ensure(*b.db);
    const auto plan = b.db->query(QStringLiteral("EXPLAIN QUERY PLAN SELECT * FROM "
                                                 "invoice_item_entries WHERE invoice_id = ?"),
                                  {b.billId});
    // SQLite's plan text starts with "SCAN" for a walk of the whole table and with "SEARCH" for a
    // lookup. The plan_scans counter thus shows whether the index setting took effect; an empty
    // plan counts as no scan.
    const bool scans =
        !plan.empty() &&
        plan.front().value(QStringLiteral("detail")).toString().startsWith(QStringLiteral("SCAN"));
    test::RecordingVoucherDialogs dialogs;
    std::vector<double> micros;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        SaleBillScreenState state(test::processSources(), kCompany, dialogs, QStringLiteral("view"),
                                  b.billId);
        QCoro::waitFor(state._loadVoucherForView());
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
        // A local copy is handed over because DoNotOptimize may treat its argument as written to.
        double total = state.figures()._grandTotal;
        benchmark::DoNotOptimize(total);
    }
    std::sort(micros.begin(), micros.end());
    // With 300 sorted samples this takes index 150, the upper of the two middle values.
    if (!micros.empty()) st.counters["median_us"] = micros[micros.size() / 2];
    st.counters["plan_scans"] = scans ? 1 : 0;
}

// The parties are put straight into the state and the name is set once before the loop, so no
// database read or typing step is timed, just repeated calls of partySearch().
void PartyFilter(benchmark::State& st) {
    test::RecordingVoucherDialogs dialogs;
    SaleBillScreenState state(test::processSources(), kCompany, dialogs);
    for (int i = 0; i < 10000; ++i)
        state._parties.push_back(
            {{QStringLiteral("account_code"), QStringLiteral("P%1").arg(i)},
             {QStringLiteral("name_en"), QStringLiteral("Party %1 Traders of Ludhiana").arg(i)},
             {QStringLiteral("gstin"), QStringLiteral("03AAAPA1111A1Z1")}});
    // 0: every party matches (the first letters typed); 1: one does.
    state.setPartyName(st.range(0) == 0 ? QStringLiteral("ders of lud")
                                        : QStringLiteral("party 4321 "));
    std::vector<double> micros;
    std::size_t matched = 0;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        const auto search = state.partySearch();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
        // Read after the clock has stopped. The last count becomes the matches counter, which
        // should be 10000 for argument 0 and 1 for argument 1 if the filter works as meant.
        matched = search.matches.size();
        benchmark::DoNotOptimize(matched);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) st.counters["median_us"] = micros[micros.size() / 2];
    st.counters["matches"] = double(matched);
}

}  // namespace

// The count is fixed for ViewLoad; PartyFilter leaves it to the library, which may call the
// function several times with growing counts, rebuilding the party list each time.
BENCHMARK(ViewLoad)->Arg(0)->Arg(1)->Iterations(300)->Unit(benchmark::kMicrosecond);
BENCHMARK(PartyFilter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // Created before the benchmarks because QCoro::waitFor runs a Qt event loop, which needs an
    // application object.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
