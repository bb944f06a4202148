// The sale bill's figures and its save. "Totals" recomputes a bill of five lines over three GST
// rates and two charges (a discount and freight) as every keystroke does. "SaveOnBigBooks"
// saves a bill of five lines and one charge from the save key: its time runs to the durable
// commit (duplicate number test, FY and lock steps, header, lines, charge and their log rows
// in one transaction, the commit), "whole_median_us" on to the closed screen (the next number's
// preference write, the print hand-off). The company file on disk holds
// the 100,000 generated vouchers, in write-ahead-log mode with synchronous commits as the
// program opens it. "DuplicateNumberTest" is that save's first query alone, "CommitFlushAlone"
// a one-row transaction with its durable commit on the same file. Both run without
// the bill-number index (argument 0) and with it (1). Each save is timed on its own; the
// counters give the median and the 99th percentile in microseconds (the CPU column is the
// thread's CPU time per save; median_cpu_us the median of its CPU time to the commit, beside
// the floor's floor_cpu_ms on a loaded machine). The save also gives its goal (goal_ms, 1.1 times the floor's
// 0.84 ms) and its floor: the duplicate number test, then the plain transaction of the last
// bill's rows (bench/plain_save.h, 200 times after the save's own runs, each after the
// screen's own steps before the save key, untimed, as the save), its median (floor_ms,
// floor_cpu_ms) and its 99th percentile (floor_p99_ms); the same back to back as warm_floor_ms,
// warm_floor_cpu_ms and warm_floor_p99_ms. "PurchaseWithTdsOnBigBooks"
// saves a job worker's purchase bill (1000 at 18 % with a freight of 100.40) from the save key to
// the durable commit of the bill and its automatic TDS journal, on the same books.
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

#include "fakes/counting_drive_sync.h"
#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "ledger_books_generator.h"
#include "models/notifiers/app_notifiers.h"
#include "plain_save.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/master_data/app_data_store.h"
#include "services/prefs/preference_store.h"
#include "services/db/ledger_indexes.h"
#include "utils/clock.h"
#include "vouchers/purchase/purchase_state.h"
#include "vouchers/sale/sale_bill_state.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

DesktopItemLine line(double qty, double rate, double gst, const char* hsn) {
    DesktopItemLine l;
    l.name = QStringLiteral("Item ") + QString::fromLatin1(hsn);
    l.hsn = QString::fromLatin1(hsn);
    l.unit = QStringLiteral("PCS");
    l.gstRate = gst;
    l.quantity = qty;
    l.rate = rate;
    return l;
}

const std::vector<DesktopItemLine>& fiveLines() {
    static const std::vector<DesktopItemLine> lines = {
        line(6, 100, 18, "1001"), line(4, 99.75, 5, "2002"), line(3, 10.333, 18, "1001"),
        line(2, 2500, 28, "3003"), line(7, 61.0 / 7, 12, "")};
    return lines;
}

// The freight and discount ledgers as the charge rows' account fields choose them.
QVariantMap chargeAccount(const char* code, const char* name) {
    return {{QStringLiteral("account_code"), QString::fromLatin1(code)},
            {QStringLiteral("name_en"), QString::fromLatin1(name)}};
}

// The charge rows as keyed: two rows come at a time, each an account chosen and an amount typed.
void keyCharges(SaleBillScreenState& state, bool withDiscount) {
    state._addExtraChargeRows();
    int row = 0;
    if (withDiscount) {
        state.chooseChargeAccount(row, chargeAccount("ACC_DISCOUNT_ALLOWED", "Discount Allowed"));
        state.setChargeAmount(row++, QStringLiteral("40"));
    }
    state.chooseChargeAccount(row, chargeAccount("ACC_FREIGHT_OUTWARD", "Freight Outward"));
    state.setChargeAmount(row, QStringLiteral("100.4"));
}

struct Books;
Books& books();

// Own GSTIN of Punjab (from the company's preferences), a Punjab party: CGST and SGST on every
// line.
void Totals(benchmark::State& st) {
    books();
    test::RecordingVoucherDialogs dialogs;
    SaleBillScreenState state(test::processSources(), kCompany, dialogs);
    state._loadCompanyProfile();
    state.setPartyGstin(QStringLiteral("03BBBCP5678B1Z2"));
    keyCharges(state, true);
    state._onGridChanged(fiveLines());
    for (auto _ : st) {
        state._calculateTotals();
        // A copy: this library's register constraint on a double member writes garbage back.
        double total = state.figures()._grandTotal;
        benchmark::DoNotOptimize(total);
    }
    st.counters["grand_total"] = state.figures()._grandTotal;
}

