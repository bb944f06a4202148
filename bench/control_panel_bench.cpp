// The control panel's listing of 50 companies of three years each: every company database is
// opened, its years read and closed again, its settings file compared with the preferences.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>

#include "entry/program_control_panel_sources.h"
#include "screens/company/control_panel/control_panel_state.h"
#include "services/company/company_data_store.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"

using namespace orvanta;
using namespace Qt::Literals::StringLiterals;

namespace {

// Times how long the control panel takes to list fifty companies held in a temporary folder. The
// benchmark points the environment at that folder, makeCompanies builds one database and copies it
// for the other companies, and a panel state then reloads its list in the loop. The panel needs a
// host to talk to, and this one stays mounted, ignores notices and answers every question at once
// with no or nothing, so a load cannot stop to wait for a user. The environment must be set before
// the paths are initialised and the companies made.
class QuietHost final : public ControlPanelHost {
  public:
    bool isMounted() const override { return true; }
    void notice(const QString&, PanelTone) override {}
    void changed() override {}
    QCoro::Task<bool> confirmUser(QString, QString) override { co_return false; }
    QCoro::Task<> showChangeReport(std::shared_ptr<SqliteDatabase>, QString, int) override {
        co_return;
    }
    QCoro::Task<> showClosingSummary(FyClosingResult) override { co_return; }
    QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QString, OpenFyChoice) override {
        co_return std::nullopt;
    }
    std::shared_ptr<PanelShellLink> shell() override { return nullptr; }
    void pushWelcome() override {}
    QCoro::Task<> openSetup(QString) override { co_return; }
    QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QString) override {
        co_return std::nullopt;
    }
    QCoro::Task<> showConfirmDelete(QString, QString) override { co_return; }
    QCoro::Task<bool> askDeleteFromThisComputer(bool) override { co_return false; }
    QCoro::Task<std::optional<int>> askSingleYear(SingleYearQuestion) override {
        co_return std::nullopt;
    }
    QCoro::Task<> showMessage(QString) override { co_return; }
    QCoro::Task<> showLinkFailed(QString) override { co_return; }
};

// 50 company folders made from one database copied with its identifier rewritten.
void makeCompanies(int count) {
    const QString first = u"OVCOMP001"_s;
    PreferenceStore& prefs = PreferenceStore::instance();
    // Blocks until the coroutine has finished, which is why the lambda may hold the local
    // identifier by reference. The company row and its three years are written before any copy is
    // taken, so each copy carries them too.
    QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
        first, [&first](CompanyLease& lease) -> QCoro::Task<> {
            auto db = lease.database();
            db->execute(u"INSERT INTO companies (id, name) VALUES (?, 'Company')"_s, {first});
            for (int y : {2023, 2024, 2025}) FinancialYearHelper::ensureFYExists(*db, first, y);
            FinancialYearHelper::setActiveFY(*db, first, 2025);
            co_return;
        }));
    prefs.setString(first + u"_name"_s, u"Company 1"_s);
    auto source = DatabaseHelper::instance().openDatabase(CompanyDataStore::dbPath(first));
    // Starts at 2 because the first company exists already. The number is padded to three digits,
    // so 2 gives OVCOMP002 and 50 gives OVCOMP050.
    for (int n = 2; n <= count; ++n) {
        const QString id = u"OVCOMP"_s + QString::number(n).rightJustified(3, u'0');
        const QString path = CompanyDataStore::dbPath(id);
        // VACUUM INTO writes a complete new database at the path, and SQLite refuses a target that
        // already exists with content.
        source->execute(u"VACUUM INTO ?"_s, {path});
        SqliteDatabase copy(path);
        // The copy still carries the first company's identifier. The updates have no WHERE and so
        // change every row, which is right only while each file holds a single company. Both
        // tables must change together, or the years would belong to another company than the one
        // in the file.
        copy.execute(u"UPDATE companies SET id = ?"_s, {id});
        copy.execute(u"UPDATE financial_years SET company_id = ?"_s, {id});
        prefs.setString(id + u"_name"_s, u"Company "_s + QString::number(n));
    }
}

// The library may call this function several times while it settles the number of iterations, and
// each call repeats the whole setup ahead of its loop.
void BM_ListFiftyCompaniesOfThreeYears(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv("SystemDrive", dir.filePath(u"drive"_s).toUtf8());
    qputenv("HOME", dir.filePath(u"home"_s).toUtf8());
    qputenv("XDG_DATA_HOME", dir.filePath(u"xdg"_s).toUtf8());
    qputenv("XDG_CONFIG_HOME", dir.filePath(u"xdg/config"_s).toUtf8());
    QDir().mkpath(dir.filePath(u"drive"_s));
    DesktopPaths::init();
    makeCompanies(50);
    // Declared before the panel, which is given its bare address, so the host is destroyed after
    // the local panel pointer.
    QuietHost host;
    auto panel = std::make_shared<ControlPanelState>(&host, programControlPanelSources());
    QCoro::waitFor(panel->loadCompanyData());  // the first listing writes the settings files
    for (auto _ : state) QCoro::waitFor(panel->loadCompanyData());
    // A short listing would look fast, so a row count other than 50 is reported as an error
    // instead of passing as a good time.
    if (panel->rows().size() != 50) state.SkipWithError("not every company was listed");
}
BENCHMARK(BM_ListFiftyCompaniesOfThreeYears)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The application object comes first because waitFor runs a Qt event loop, which needs one.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
