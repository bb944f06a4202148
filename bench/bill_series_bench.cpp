// Whether a bill series is named by any bill, on a company of 100,000 bills none of which names
// it (every bill's snapshot names another series, or none, or is damaged).
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/bills/bill_series_store.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCompany = u"OVCOMP001"_s;

// The static's initializer fills the in-memory database on the first call, and later calls hand
// back the same one, so the rows are inserted once per process.
std::shared_ptr<SqliteDatabase> books() {
    static std::shared_ptr<SqliteDatabase> db = [] {
        auto d = DatabaseHelper::instance().openDatabase(u":memory:"_s);
        SqlTransaction txn(*d);
        SqlStatement bill(*d,
                          u"INSERT INTO invoice_master (company_id, voucher_type, invoice_no, "
                          u"invoice_date, account_code, company_state_code, "
                          u"customer_state_code, supply_type, taxable_amount, cgst_total, "
                          u"sgst_total, igst_total, grand_total, company_snapshot_json) VALUES "
                          u"(?, 'SALE', ?, '2025-05-01', 'C1', '03', '03', 'B2B', 0, 0, 0, 0, "
                          u"0, ?)"_s);
        for (int i = 0; i < 100000; ++i) {
            // The test for 10 comes first, so i = 30, a multiple of both, gets the cut-off JSON.
            // Over the loop that makes 10,000 damaged snapshots, 30,000 without a seriesId and
            // 60,000 naming S21, which begins with the S2 looked for but must not match it.
            const QString snapshot = i % 10 == 0  ? u"{\"name\":\"x\""_s
                                     : i % 3 == 0 ? u"{\"name\":\"x\"}"_s
                                                  : u"{\"name\":\"x\",\"seriesId\":\"S21\"}"_s;
            bill.bindAll({kCompany, QString::number(i), snapshot});
            bill.step();
            // The one prepared statement serves every row, and SQLite refuses new bindings on a
            // stepped statement until it is reset.
            bill.reset();
        }
        txn.commit();
        // json_extract raises an error on malformed JSON, so the CASE lets only valid snapshots
        // reach it; the damaged ones give NULL, which equals nothing.
        for (const auto& row :
             d->query(u"EXPLAIN QUERY PLAN SELECT id FROM invoice_master WHERE company_id = ? AND "
                      u"CASE WHEN json_valid(company_snapshot_json) THEN "
                      u"json_extract(company_snapshot_json, '$.seriesId') END = ? LIMIT 1"_s,
                      {kCompany, u"S2"_s}))
            qInfo().noquote() << "plan:" << row.value(u"detail"_s).toString();
        return d;
    }();
    return db;
}

void BM_SeriesUnusedAmong100kBills(benchmark::State& state) {
    // Fetched ahead of the loop to keep the inserts out of the timing.
    auto db = books();
    for (auto _ : state) benchmark::DoNotOptimize(BillSeriesStore::isUsed(*db, kCompany, u"S2"_s));
}
BENCHMARK(BM_SeriesUnusedAmong100kBills)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
