// Deleting the oldest year of a company with three years (2023-24 to 2025-26) and 30,000
// vouchers: sales and purchases with an item line, receipts and payments that settle them (some
// across the year end, some on account, most bank lines cleared within days), journals and
// contras. Each run starts from a fresh copy of the generated file.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <qcoro/qcorotask.h>

#include <deque>
#include <vector>

#include "services/accounts/default_accounts_data.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/fy/fy_delete_helper.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// Builds one company's books once per process, keeps them as a closed template database, and times
// the removal of the first year against fresh copies of it. The generator writes everything
// through prepared statements, with a fixed-seed number sequence deciding parties, amounts and
// clearing dates, so each process measures the same data. The fixture points the data folders into
// a temporary directory before any database is opened, then swaps the template in before each
// iteration. Both benchmarks do that swap with the timer paused, one calling the whole delete
// coroutine and the other only its database part.
const QString kCompany = u"OVCOMP001"_s;
constexpr int kVouchers = 30000;

// A bill not yet fully settled: its invoice_master id and the amount still owed, which settle()
// lowers as receipts or payments are set against it.
struct Open {
    qint64 id;
    double rest;
};

class Generator {
public:
    explicit Generator(SqliteDatabase& db) : db_(db) {}

    void run() {
        // One transaction spans the seeding and all the inserts; without it SQLite would commit
        // each insert on its own, which is far slower for this many rows.
        SqlTransaction txn(db_);
        DefaultAccountsData::seedCompany(db_, kCompany);
        for (int y : {2023, 2024, 2025}) FinancialYearHelper::ensureFYExists(db_, kCompany, y);
        db_.execute(u"UPDATE financial_years SET is_active = 1 WHERE fy_start_year = 2025"_s);
        for (int i = 1; i <= 200; ++i) ledger(u"C%1"_s.arg(i, 3, 10, QChar(u'0')), u"GRP_SUNDRY_DEBTORS"_s);
        for (int i = 1; i <= 100; ++i) ledger(u"V%1"_s.arg(i, 3, 10, QChar(u'0')), u"GRP_SUNDRY_CREDITORS"_s);
        for (int i = 1; i <= 3; ++i) ledger(u"BK%1"_s.arg(i), u"GRP_BANK_ACCOUNTS"_s);
        // The sizes match the 200 C and 100 V ledgers above and the ranges party is drawn from
        // below; change them together, since the queues are indexed without a check.
        sales_.resize(200);
        purchases_.resize(100);

        SqlStatement bill(db_, u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                               u"invoice_date, account_code, company_state_code, "
                               u"customer_state_code, supply_type, taxable_amount, cgst_total, "
                               u"sgst_total, igst_total, grand_total) VALUES (?, ?, ?, ?, ?, '03', "
                               u"'03', 'B2B', ?, ?, ?, 0, ?)"_s);
        SqlStatement item(db_, u"INSERT INTO invoice_item_entries (invoice_id, item_name, hsn_cd, "
                               u"uqc_code, quantity, rate, gst_rate, cgst_amount, sgst_amount, "
                               u"igst_amount) VALUES (?, 'Item', '8471', 'NOS', 1, ?, 18, ?, ?, 0)"_s);
        SqlStatement pay(db_, u"INSERT INTO payment_voucher_master (company_id, voucher_type, "
                              u"voucher_no, voucher_date, account_code, bank_cash_account_code, "
                              u"total_amount, inst_no) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s);
        SqlStatement clear(db_, u"INSERT INTO payment_clearance_entries (payment_voucher_id, "
                                u"clearance_type, against_invoice_id, ref_no, ref_date, "
                                u"amount_cleared) VALUES (?, ?, ?, ?, ?, ?)"_s);
        SqlStatement status(db_, u"INSERT INTO bank_reconciliation_status (company_id, "
                                 u"bank_account_code, src_table, src_id, clr_date) VALUES (?, ?, "
                                 u"'PAYMENT', ?, ?)"_s);
        SqlStatement journal(db_, u"INSERT INTO journal_master (company_id, voucher_no, "
                                  u"voucher_date) VALUES (?, ?, ?)"_s);
        SqlStatement line(db_, u"INSERT INTO journal_entries (journal_id, account_code, "
                               u"entry_type, amount) VALUES (?, ?, ?, ?)"_s);
        SqlStatement contra(db_, u"INSERT INTO contra_voucher_master (company_id, voucher_no, "
                                 u"voucher_date, dr_account_code, cr_account_code, total_amount) "
                                 u"VALUES (?, ?, ?, ?, ?, ?)"_s);

        const QDate start(2023, 4, 1);
        for (int i = 0; i < kVouchers; ++i) {
            // The integer division spreads vouchers evenly and never goes back in time, about 27 a
            // day. The last one, i = 29999, gives day 1094, which is 2026-03-30. The first year
            // has 366 days because of February 2024, so i = 0 to 10027 fall in it: 10,028
            // vouchers.
            const QString date =
                start.addDays(static_cast<qint64>(i) * 1095 / kVouchers).toString(u"yyyy-MM-dd"_s);
            const QString no = QString::number(i + 1);
            // The mix repeats every 20 vouchers, 1,500 times: 12,000 sales, 4,500 purchases, 6,000
            // receipts, 3,000 payments, 3,000 journals and 1,500 contras.
            const int kind = i % 20;
            // From 100.0 to 5099.9 in steps of 0.1. Each call of next() moves the shared sequence
            // on, so adding, dropping or reordering a draw changes all the data after it.
            const double amount = 100 + next() % 50000 / 10.0;
            if (kind < 11) {  // sales 8 in 20, purchases 3 in 20
                const bool sale = kind < 8;
                const int party = static_cast<int>(next() % (sale ? 200 : 100));
                // The amount includes 18% tax, split equally in two: 1180 gives 1000 taxable and
                // 90 for each half.
                const double taxable = amount / 1.18;
                const double half = (amount - taxable) / 2;
                step(bill, {kCompany, sale ? u"SALE"_s : u"PURCHASE"_s, no, date,
                            partyCode(sale, party), taxable, half, half, amount});
                // Taken before the item line goes in, because that insert replaces the
                // connection's last row id.
                const qint64 id = db_.lastInsertRowId();
                step(item, {id, taxable, half, half});
                (sale ? sales_ : purchases_)[static_cast<size_t>(party)].push_back({id, amount});
            } else if (kind < 17) {  // receipts 4 in 20, payments 2 in 20
                const bool receipt = kind < 15;
                const int party = static_cast<int>(next() % (receipt ? 200 : 100));
                // Three in four go through one of the three banks and carry a cheque number; the
                // rest are cash with a null inst_no.
                const bool onBank = next() % 4 != 0;
                const QString bank = onBank ? u"BK%1"_s.arg(1 + next() % 3) : u"ACC_CASH"_s;
                step(pay, {kCompany, receipt ? u"RECEIPT"_s : u"PAYMENT"_s, no, date,
                           partyCode(receipt, party), bank, amount,
                           onBank ? QVariant(u"CHQ"_s + no) : QVariant()});
                const qint64 id = db_.lastInsertRowId();
                // Only bills generated earlier are in the queue, so a voucher never settles a
                // later bill, though it may settle one from a previous year.
                settle(clear, id, (receipt ? sales_ : purchases_)[static_cast<size_t>(party)],
                       amount, date);
                // Four in five bank vouchers get a clearing date 0 to 5 days on, which can fall in
                // the next year; the others get no status row.
                if (onBank && next() % 5 != 0)
                    step(status, {kCompany, bank, id,
                                  QDate::fromString(date, u"yyyy-MM-dd"_s)
                                      .addDays(static_cast<qint64>(next() % 6))
                                      .toString(u"yyyy-MM-dd"_s)});
            } else if (kind < 19) {
                step(journal, {kCompany, QString(u"JV-"_s + no), date});
                const qint64 id = db_.lastInsertRowId();
                step(line, {id, u"ACC_OFFICE_RENT"_s, u"DEBIT"_s, amount});
                step(line, {id, u"ACC_CASH"_s, u"CREDIT"_s, amount});
            } else {
                step(contra, {kCompany, QString(u"CT-"_s + no), date, u"BK%1"_s.arg(1 + next() % 3),
                              u"ACC_CASH"_s, amount});
            }
        }
        txn.commit();
        // Closed only once all vouchers are committed, and oldest first; 2025 is left open as the
        // active year.
        FinancialYearHelper::closeFinancialYear(db_, kCompany, 2023);
        FinancialYearHelper::closeFinancialYear(db_, kCompany, 2024);
    }

private:
    static QString partyCode(bool customer, int index) {
        // Must give the same codes as the ledgers made in run(): index 0 is C001 or V001, index
        // 199 is C200.
        return (customer ? u"C%1"_s : u"V%1"_s).arg(index + 1, 3, 10, QChar(u'0'));
    }

    void ledger(const QString& code, const QString& group) {
        db_.execute(u"INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                    u"group_code) VALUES (?, ?, ?, ?, ?)"_s,
                    {kCompany, code, code, code, group});
    }

