// The ledger engine on a generated company of 100,000 vouchers: one account's statement for a
// year, and the opening balance of every ledger at one date. Each case runs first on the
// schema's own indexes only ("SchemaIndexes") and then with the ledger indexes that every open
// adds ("LedgerIndexes"), so the two figures show what the indexes buy.
//
// Set ORVANTA_BENCH_PLANS=1 to print the query plans of the statements measured, and
// ORVANTA_BENCH_WITHOUT=<index>,<index> to leave some ledger indexes out of the second run.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <memory>

#include "ledger_books_generator.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_indexes.h"
#include "services/reports/ledger_report_helper.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    GeneratedBooks books;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        // Everything the open touches stays inside the temporary folder.
        for (const char* name : {"SystemDrive", "HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, made->dir.path().toLocal8Bit());
        made->db = DatabaseHelper::instance().openDatabase(made->dir.filePath(QStringLiteral("company.db")));
        made->books = LedgerBooksGenerator::generate(*made->db, kCompany, 100000);
        return made;
    }();
    return *f;
}

void useLedgerIndexes(bool on) {
    SqliteDatabase& db = *fixture().db;
    const QStringList without = qEnvironmentVariable("ORVANTA_BENCH_WITHOUT").split(u',', Qt::SkipEmptyParts);
    if (on) LedgerIndexes::ensure(db);
    for (const QString& name : LedgerIndexes::names()) {
        if (!on || without.contains(name))
            db.executeScript(QStringLiteral("DROP INDEX IF EXISTS ") + quoteIdentifier(name));
    }
}

void printPlan(const QString& title, const QString& account) {
    if (qEnvironmentVariableIntValue("ORVANTA_BENCH_PLANS") != 1) return;
    static QSet<QString> printed;
    if (printed.contains(title + account)) return;
    printed.insert(title + account);
    SqliteDatabase& db = *fixture().db;
    QVariantList args;
    QStringList selects;
    for (const LedgerBranch& b : LedgerReportHelper::_branches(account, kCompany)) {
        selects << b.sql + QStringLiteral(" AND ") + b.dateCol + QStringLiteral(" BETWEEN ? AND ?");
        args << b.args << QStringLiteral("2023-04-01") << QStringLiteral("2024-03-31");
    }
    std::printf("-- %s (%s)\n", qPrintable(title), qPrintable(account));
    for (const auto& row : db.query(QStringLiteral("EXPLAIN QUERY PLAN ") + selects.join(QStringLiteral(" UNION ALL ")),
                                    args))
        std::printf("   %s\n", qPrintable(row.value(QStringLiteral("detail")).toString()));
}

void statement(benchmark::State& state, bool indexes, const QString& account) {
    useLedgerIndexes(indexes);
    printPlan(indexes ? QStringLiteral("with ledger indexes") : QStringLiteral("schema indexes only"), account);
    SqliteDatabase& db = *fixture().db;
    size_t lines = 0;
    for (auto _ : state) {
        const auto rows = LedgerReportHelper::getLedgerEntries(db, account, kCompany, QStringLiteral("2023-04-01"),
                                                               QStringLiteral("2024-03-31"));
        lines = rows.size();
        benchmark::DoNotOptimize(rows.data());
    }
    state.counters["lines"] = static_cast<double>(lines);
}

void openingOfEveryLedger(benchmark::State& state, bool indexes) {
    useLedgerIndexes(indexes);
    SqliteDatabase& db = *fixture().db;
    const QStringList& ledgers = fixture().books.allLedgers;
    for (auto _ : state) {
        double sum = 0;
        for (const QString& code : ledgers)
            sum += LedgerReportHelper::getOpeningBalance(db, code, kCompany, QStringLiteral("2024-04-01"));
        benchmark::DoNotOptimize(sum);
    }
    state.counters["ledgers"] = static_cast<double>(ledgers.size());
}

void registerAll() {
    const Fixture& f = fixture();
    for (const bool on : {false, true}) {
        const std::string tag = on ? "LedgerIndexes" : "SchemaIndexes";
        const std::pair<const char*, QString> accounts[] = {{"Customer", f.books.customers.front()},
                                                            {"Bank", f.books.banks.front()},
                                                            {"Sales", QStringLiteral("ACC_SALES_LOCAL")},
                                                            {"Rent", QStringLiteral("ACC_OFFICE_RENT")}};
        for (const auto& [label, code] : accounts) {
            benchmark::RegisterBenchmark(("BM_StatementForAYear/" + tag + "/" + label).c_str(),
                                         [on, code = code](benchmark::State& s) { statement(s, on, code); })
                ->Unit(benchmark::kMillisecond);
        }
        benchmark::RegisterBenchmark(("BM_OpeningBalanceOfEveryLedger/" + tag).c_str(),
                                     [on](benchmark::State& s) { openingOfEveryLedger(s, on); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
