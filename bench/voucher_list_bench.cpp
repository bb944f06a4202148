// The voucher list on big books: from the call to the grouped entries for every type of the
// generated 100,000-voucher company, and a worst case of 100,000 sale bills over three bill
// series, with the chip change that regroups them.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include "cached_company.h"
#include "ledger_books_generator.h"
#include "services/company/company_data_store.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/vouchers/bills/bill_series_store.h"
#include "vouchers/common/list/voucher_list_state.h"

using namespace orvanta;

namespace {

// Times how long a voucher list takes to load and group its entries, on generated books one
// voucher type at a time and on a book of 100,000 sale bills. Both databases are built once behind
// fixture(), which main calls before the run so that the building stays out of the figures. Two
// cases load a new list in each iteration, while the chip case loads one list up front and times
// only the filter change and the regrouping.
const QString kCompany = QStringLiteral("OVCOMP001");
const QString kSeries = QStringLiteral("OVCOMP002");

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> books;   // the generated company
    std::shared_ptr<SqliteDatabase> series;  // 100,000 sale bills over three series
};

// The first call builds the fixture and later calls return the same one. It is never deleted, so
// its database handles are held until the process ends.
Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("ledger-books"), kCompany);
        DatabaseHelper::instance().selectCompany(kCompany);
        made->books = DatabaseHelper::instance().database();

        made->series = DatabaseHelper::instance().openDatabase(
            made->dir.filePath(QStringLiteral("series.db")));
        for (const char* id : {"S2", "S3"}) {
            BillSeries s;
            s.id = QString::fromLatin1(id);
            s.name = QStringLiteral("Shop ") + s.id;
            BillSeriesStore::save(kSeries, s);
        }
        // One transaction spans all the inserts; without it SQLite would commit each of the
        // 100,000 rows by itself, which is far slower.
        SqlTransaction tx(*made->series);
        SqlStatement insert(
            *made->series,
            QStringLiteral("INSERT INTO invoice_master (company_id, voucher_type, "
                           "invoice_no, invoice_date, account_code, company_state_code, "
                           "customer_state_code, supply_type, taxable_amount, "
                           "cgst_total, sgst_total, igst_total, round_off, "
                           "grand_total, company_snapshot_json, is_cancelled) "
                           "VALUES (?, 'SALE', ?, ?, 'CUST', '03', '03', 'B2B', "
                           "0, 0, 0, 0, 0, ?, ?, 0)"));
        // The first snapshot has no seriesId. The three take turns by i % 3, so it gets 33,334
        // bills and the others 33,333 each.
        const QString snaps[] = {QStringLiteral("{\"name\":\"Own\"}"),
                                 QStringLiteral("{\"seriesId\":\"S2\",\"name\":\"Shop S2\"}"),
                                 QStringLiteral("{\"seriesId\":\"S3\",\"name\":\"Shop S3\"}")};
        const QDate start(2022, 4, 1);
        // Ninety bills share a day and the amounts run from 100 to 1096. Bill 200, for example, is
        // dated 3 April 2022 (200 / 90 = 2 days on), totals 300 and takes the S3 snapshot.
        for (int i = 0; i < 100000; ++i) {
            // SQLite refuses new bindings on a statement that has run until it is reset.
            insert.reset();
            insert.bindAll({kSeries, QString(QStringLiteral("S-") + QString::number(i)),
                            start.addDays(i / 90).toString(Qt::ISODate), 100.0 + i % 997,
                            snaps[i % 3]});
            while (insert.step()) {
            }
        }
        tx.commit();
        return made;
    }();
    return *f;
}

// The benchmark keeps only the pointer `type` until it runs, so the text must outlive the
// registration; main passes string literals.
void BM_ListOfType(benchmark::State& st, const char* type) {
    Fixture& f = fixture();
    size_t shown = 0;
    for (auto _ : st) {
        VoucherListState list;
        list.load(*f.books, kCompany, QString::fromLatin1(type));
        const auto groups = list.groups(AppLanguage::english);
        benchmark::DoNotOptimize(groups.data());
        shown = list.entries().size();
    }
    st.counters["entries"] = double(shown);
}

void BM_SaleBillsOverThreeSeries(benchmark::State& st) {
    Fixture& f = fixture();
    for (auto _ : st) {
        VoucherListState list;
        list.load(*f.series, kSeries, QStringLiteral("SALE"));
        const auto groups = list.groups(AppLanguage::english);
        benchmark::DoNotOptimize(groups.data());
    }
}

void BM_ChipChange(benchmark::State& st) {
    Fixture& f = fixture();
    VoucherListState list;
    list.load(*f.series, kSeries, QStringLiteral("SALE"));
    // Neighbours differ, also from the last back to the first, so each iteration after the first
    // sets a filter other than the one before it.
    const QString filters[] = {QStringLiteral("S2"), QString(), QStringLiteral("S3")};
    int i = 0;
    for (auto _ : st) {
        list.setFilter(filters[i++ % 3]);
        const auto groups = list.groups(AppLanguage::english);
        benchmark::DoNotOptimize(groups.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Without this call the first benchmark to run would build the fixture inside its own
    // function.
    fixture();
    for (const char* type : {"SALE", "PURCHASE", "CREDIT_NOTE", "DEBIT_NOTE", "PAYMENT", "RECEIPT",
                             "CONTRA", "JOURNAL"})
        benchmark::RegisterBenchmark((std::string("BM_ListOfType/") + type).c_str(), BM_ListOfType,
                                     type)
            ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaleBillsOverThreeSeries", BM_SaleBillsOverThreeSeries)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ChipChange", BM_ChipChange)->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
