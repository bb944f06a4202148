// Spreadsheets at size: a 10,000-row, 14-column accounts sheet (shared strings) read back; a
// member of 1 GiB of blanks (about 1 MB deflated) refused, its directory telling the truth or
// claiming 1 KB, with the peak memory of a child process that does nothing but read it (against
// twice the member cap of 64 MiB); a 24 MB CSV of 600,000 rows of three cells and a workbook of
// the same cells read, the child's peak against ten times the CSV; the
// master import's parse and plan of 10,000 accounts and 10,000 items against a company of 2,000
// ledgers, their run as new rows, and one search keystroke on the review state over them.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <cstring>

#include "fakes/zip_bomb.h"
#include "peak_memory.h"
#include "screens/imports/master_import_state.h"
#include "services/accounts/default_accounts_data.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/master_import/master_importer.h"
#include "utils/files/sheet_file.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kSheetBenchCo = QStringLiteral("OVCOMP001");

SheetTable accountsSheet(int rows) {
    SheetTable t{
        QStringLiteral("Accounts"),
        {QStringList{QStringLiteral("Name"), QStringLiteral("Group"),
                     QStringLiteral("Opening Balance"), QStringLiteral("Dr/Cr"),
                     QStringLiteral("Address"), QStringLiteral("City"), QStringLiteral("State"),
                     QStringLiteral("PIN"), QStringLiteral("GSTIN"), QStringLiteral("PAN"),
                     QStringLiteral("Mobile"), QStringLiteral("Email"),
                     QStringLiteral("Bank Account No"), QStringLiteral("IFSC")}}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back(
            {QStringLiteral("Party %1").arg(i), QStringLiteral("Sundry Debtors"),
             QString::number(1000 + i), i % 2 ? QStringLiteral("Dr") : QStringLiteral("Cr"),
             QStringLiteral("Shop %1, Main Road").arg(i), QStringLiteral("Ludhiana"),
             QStringLiteral("Punjab"), QStringLiteral("141001"), QString(),
             QStringLiteral("ABCDE1234F"), QStringLiteral("98100%1").arg(i, 5, 10, QChar(u'0')),
             QStringLiteral("p%1@example.com").arg(i), QStringLiteral("5010%1").arg(i),
             QStringLiteral("HDFC0001234")});
    return t;
}

SheetTable itemsSheet(int rows) {
    SheetTable t{
        QStringLiteral("Items"),
        {QStringList{QStringLiteral("Item Name"), QStringLiteral("Unit"), QStringLiteral("HSN"),
                     QStringLiteral("GST %"), QStringLiteral("Sale Price")}}};
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({QStringLiteral("Item %1").arg(i), QStringLiteral("PCS"),
                          QStringLiteral("7318"), QStringLiteral("18"),
                          QString::number(10 + i % 90)});
    return t;
}

void BM_SheetReadTenThousandRows(benchmark::State& state) {
    const QByteArray book = SheetFile::writeXlsx({accountsSheet(10000)});
    size_t rows = 0;
    for (auto _ : state) {
        const std::vector<SheetTable> sheets = SheetFile::read(book);
        rows = sheets.front().rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    bench::peakMemory(state);
}

using test::claimSize;

constexpr const char* kChildReadFlag = "--read-sheet-only";

// What a child process that does nothing but read the file gave: refused; the peak resident
// memory wait4 reports for it; and the high-water mark of its own image (VmHWM), which it
// prints. Linux carries the spawning process's high-water mark across the exec into wait4's
// figure, so that one is never below this benchmark's own peak; VmHWM starts afresh.
struct ChildRead {
    bool refused = false;
    bool read = false;
    double waitPeakMb = 0;
    double ownPeakMb = 0;
};

ChildRead readInChild(const QByteArray& path) {
    char* const argv[] = {const_cast<char*>("sheet_import_bench"),
                          const_cast<char*>(kChildReadFlag), const_cast<char*>(path.constData()),
                          nullptr};
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    QByteArray printed;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) printed.append(buffer, n);
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return {};
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0,
            WIFEXITED(status) && WEXITSTATUS(status) == 1, double(usage.ru_maxrss) / 1024.0,
            printed.trimmed().toDouble() / 1024.0};
}