// The generated company copied to the company's own file, opened as the program opens it.
struct Books {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString party;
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
        made->party = LedgerBooksGenerator::describe(*made->db, kCompany).customers.front();
        PreferenceStore::instance().setString(kCompany + QStringLiteral("_name"),
                                              QStringLiteral("Orvanta Traders"));
        PreferenceStore::instance().setString(kCompany + QStringLiteral("_gstin"),
                                              QStringLiteral("03AAACO1234A1Z5"));
        PreferenceStore::instance().setString(kCompany + QStringLiteral("_state"),
                                              QStringLiteral("Punjab"));
        return made;
    }();
    return *b;
}

// A bill dated inside the company's active year, a month before the fixed clock so that no
// month is locked yet.
QDate billDate() {
    const std::optional<int> active =
        FinancialYearHelper::getActiveFYStartYear(*books().db, kCompany);
    return QDate(active.value_or(2024) + 1, 3, 5);
}

// Argument 0: without the bill-number index (the number test walks the type's bills in the
// older lookup index); 1: as the program opens the file.
void withNumberIndex(benchmark::State& st) {
    if (st.range(0) == 0)
        books().db->execute(QStringLiteral("DROP INDEX IF EXISTS idx_invoice_number"));
    else
        LedgerIndexes::ensure(*books().db);
}

void SaveOnBigBooks(benchmark::State& st) {
    Books& b = books();
    withNumberIndex(st);
    const QDate date = billDate();
    Clock::setFixed(QDateTime(date.addDays(10), QTime(10, 0)));
    test::RecordingVoucherDialogs dialogs;
    // The sync request comes right after the commit: its moment ends the span from the save key
    // to the commit; the rest (the next number's preference write, the print hand-off) follows.
    std::chrono::steady_clock::time_point committed;
    double committedCpuMs = 0;
    b.sync.onRequest = [&committed, &committedCpuMs](const QString&) {
        committed = std::chrono::steady_clock::now();
        committedCpuMs = bench::threadCpuMs();
    };
    QVariantMap party;
    {
        SaleBillScreenState loaded(test::processSources(), kCompany, dialogs);
        QCoro::waitFor(loaded._loadDbMasterData());
        for (const QVariantMap& p : loaded._parties)
            if (p.value(QStringLiteral("account_code")).toString() == b.party) party = p;
    }
    if (party.isEmpty()) {
        st.SkipWithError("the generated party is not among the loaded ones");
        return;
    }
    // The screen's steps before its save key: the floor takes them too, untimed, so its plain
    // transaction meets the memory and caches the save meets.
    std::unique_ptr<SaleBillScreenState> screen;
    const auto keyBill = [&] {
        screen.reset();
        screen = std::make_unique<SaleBillScreenState>(test::processSources(), kCompany, dialogs);
        screen->_loadCompanyProfile();
        screen->_loadInvoiceNumber();
        screen->setInvoiceDate(date);
        // The party picked from the list the screen loads (once, above), its GSTIN field typed
        // over.
        screen->_selectParty(party);
        screen->setPartyGstin(QStringLiteral("03BBBCP5678B1Z2"));
        keyCharges(*screen, false);
        screen->_onGridChanged(fiveLines());
    };
    std::vector<double> micros, cpuMicros, wholeMicros;
    for (auto _ : st) {
        st.PauseTiming();
        keyBill();
        SaleBillScreenState& state = *screen;
        st.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::threadCpuMs();
        committed = {};
        QCoro::waitFor(state._saveInvoiceToDatabase());
        const std::chrono::duration<double, std::micro> whole =
            std::chrono::steady_clock::now() - start;
        const std::chrono::duration<double, std::micro> took = committed - start;
        micros.push_back(took.count());
        cpuMicros.push_back((committedCpuMs - cpuStart) * 1e3);
        wholeMicros.push_back(whole.count());
        st.SetIterationTime(took.count() / 1e6);
        if (state.notices.empty() || state.notices.back().tone != NoticeTone::Success) {
            const std::string why = state.notices.empty() ? std::string("nothing saved")
                                                          : state.notices.back().text.toStdString();
            st.SkipWithError(why.c_str());
            break;
        }
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        st.counters["median_us"] = micros[micros.size() / 2];
        st.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
        std::sort(wholeMicros.begin(), wholeMicros.end());
        st.counters["whole_median_us"] = wholeMicros[wholeMicros.size() / 2];
        std::sort(cpuMicros.begin(), cpuMicros.end());
        st.counters["median_cpu_us"] = cpuMicros[cpuMicros.size() / 2];
    }
    screen.reset();
    b.sync.onRequest = nullptr;
    // The floor each after the screen's steps as the save; "warm_floor" back to back.
    bench::floorOfLastBill(st, 0.92, 200, *b.db, kCompany, QStringLiteral("SALE"), {},
                           "warm_floor");
    bench::floorOfLastBill(st, 0.92, 200, *b.db, kCompany, QStringLiteral("SALE"), keyBill);
    screen.reset();
    Clock::reset();
}

