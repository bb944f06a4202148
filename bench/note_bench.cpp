// The credit note's reads and its save on a company file of 100,000 generated vouchers, opened
// as the program opens it (write-ahead log, synchronous commits, the ledger indexes).
// "PartiesAndItems": the parties offered (debtors with a sale bill) and the items.
// "BusiestCustomerBills": the bills of the customer with the most sales, newest first.
// "NoteSaveOnBigBooks": a five-line credit note from the save key to the durable commit
// (duplicate number test, FY and lock steps, header, lines and their log rows, the books'
// highest note number, the commit); "whole_median_us" on to the closed screen. The screen
// numbers its notes in the series of the books' own credit notes.
// "BillThroughSaveRoutine": the sale bill through the voucher save routine, as
// voucher_save_bench times it, on the same file in the same run.
// "ViewLoad": a saved note of five lines read back for viewing.
// The two saves also give their goal (goal_ms) and their floor: the plain transaction of the
// same rows (bench/plain_save.h: the last saved note's or bill's rows saved again, 200 times
// after the figure's own runs; the note's after its duplicate number test, each after the
// screen's own steps before the save key, untimed, as the save), its median (floor_ms,
// floor_cpu_ms) and its 99th percentile (floor_p99_ms); the note's also back to back
// (warm_floor_ms, warm_floor_cpu_ms, warm_floor_p99_ms).
// Each run is timed on its own; the counters give the median and the 99th percentile in
// microseconds.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "fakes/sample_voucher.h"
#include "ledger_books_generator.h"
#include "plain_save.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/kept_statements.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/preference_store.h"
#include "services/db/ledger_indexes.h"
#include "utils/clock.h"
#include "vouchers/common/voucher_counter_series.h"
#include "vouchers/notes/note_state.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

struct Books {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString busiest;  // the customer with the most sale bills
    test::CountingDriveSync::Log sync;
};

Books& books() {
    static Books* b = [] {
        auto* made = new Books;
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString cached = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("ledger-books"), kCompany);
        const QString own = CompanyDataStore::dbPath(kCompany);
        QDir().mkpath(QFileInfo(own).absolutePath());
        for (const char* suffix : {"", "-wal"}) {
            const QString from = cached + QString::fromLatin1(suffix);
            if (QFile::exists(from)) QFile::copy(from, own + QString::fromLatin1(suffix));
        }
        DriveSyncService::setInstance(std::make_unique<test::CountingDriveSync>(made->sync));
        InvoicePdfGenerator::setSink([](const InvoicePrintRecord&) {});
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        LedgerIndexes::ensure(*made->db);
        made->busiest =
            made->db
                ->scalar(QStringLiteral("SELECT account_code FROM invoice_master WHERE "
                                        "company_id = ? AND voucher_type = 'SALE' GROUP BY "
                                        "account_code ORDER BY COUNT(*) DESC LIMIT 1"),
                         {kCompany})
                ->toString();
        PreferenceStore& prefs = PreferenceStore::instance();
        prefs.setString(kCompany + QStringLiteral("_name"), QStringLiteral("Orvanta Traders"));
        prefs.setString(kCompany + QStringLiteral("_gstin"), QStringLiteral("03AAACO1234A1Z5"));
        prefs.setString(kCompany + QStringLiteral("_state"), QStringLiteral("Punjab"));
        // The screen numbers its notes in the series the books' notes already have ("CR/"
        // and the voucher's serial), so each save reads that series' highest number.
        const VoucherCounterSeries& notes = VoucherCounterSeries::creditNotes();
        prefs.setBool(notes.key(kCompany, "app_generated"), false);
        prefs.setString(notes.key(kCompany, "prefix"), QStringLiteral("CR/"));
        return made;
    }();
    return *b;
}

// A date inside the company's active year, with the clock ten days later: no month locked.
QDate noteDate() {
    const std::optional<int> active =
        FinancialYearHelper::getActiveFYStartYear(*books().db, kCompany);
    return QDate(active.value_or(2024) + 1, 3, 5);
}

const std::vector<DesktopItemLine>& fiveLines() {
    static const std::vector<DesktopItemLine> lines = {
        {QStringLiteral("Bolt"), QStringLiteral("7318"), 18, QStringLiteral("PCS"), 2, 100,
         QString(), false},
        {QStringLiteral("Nut"), QStringLiteral("7318"), 5, QStringLiteral("PCS"), 3, 33.333,
         QString(), false},
        {QStringLiteral("Washer"), QStringLiteral("7318"), 12, QStringLiteral("PCS"), 10, 2.5,
         QString(), false},
        {QStringLiteral("Rivet"), QStringLiteral("7318"), 18, QStringLiteral("KGS"), 1.5, 240,
         QString(), false},
        {QStringLiteral("Screw"), QStringLiteral("7318"), 28, QStringLiteral("PCS"), 7, 61.0 / 7,
         QString(), false}};
    return lines;
}

// The median and 99th percentile of the runs' times, and the median of their processor times
// (median_cpu_us, beside the floor's floor_cpu_ms on a loaded machine).
void counters(benchmark::State& st, std::vector<double>& micros, std::vector<double>& cpuMicros) {
    std::sort(micros.begin(), micros.end());
    std::sort(cpuMicros.begin(), cpuMicros.end());
    if (micros.empty()) return;
    st.counters["median_us"] = micros[micros.size() / 2];
    st.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    if (!cpuMicros.empty()) st.counters["median_cpu_us"] = cpuMicros[cpuMicros.size() / 2];
}

// Runs `once()` per iteration, each timed on its own (also its processor time).
void timeEach(benchmark::State& st, const std::function<void()>& once) {
    std::vector<double> micros, cpuMicros;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::threadCpuMs();
        once();
        cpuMicros.push_back((bench::threadCpuMs() - cpuStart) * 1e3);
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
        st.SetIterationTime(took.count() / 1e6);
    }
    counters(st, micros, cpuMicros);
}