// The child's whole work: 0 when the file is refused, 1 when it reads, 2 when it cannot be
// opened; it prints its VmHWM in KiB.
int childRead(const char* path) {
    int code = 2;
    QFile f(QString::fromLocal8Bit(path));
    if (f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        try {
            SheetFile::read(bytes);
            code = 1;
        } catch (const SheetFormatError&) {
            code = 0;
        }
    }
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            std::printf("%s\n", line.mid(6).trimmed().split(' ').front().constData());
    return code;
}

void bombRefused(benchmark::State& state, bool directoryLies) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("bomb.xlsx")));
    if (!test::writeBlankWorkbook(path, zip_uint64_t(1) << 30)) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadWrite);
    QByteArray bomb = f.readAll();
    if (directoryLies) {
        claimSize(bomb, 1024);
        f.seek(0);
        f.write(bomb);
    }
    f.close();
    bool refused = false;
    for (auto _ : state) {
        try {
            SheetFile::read(bomb);
        } catch (const SheetFormatError&) {
            refused = true;
        }
    }
    const ChildRead child = readInChild(path);
    state.counters["refused"] = refused && child.refused ? 1 : 0;
    state.counters["deflated_kb"] = double(bomb.size()) / 1024.0;
    state.counters["child_wait4_peak_mb"] = child.waitPeakMb;
    state.counters["child_own_peak_mb"] = child.ownPeakMb;
    state.counters["child_within_2x_cap"] =
        child.ownPeakMb > 0 && child.ownPeakMb <= 2 * 64 ? 1 : 0;
}

void BM_SheetBombRefused(benchmark::State& state) {
    bombRefused(state, false);
}
void BM_SheetBombRefusedDirectoryLies(benchmark::State& state) {
    bombRefused(state, true);
}

// Rows of a party's name, its group and a balance: 600,000 are about 24 MB as CSV.
SheetTable bigSheet(int rows) {
    SheetTable t{QStringLiteral("Accounts"), {}};
    t.rows.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i)
        t.rows.push_back({QStringLiteral("Party %1 Traders").arg(i, 6, 10, QChar(u'0')),
                          QStringLiteral("Debtors"),
                          QString::number(100000 + (qint64(i) * 7919) % 900000) + QStringLiteral(".25")});
    return t;
}

QByteArray csvOf(const SheetTable& t) {
    QByteArray out;
    for (const QStringList& row : t.rows) {
        out += row.join(u',').toUtf8();
        out += '\n';
    }
    return out;
}

// Reads `bytes` (written to a file for the child) three times in this process and once in a
// child that does nothing else; the peak is the child's own, set beside ten times `base`.
void bigRead(benchmark::State& state, const QByteArray& bytes, double baseMb,
             const char* fileName) {
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QString::fromLatin1(fileName)));
    QFile f(QString::fromLocal8Bit(path));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    f.close();
    size_t cells = 0;
    for (auto _ : state) {
        const std::vector<SheetTable> sheets = SheetFile::read(bytes);
        cells = 0;
        for (const QStringList& row : sheets.front().rows) cells += size_t(row.size());
        benchmark::DoNotOptimize(cells);
    }
    const ChildRead child = readInChild(path);
    state.counters["cells"] = double(cells);
    state.counters["file_mb"] = double(bytes.size()) / 1e6;
    state.counters["goal_ms"] = 3000;
    state.counters["child_own_peak_mb"] = child.ownPeakMb;
    state.counters["goal_peak_mb"] = 10 * baseMb;
    state.counters["child_read"] = child.read ? 1 : 0;
}

void BM_SheetReadBigCsv(benchmark::State& state) {
    const QByteArray csv = csvOf(bigSheet(600000));
    bigRead(state, csv, double(csv.size()) / (1024.0 * 1024.0), "big.csv");
}

// The same cells as a workbook, its peak held to ten times the CSV of them (the workbook's own
// bytes are deflated); its worksheet is some 89 MB inflated, streamed into the reader.
void BM_SheetReadBigWorkbook(benchmark::State& state) {
    const SheetTable sheet = bigSheet(600000);
    const double csvMb = double(csvOf(sheet).size()) / (1024.0 * 1024.0);
    bigRead(state, SheetFile::writeXlsx({sheet}), csvMb, "big.xlsx");
}

struct ImportBooks {
    DbTestEnv env;
    std::shared_ptr<SqliteDatabase> db;
    std::vector<SheetTable> sheets{accountsSheet(10000), itemsSheet(10000)};
    UnitTable units = MasterImporter::parseUnits(QStringLiteral("code,name\n"));