    static void step(SqlStatement& st, const QVariantList& values) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so the
        // reset comes first.
        st.reset();
        st.bindAll(values);
        st.step();
    }

    // Oldest bills first; what is left over goes on account in one voucher of ten.
    void settle(SqlStatement& clear, qint64 voucherId, std::deque<Open>& open, double amount,
                const QString& date) {
        // With bills of 300 and 500 open, a voucher of 600 clears the first, takes 300 off the
        // second and leaves it at the front with 200. Remainders up to 0.01 count as settled,
        // which absorbs floating-point residue.
        while (amount > 0.01 && !open.empty()) {
            Open& bill = open.front();
            const double part = std::min(bill.rest, amount);
            step(clear, {voucherId, u"ADJUSTMENT"_s, bill.id, QVariant(), QVariant(), part});
            bill.rest -= part;
            amount -= part;
            if (bill.rest <= 0.01) open.pop_front();
        }
        if (amount > 0.01 && next() % 10 == 0)
            step(clear, {voucherId, u"ON_ACCOUNT"_s, QVariant(), u"ADV"_s, date, amount});
    }

    quint64 next() {
        // A linear congruential generator that relies on unsigned wraparound at 64 bits. The low
        // bits of such a sequence repeat quickly, so only the top 31 are returned.
        seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed_ >> 33;
    }

    SqliteDatabase& db_;
    quint64 seed_ = 42;
    std::vector<std::deque<Open>> sales_;
    std::vector<std::deque<Open>> purchases_;
};

