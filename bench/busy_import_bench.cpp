// The import of the other program's books at size: 100,000 generated vouchers of every kind in
// a masters file and two voucher files (about 1 KB a voucher), read and parsed as the import
// flow reads them (BusyData::readFiles: files side by side, within one file's size), merged,
// planned and imported into an empty seeded company file (the vouchers' rows made on a second
// thread while the database's thread writes them), in a child process whose peak resident size
// (from wait4) is the memory figure. The files are written by another child first, so that the
// measuring child inherits no generator pages.
#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fakes/busy_export_generator.h"
#include "fakes/busy_export_writer.h"
#include "peak_memory.h"
#include "services/accounts/default_accounts_data.h"
#include "services/busy_import/busy_importer.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

constexpr int kVouchers = 100000;
const QString kCompany = QStringLiteral("OVCOMP001");

struct Phases {
    double parse = 0, merge = 0, import = 0;
    qint64 bytes = 0;
    int vouchers = 0;
    int ok = 0;
};

int writeFiles(const QString& dir) {
    BusyGeneratedExport gen = BusyGeneratedExport::make(4242, kVouchers);
    BusyExportWriter writer;
    for (size_t i = 0; i < gen.files.size(); ++i) {
        QFile f(dir + QStringLiteral("/export%1.xml").arg(i));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        f.write(writer.write(gen.files[i]));
    }
    return 0;
}

Phases importFiles(const QString& dir) {
    Phases p;
    auto db = DatabaseHelper::instance().openDatabase(dir + QStringLiteral("/company.db"));
    DefaultAccountsData::seedCompany(*db, kCompany);
    QElapsedTimer t;
    t.start();
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        paths.append(dir + QStringLiteral("/export%1.xml").arg(i));
        p.bytes += QFileInfo(paths.back()).size();
    }
    BusyFilesRead read = BusyData::readFiles(paths);
    if (read.failedFile >= 0) return p;
    std::vector<BusyData> parsed = std::move(read.records);
    p.parse = t.nsecsElapsed() / 1e9;
    t.restart();
    BusyData merged = BusyData::merge(std::move(parsed));
    p.vouchers = int(merged.vouchers.size());
    BusyImportPlan plan = BusyGeneratedExport::planFor(std::move(merged));
    p.merge = t.nsecsElapsed() / 1e9;
    t.restart();
    const BusyImportResult r = BusyImporter::run(*db, kCompany, plan, QStringLiteral("03ABCDE1234F1Z5"));
    p.import = t.nsecsElapsed() / 1e9;
    p.ok = r.invoices > 0 ? 1 : 0;
    return p;
}

void BM_BusyImport(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.path();
    for (auto _ : state) {
        const pid_t writer = fork();
        if (writer == 0) _exit(writeFiles(path));
        int status = 0;
        waitpid(writer, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the export files could not be written");
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            Phases p;
            try {
                p = importFiles(path);
            } catch (...) {
                p.ok = 0;
            }
            const ssize_t written = write(fds[1], &p, sizeof p);
            _exit(written == ssize_t(sizeof p) ? 0 : 1);
        }
        close(fds[1]);
        Phases p;
        const ssize_t got = read(fds[0], &p, sizeof p);
        close(fds[0]);
        rusage usage{};
        wait4(child, &status, 0, &usage);
        if (got != ssize_t(sizeof p) || !p.ok) {
            state.SkipWithError("the import failed");
            return;
        }
        const double total = p.parse + p.merge + p.import;
        state.SetIterationTime(total);
        state.counters["vouchers"] = p.vouchers;
        state.counters["export_mb"] = double(p.bytes) / (1 << 20);
        state.counters["parse_s"] = p.parse;
        state.counters["merge_plan_s"] = p.merge;
        state.counters["import_s"] = p.import;
        state.counters["vouchers_per_s"] = p.vouchers / total;
        bench::peakMemory(state, usage);
    }
}
BENCHMARK(BM_BusyImport)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
