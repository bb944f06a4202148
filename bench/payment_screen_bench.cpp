// The payment screen's reads on generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of
// them): the automatic instrument number of a digital payment from the busiest bank (the
// month's count and the taken-number test), the duplicate-number test of a save, and the view
// load of a stored payment with 10 clearance rows and its challan. Each with the query plans
// printed once at start.
//
// The books are generated once and kept in the build folder (bench/cache); the benchmark works
// on a copy, so the payment it adds never reaches the cache.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>

#include "fakes/item_bill_books.h"
#include "fakes/recording_voucher_dialogs.h"
#include "ledger_books_generator.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/db/ledger_indexes.h"
#include "utils/clock.h"
#include "vouchers/bank/payment_state.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

// The one set of books that every benchmark here shares. Screens are handed dialogs by reference,
// so this object has to outlive each of them.
struct Books {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString bank;
    QString party;
    qint64 viewed = 0;
    test::RecordingVoucherDialogs dialogs;
};

// Prefixes the statement with EXPLAIN QUERY PLAN, so SQLite returns the plan's steps and does not
// run the statement. The plan is that of the text passed in, so a statement changed elsewhere has
// to be changed in the calls below too.
void plan(SqliteDatabase& db, const char* what, const QString& sql, const QVariantList& params) {
    std::printf("%s:\n", what);
    for (const QVariantMap& row : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, params))
        std::printf("  %s\n", row.value(QStringLiteral("detail")).toString().toUtf8().constData());
}