class Fixture {
public:
    Fixture() {
        QDir(dir_.path()).mkpath(u"drive"_s);
        QDir(dir_.path()).mkpath(u"home"_s);
        // The variables must be set before the first use of DatabaseHelper below, so that paths
        // derived from them fall inside the temporary directory.
        qputenv("SystemDrive", dir_.filePath(u"drive"_s).toUtf8());
        qputenv("HOME", dir_.filePath(u"home"_s).toUtf8());
        qputenv("XDG_DATA_HOME", dir_.filePath(u"home"_s).toUtf8());
        qputenv("XDG_CONFIG_HOME", dir_.filePath(u"home"_s).toUtf8());
        template_ = dir_.filePath(u"template.db"_s);
        auto db = DatabaseHelper::instance().openDatabase(template_);
        Generator(*db).run();
        db->close();
    }

    // A fresh copy of the generated company, selected.
    void reset() {
        DatabaseHelper::resetForTests();
        const QString path = CompanyDataStore::dbPath(kCompany);
        QDir folder(CompanyDataStore::folderPath(kCompany));
        // QFile::copy does not overwrite, so the previous run's database has to go first. Clearing
        // every file also removes any SQLite journal left beside it, which must not be paired with
        // the new copy.
        for (const QString& name : folder.entryList(QDir::Files)) folder.remove(name);
        QFile::copy(template_, path);
        DatabaseHelper::instance().selectCompany(kCompany);
    }

private:
    QTemporaryDir dir_;
    QString template_;
};

Fixture& fixture() {
    // Built on first use, which both benchmarks reach with the timer paused, so generating the
    // books is not measured.
    static Fixture f;
    return f;
}

void BM_DeleteOldestYear(benchmark::State& state) {
    int vouchers = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture().reset();
        state.ResumeTiming();
        vouchers = QCoro::waitFor(FyDeleteHelper::deleteFirstYear(kCompany)).voucherCount;
    }
    state.counters["deleted_vouchers"] = vouchers;
}
// A fixed count keeps the library from choosing its own, as each iteration also costs an untimed
// reset.
BENCHMARK(BM_DeleteOldestYear)->Unit(benchmark::kMillisecond)->Iterations(3);

// The database step alone, without the backup copy.
void BM_DeleteOldestYearInDb(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fixture().reset();
        // Fetched anew after each reset and before timing resumes, so that opening the copy stays
        // out of the figure.
        auto db = DatabaseHelper::instance().database();
        state.ResumeTiming();
        benchmark::DoNotOptimize(FyDeleteHelper::deleteFirstYearInDb(*db, kCompany));
    }
}
BENCHMARK(BM_DeleteOldestYearInDb)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    // Created before the benchmarks run because QCoro::waitFor spins a Qt event loop until the
    // coroutine finishes.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