void PartiesAndItems(benchmark::State& st) {
    books();
    test::RecordingVoucherDialogs dialogs;
    NoteScreenState state(test::processSources(), NoteKind::credit, kCompany, dialogs);
    timeEach(st, [&] { state._loadDbMasterData(); });
    st.counters["parties"] = double(state._parties.size());
    st.counters["items"] = double(state._dbItems.size());
}

void BusiestCustomerBills(benchmark::State& st) {
    Books& b = books();
    test::RecordingVoucherDialogs dialogs;
    NoteScreenState state(test::processSources(), NoteKind::credit, kCompany, dialogs);
    state._selectParty({{QStringLiteral("account_code"), b.busiest},
                        {QStringLiteral("name_en"), QStringLiteral("Sharma Stores")}});
    timeEach(st, [&] { state._loadPartyBills(); });
    st.counters["bills"] = double(state._partyBills.size());
}

void NoteSaveOnBigBooks(benchmark::State& st) {
    Books& b = books();
    const QDate date = noteDate();
    Clock::setFixed(QDateTime(date.addDays(10), QTime(10, 0)));
    test::RecordingVoucherDialogs dialogs;
    std::chrono::steady_clock::time_point committed;
    double committedCpuMs = 0;
    b.sync.onRequest = [&committed, &committedCpuMs](const QString&) {
        committed = std::chrono::steady_clock::now();
        committedCpuMs = bench::threadCpuMs();
    };
    QVariantMap party;
    party.insert(QStringLiteral("account_code"), b.busiest);
    party.insert(QStringLiteral("name_en"), QStringLiteral("Sharma Stores"));
    party.insert(QStringLiteral("gstin"), QStringLiteral("03BBBCP5678B1Z2"));
    // The screen's steps before its save key: the floor takes them too, untimed, so its plain
    // transaction meets the memory and caches the save meets (the party's pick reads its bills).
    std::unique_ptr<NoteScreenState> screen;
    const auto keyNote = [&] {
        screen.reset();
        screen = std::make_unique<NoteScreenState>(test::processSources(), NoteKind::credit,
                                                   kCompany, dialogs);
        screen->_loadCompanyProfile();
        screen->_loadNoteNumber();
        screen->setNoteDate(date);
        screen->_selectParty(party);
        screen->_onGridChanged(fiveLines());
    };
    std::vector<double> micros, cpuMicros, wholeMicros;
    for (auto _ : st) {
        st.PauseTiming();
        keyNote();
        NoteScreenState& state = *screen;
        st.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::threadCpuMs();
        committed = {};
        QCoro::waitFor(state._saveNote());
        const std::chrono::duration<double, std::micro> whole =
            std::chrono::steady_clock::now() - start;
        const std::chrono::duration<double, std::micro> took = committed - start;
        micros.push_back(took.count());
        cpuMicros.push_back((committedCpuMs - cpuStart) * 1e3);
        wholeMicros.push_back(whole.count());
        st.SetIterationTime(took.count() / 1e6);
        if (committed == std::chrono::steady_clock::time_point{}) {
            const std::string why = state.notices.empty() ? std::string("nothing saved")
                                                          : state.notices.back().text.toStdString();
            st.SkipWithError(why.c_str());
            break;
        }
    }
    counters(st, micros, cpuMicros);
    std::sort(wholeMicros.begin(), wholeMicros.end());
    if (!wholeMicros.empty()) st.counters["whole_median_us"] = wholeMicros[wholeMicros.size() / 2];
    screen.reset();
    b.sync.onRequest = {};
    // The floor: the duplicate number test, then the plain transaction of the note's rows,
    // each after the screen's steps as the save; "warm_floor" the same saves back to back.
    bench::floorOfLastBill(st, 1.0, 200, *b.db, kCompany, QStringLiteral("CREDIT_NOTE"), {},
                           "warm_floor");
    bench::floorOfLastBill(st, 1.0, 200, *b.db, kCompany, QStringLiteral("CREDIT_NOTE"), keyNote);
    screen.reset();
}

void BillThroughSaveRoutine(benchmark::State& st) {
    Books& b = books();
    qint64 serial = 20000000;
    qint64 last = 0;
    timeEach(st, [&] { last = test::SampleVoucher::saveBill(b.db, kCompany, ++serial); });
    bench::floorOfStored(st, 0.6, 200, *b.db, kCompany, QStringLiteral("invoice_master"), last,
                         bench::itemBillChildren(), QStringLiteral("invoice_no"));
}

void ViewLoad(benchmark::State& st) {
    Books& b = books();
    const std::optional<QVariant> id = b.db->scalar(
        QStringLiteral("SELECT MAX(id) FROM invoice_master WHERE voucher_type = 'CREDIT_NOTE' "
                       "AND company_id = ?"),
        {kCompany});
    if (!id || id->isNull()) {
        st.SkipWithError("no saved credit note (run NoteSaveOnBigBooks first)");
        return;
    }
    test::RecordingVoucherDialogs dialogs;
    std::size_t lines = 0;
    timeEach(st, [&] {
        NoteScreenState state(test::processSources(), NoteKind::credit, kCompany, dialogs,
                              QStringLiteral("view"), id->toLongLong());
        state._loadVoucherForView();
        lines = state.lines()._items.size();
    });
    st.counters["lines"] = double(lines);
}

}  // namespace

BENCHMARK(PartiesAndItems)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);
BENCHMARK(BusiestCustomerBills)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(NoteSaveOnBigBooks)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BillThroughSaveRoutine)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewLoad)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