// The first benchmark to run pays for the set-up and prints the plans, outside its timed loop.
// Later calls return the same object, which is kept until the process ends.
Books& books() {
    static Books* b = [] {
        auto* made = new Books;
        // Set before dbPath is asked below, so that a data path taken from these variables falls
        // inside the temporary directory.
        for (const char* name :
             {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        const QString cached = LedgerBooksGenerator::cachedBooks(
            QStringLiteral(ORVANTA_BENCH_CACHE_DIR), QStringLiteral("ledger-books"), kCompany);
        const QString own = CompanyDataStore::dbPath(kCompany);
        // QFile::copy neither creates missing folders nor overwrites an existing file, so the
        // parent folder is made first. The copy must be in place before the company is selected.
        QDir().mkpath(QFileInfo(own).absolutePath());
        QFile::copy(cached, own);
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        // Done before the plans are printed and the timings start, so that both meet the same
        // indexes.
        LedgerIndexes::ensure(*made->db);
        const GeneratedBooks generated = LedgerBooksGenerator::describe(*made->db, kCompany);
        // The generated books must hold at least one bank and one supplier, because front() on an
        // empty list is undefined.
        made->bank = generated.banks.front();
        made->party = generated.suppliers.front();
        // A stored payment with 10 clearance rows and a challan, to view.
        SqliteDatabase& db = *made->db;
        // The total of 10000 is the ten clearances of 1000 below. The date lies in June 2024, but
        // the type CHQ keeps this payment out of a count of that month's DIGITAL ones.
        db.execute(QStringLiteral("INSERT INTO payment_voucher_master (company_id, voucher_type, "
                                  "voucher_no, voucher_date, account_code, "
                                  "bank_cash_account_code, total_amount, inst_type, inst_no, "
                                  "is_cancelled) VALUES (?, 'PAYMENT', 'BENCH-VIEW', "
                                  "'2024-06-10', ?, ?, 10000, 'CHQ', 'BENCH-VIEW', 0)"),
                   {kCompany, made->party, made->bank});
        // Read before the next insert, which would replace the connection's last row id. The
        // clearance rows and the challan both refer to it.
        made->viewed = db.lastInsertRowId();
        for (int i = 0; i < 10; ++i)
            db.execute(QStringLiteral("INSERT INTO payment_clearance_entries (payment_voucher_id, "
                                      "clearance_type, ref_no, ref_date, dr_cr, amount_cleared) "
                                      "VALUES (?, 'ADJUSTMENT', ?, '2024-05-01', 'DR', 1000)"),
                       {made->viewed, QStringLiteral("B-%1").arg(i)});
        db.execute(QStringLiteral("INSERT INTO tds_challans (company_id, payment_voucher_id, "
                                  "tds_ledger_code, tds_month, tds_amount) VALUES (?, ?, "
                                  "'ACC_TDS_CONTRACTOR', '2024-05', 1)"),
                   {kCompany, made->viewed});
        // The month is a half-open range compared as text: '2024-06-01' sorts after its own prefix
        // '2024-06', and '2024-06-30' before '2024-07', while '2024-07-01' sorts after '2024-07'
        // and is left out.
        plan(db, "month count",
             QStringLiteral("SELECT COUNT(*) FROM payment_voucher_master WHERE company_id = ? AND "
                            "voucher_type = ? AND bank_cash_account_code = ? AND inst_type = ? "
                            "AND voucher_date >= ? AND voucher_date < ?"),
             {kCompany, QStringLiteral("PAYMENT"), made->bank, QStringLiteral("DIGITAL"),
              QStringLiteral("2024-06"), QStringLiteral("2024-07")});
        plan(db, "number taken",
             QStringLiteral("SELECT 1 FROM payment_voucher_master WHERE company_id = ? AND "
                            "voucher_type = ? AND voucher_no = ? LIMIT 1"),
             {kCompany, QStringLiteral("PAYMENT"), QStringLiteral("X")});
        // If no index delivers the rows in id order, the plan shows a temporary B-tree for the
        // ORDER BY.
        plan(db, "clearance rows",
             QStringLiteral("SELECT * FROM payment_clearance_entries WHERE payment_voucher_id = ? "
                            "ORDER BY id"),
             {made->viewed});
        plan(db, "challan",
             QStringLiteral("SELECT * FROM tds_challans WHERE payment_voucher_id = ? LIMIT 1"),
             {made->viewed});
        return made;
    }();
    return *b;
}

// Returns a screen that is already started, so callers keep this cost out of their loops. The id
// is left empty for a new payment and names the stored one in view mode.
std::unique_ptr<PaymentScreenState> screen(Books& b, const char* mode,
                                           std::optional<qint64> id = std::nullopt) {
    auto st = std::make_unique<PaymentScreenState>(test::processSources(), kCompany,
                                                   QString::fromLatin1(mode), id, b.dialogs,
                                                   PaymentScreenHooks{});
    st->start();
    return st;
}

void BM_AutomaticNumber(benchmark::State& state) {
    Books& b = books();
    // Fixed before the screen is built, so that the screen starts and numbers within June 2024,
    // whatever day the benchmark runs.
    Clock::setFixed(QDateTime(QDate(2024, 6, 15), QTime(10, 0)));
    auto st = screen(b, "add");
    // A balanced pair of lines, 100 debit to the supplier and 100 credit to the bank. The bank has
    // to be in the grid first, since the month's count is taken per bank.
    st->_onGridChanged({{QStringLiteral("D"), b.party, b.party, 100, QString()},
                        {QStringLiteral("C"), b.bank, b.bank, 100, QString()}});
    st->_instType = QStringLiteral("DIGITAL");
    for (auto _ : state) {
        st->_autoGenerateInstNo();
        benchmark::DoNotOptimize(st->_instNoController);
    }
    state.SetLabel(st->_instNoController.toStdString());
}
// Each repetition calls the function again with a new screen on the same books, and only the
// aggregates of the five are reported.
BENCHMARK(BM_AutomaticNumber)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_DuplicateNumberTest(benchmark::State& state) {
    Books& b = books();
    auto st = screen(b, "add");
    int i = 0;
    // The mask cycles through 1024 numbers, NEFT-0 to NEFT-1023, and starts over: i = 1024 gives
    // NEFT-0 again. Successive lookups therefore ask for different numbers.
    for (auto _ : state)
        benchmark::DoNotOptimize(st->numberTaken(*b.db, QStringLiteral("NEFT-%1").arg(i++ & 1023)));
}
BENCHMARK(BM_DuplicateNumberTest)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ViewLoadTenClearances(benchmark::State& state) {
    Books& b = books();
    auto st = screen(b, "view", b.viewed);
    for (auto _ : state) {
        // Loads the same payment again into one screen that stays open, so building the screen is
        // not in the figure.
        st->_loadVoucherForView();
        benchmark::DoNotOptimize(st->_gridLines.size());
    }
    // Shows the rows left after the last load, to compare with the ten inserted in books().
    state.SetLabel(std::to_string(st->allocation.rows().size()) + " clearance rows");
}
BENCHMARK(BM_ViewLoadTenClearances)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv. The books are made only when a benchmark first
    // asks for them, so merely listing the benchmarks does not build them.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