    ImportBooks() {
        QFile unitFile(QStringLiteral(ORVANTA_SOURCE_DIR "/assets/data/unit_master.csv"));
        unitFile.open(QIODevice::ReadOnly);
        env.writeDataFile(QStringLiteral("unit_master.csv"), unitFile.readAll());
        DatabaseHelper::instance().selectCompany(kSheetBenchCo);
        db = DatabaseHelper::instance().database();
        DefaultAccountsData::seedCompany(*db, kSheetBenchCo);
        SqlTransaction txn(*db, TransactionMode::Immediate);
        for (int i = 0; i < 2000; ++i)
            db->execute(
                QStringLiteral("INSERT INTO ledgers (company_id, account_code, name_en, "
                               "name_hi, group_code, opening_balance) VALUES (?, ?, ?, ?, "
                               "'GRP_SUNDRY_DEBTORS', 0)"),
                {kSheetBenchCo, QStringLiteral("BL%1").arg(i),
                 QStringLiteral("Party %1").arg(i * 5), QStringLiteral("Party %1").arg(i * 5)});
        txn.commit();
    }
};

ImportBooks& importBooks() {
    static ImportBooks books;
    return books;
}

void BM_MasterParseAndPlan(benchmark::State& state) {
    ImportBooks& b = importBooks();
    size_t rows = 0;
    for (auto _ : state) {
        const MasterImportPlan plan = MasterImporter::buildPlan(
            *b.db, kSheetBenchCo, MasterImporter::parse(b.sheets), true, b.units);
        rows = plan.accounts.size() + plan.items.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    bench::peakMemory(state);
}

// Each run writes the new rows and takes them out again untimed, so every run is the same.
void BM_MasterImportRun(benchmark::State& state) {
    ImportBooks& b = importBooks();
    const MasterImportPlan plan = MasterImporter::buildPlan(
        *b.db, kSheetBenchCo, MasterImporter::parse(b.sheets), true, b.units);
    int saved = 0;
    for (auto _ : state) {
        const MasterImportResult r = MasterImporter::run(*b.db, kSheetBenchCo, plan, true);
        saved = r.newAccounts + r.updatedAccounts + r.newItems;
        state.PauseTiming();
        b.db->execute(QStringLiteral("DELETE FROM ledgers WHERE account_code LIKE 'USR_ACC_%'"));
        b.db->execute(QStringLiteral("DELETE FROM items"));
        b.db->execute(QStringLiteral("DELETE FROM sync_log"));
        state.ResumeTiming();
    }
    state.counters["saved"] = saved;
    bench::peakMemory(state);
}

struct NoDialogs final : MasterImportDialogs {
    QString path;
    QCoro::Task<std::optional<QString>> chooseFileToOpen() override { co_return path; }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<> showMessage(QString, bool) override { co_return; }
    QCoro::Task<std::optional<QString>> pick(QString, std::vector<Option>, bool) override {
        co_return std::nullopt;
    }
};

// One keystroke in the review's search: the rows listed again under the filter, and the texts
// of the rows a screen shows.
void BM_MasterReviewKeystroke(benchmark::State& state) {
    ImportBooks& b = importBooks();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("masters.xlsx"));
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    out.write(SheetFile::writeXlsx(b.sheets));
    out.close();
    auto dialogs = std::make_unique<NoDialogs>();
    dialogs->path = file;
    MasterImportScreenState st(kSheetBenchCo, std::move(dialogs));
    QCoro::waitFor(st.chooseFile());
    const QString keys[] = {QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("party 1"),
                            QStringLiteral("party 12")};
    size_t i = 0;
    for (auto _ : state) {
        st.setSearch(keys[i++ % 4]);
        for (size_t r = 0; r < std::min<size_t>(15, st.shownAccounts().size()); ++r)
            benchmark::DoNotOptimize(st.accountRow(st.shownAccounts()[r]).remark);
    }
    state.counters["accounts"] = st.hasPlan() ? double(st.plan()->accounts.size()) : 0;
    bench::peakMemory(state);
}

}  // namespace

BENCHMARK(BM_SheetReadTenThousandRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SheetBombRefused)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SheetBombRefusedDirectoryLies)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SheetReadBigCsv)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SheetReadBigWorkbook)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MasterParseAndPlan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MasterImportRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MasterReviewKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kChildReadFlag) == 0) return childRead(argv[2]);
    if (qEnvironmentVariableIsEmpty("ORVANTA_SOURCE_DIR"))
        qputenv("ORVANTA_SOURCE_DIR", ORVANTA_SOURCE_DIR);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