void DuplicateNumberTest(benchmark::State& st) {
    Books& b = books();
    withNumberIndex(st);
    int i = 0;
    for (auto _ : st) {
        const auto taken = b.db->scalar(
            QStringLiteral("SELECT 1 FROM invoice_master WHERE company_id = ? AND voucher_type = "
                           "? AND invoice_no = ? LIMIT 1"),
            {kCompany, QStringLiteral("SALE"),
             QString(QStringLiteral("OV/Sales/X") + QString::number(++i))});
        benchmark::DoNotOptimize(taken);
    }
    for (const QVariantMap& row :
         b.db->query(QStringLiteral(
                         "EXPLAIN QUERY PLAN SELECT 1 FROM invoice_master WHERE company_id = ? AND "
                         "voucher_type = ? AND invoice_no = ? LIMIT 1"),
                     {kCompany, QStringLiteral("SALE"), QStringLiteral("X")}))
        st.SetLabel(row.value(QStringLiteral("detail")).toString().toStdString());
}

void PurchaseWithTdsOnBigBooks(benchmark::State& st) {
    Books& b = books();
    LedgerIndexes::ensure(*b.db);
    AppDataStore::setAssetsFolder(QStringLiteral(ORVANTA_SOURCE_DIR));
    isTdsDynamicNotifier().setValue(true);
    const QString supplier =
        LedgerBooksGenerator::describe(*b.db, kCompany).suppliers.front();
    b.db->execute(QStringLiteral("UPDATE ledgers SET group_code = 'GRP_JOB_WORKER', pan_no = "
                                 "'ABCPA1234A' WHERE company_id = ? AND account_code = ?"),
                  {kCompany, supplier});
    const QDate date = billDate();
    Clock::setFixed(QDateTime(date.addDays(10), QTime(10, 0)));
    test::RecordingVoucherDialogs dialogs;
    std::chrono::steady_clock::time_point committed;
    b.sync.onRequest = [&committed](const QString&) {
        committed = std::chrono::steady_clock::now();
    };
    const qint64 journalsBefore =
        b.db->scalar(QStringLiteral("SELECT COUNT(*) FROM journal_master"))->toLongLong();
    std::vector<double> micros;
    int n = 0;
    for (auto _ : st) {
        st.PauseTiming();
        PurchaseScreenState state(test::processSources(), kCompany, dialogs);
        state._loadCompanyProfile();
        state.setInvoiceDate(date);
        state._supplierBillNoController = QStringLiteral("JW-") + QString::number(++n);
        state._loadDbMasterData();
        for (const QVariantMap& p : state._parties)
            if (p.value(QStringLiteral("account_code")).toString() == supplier)
                state._selectParty(p);
        if (state.supplier()._partyAccountCode != supplier) {
            st.SkipWithError("the job worker is not among the loaded parties");
            break;
        }
        state.supplier()._partyGstinController = QStringLiteral("03ABCPA1234A1Z1");
        state._checkGstState();
        state._addExtraChargeRows();
        state.setChargeAccount(0, chargeAccount("ACC_FREIGHT_INWARD", "Freight Inward"));
        state.setChargeAmount(0, QStringLiteral("100.40"));
        state._onGridChanged({line(1, 1000, 18, "7318")});
        st.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        committed = {};
        QCoro::waitFor(state._savePurchaseVoucher());
        const std::chrono::duration<double, std::micro> took = committed - start;
        micros.push_back(took.count());
        st.SetIterationTime(took.count() / 1e6);
        if (committed == std::chrono::steady_clock::time_point{}) {
            const std::string why = state.notices.isEmpty() ? std::string("nothing saved")
                                                            : state.notices.back().toStdString();
            st.SkipWithError(why.c_str());
            break;
        }
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        st.counters["median_us"] = micros[micros.size() / 2];
        st.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    st.counters["journals"] = double(
        b.db->scalar(QStringLiteral("SELECT COUNT(*) FROM journal_master"))->toLongLong() -
        journalsBefore);
    b.sync.onRequest = nullptr;
    isTdsDynamicNotifier().setValue(false);
    Clock::reset();
}

// The floor under every save: one row in its own transaction and the durable commit.
void CommitFlushAlone(benchmark::State& st) {
    SqliteDatabase& db = *books().db;
    db.executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS bench_flush (n INTEGER)"));
    std::vector<double> micros;
    for (auto _ : st) {
        const auto start = std::chrono::steady_clock::now();
        SqlTransaction txn(db);
        db.execute(QStringLiteral("INSERT INTO bench_flush (n) VALUES (1)"));
        txn.commit();
        const std::chrono::duration<double, std::micro> took =
            std::chrono::steady_clock::now() - start;
        micros.push_back(took.count());
        st.SetIterationTime(took.count() / 1e6);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) st.counters["median_us"] = micros[micros.size() / 2];
}

}  // namespace

BENCHMARK(Totals)->Unit(benchmark::kMicrosecond);
BENCHMARK(DuplicateNumberTest)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SaveOnBigBooks)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(PurchaseWithTdsOnBigBooks)
    ->UseManualTime()
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(CommitFlushAlone)->UseManualTime()->Iterations(1000)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
