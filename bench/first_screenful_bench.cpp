// The first screenful of the reports a user opens, timed to the rows painted. Each screen is
// opened over generated books (100,000 vouchers, or ORVANTA_BENCH_VOUCHERS of them), shown at a
// fixed size on the offscreen platform (set here unless QT_QPA_PLATFORM says otherwise), and
// timed from its construction to the moment its lines' own delegate has painted the last row
// and column in sight: a wrapper takes the view's delegate, hands every paint on to it and notes
// the cells it painted. Beside each, read_ms: the same load by the screen's state alone, with no
// screen (median of three), and rows: the rows the screen shows.
// The screens: the statement of the busiest ledger over a year (it shows its first lines while
// it reads the rest; that rest runs untimed after the paint), the trial balance of the year as
// its View button loads it, the outstanding of the sundry debtors on the year's last day as the
// balance sheet opens it, the GSTR-1 summary of the year's last month as it reads itself
// when it first shows, the register of the busiest bank's uncleared payments of the year as
// the bank reconciliation's line opens it, and the depreciation schedule of a year with many
// fixed assets.
//
// The books are the ledger benchmark's (bench/cache), made on first use. They hold no fixed
// asset, so the schedule reads a company of its own made here (in the temporary home) through
// the account master's save, one asset a save, and the schedule's own run of the year.
#include <benchmark/benchmark.h>

#include <QtCore/QDate>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemDelegate>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableView>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

#include "entry/program_report_sources.h"
#include "cached_company.h"
#include "ledger_books_generator.h"
#include "peak_memory.h"
#include "reports/bankrec/bank_recon_drill_down_screen.h"
#include "reports/bankrec/bank_recon_drill_down_state.h"
#include "reports/gst/gstr1_summary_screen.h"
#include "reports/gst/gstr1_summary_state.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/ledger/ledger_view_state.h"
#include "reports/outstanding/outstanding_screen.h"
#include "reports/outstanding/outstanding_state.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "reports/trialbalance/trial_balance_state.h"
#include "screens/assets/depreciation_schedule_screen.h"
#include "screens/assets/depreciation_schedule_state.h"
#include "services/accounts/account_master_store.h"
#include "services/company/company_data_store.h"
#include "services/db/chart/default_accounts_data.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/reports/ledger_month_totals.h"
#include "services/reports/ledger_report_helper.h"
#include "utils/clock.h"
#include "utils/freed_memory.h"

using namespace orvanta;

namespace {

const QString kCompany = QStringLiteral("OVCOMP001");
const QString kFrom = QStringLiteral("2023-04-01");
const QString kTo = QStringLiteral("2024-03-31");
const QString kLastMonth = QStringLiteral("2024-03-01");
constexpr QSize kWindow(1280, 800);
// A screen that paints nothing in this long counts as failed.
constexpr int kGiveUpMs = 120000;

struct Fixture {
    QTemporaryDir dir;
    std::shared_ptr<SqliteDatabase> db;
    QString busiest;
    QString bank;  // the bank ledger with the most payments
    QString bankName;
};

Fixture& fixture() {
    static Fixture* f = [] {
        auto* made = new Fixture;
        linkCachedBooksAsCompany(made->dir.path(), QStringLiteral("ledger-books"), kCompany);
        DatabaseHelper::instance().selectCompany(kCompany);
        made->db = DatabaseHelper::instance().database();
        // The opening balances come from the month totals, as in the program once the books
        // are opened.
        LedgerMonthTotals::refresh(*made->db, kCompany);
        size_t most = 0;
        for (const QString& code : {QStringLiteral("ACC_SALES_LOCAL"), QStringLiteral("ACC_CASH")}) {
            const size_t n = LedgerReportHelper::getLedgerEntries(*made->db, code, kCompany, kFrom, kTo).size();
            if (n > most) {
                most = n;
                made->busiest = code;
            }
        }
        const std::vector<QVariantMap> bank = made->db->query(
            QStringLiteral("SELECT l.account_code, l.name_en FROM payment_voucher_master pv "
                           "JOIN ledgers l ON l.company_id = pv.company_id AND "
                           "l.account_code = pv.bank_cash_account_code "
                           "WHERE pv.company_id = ? AND l.group_code = 'GRP_BANK_ACCOUNTS' "
                           "GROUP BY 1 ORDER BY COUNT(*) DESC LIMIT 1"),
            {kCompany});
        if (!bank.empty()) {
            made->bank = bank[0].value(QStringLiteral("account_code")).toString();
            made->bankName = bank[0].value(QStringLiteral("name_en")).toString();
        }
        return made;
    }();
    return *f;
}

// Takes a view's delegate and hands every call on to it, noting when the cell at the bottom
// right of the rows in sight has been painted.
class PaintedRows final : public QAbstractItemDelegate {
  public:
    explicit PaintedRows(QAbstractItemView* view)
        : QAbstractItemDelegate(view), view_(view), own_(view->itemDelegate()) {
        view->setItemDelegate(this);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        own_->paint(painter, option, index);
        ++paints_;
        if (painted_ || index.row() != lastRowInSight() || index.column() != lastColumnInSight())
            return;
        painted_ = true;
        if (onPainted_) onPainted_();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return own_->sizeHint(option, index);
    }

    void onPainted(std::function<void()> then) { onPainted_ = std::move(then); }
    bool painted() const { return painted_; }
    int paints() const { return paints_; }

  private:
    // The part of the lines the window shows (a table the page fits to its rows may reach
    // below the window).
    QRect inSight() const { return view_->viewport()->visibleRegion().boundingRect(); }
    int lastRowInSight() const {
        const QRect seen = inSight();
        if (seen.isEmpty()) return -2;
        const QModelIndex bottom = view_->indexAt(QPoint(seen.left() + 1, seen.bottom()));
        return bottom.isValid() ? bottom.row() : view_->model()->rowCount() - 1;
    }
    int lastColumnInSight() const {
        auto* table = qobject_cast<QTableView*>(view_);
        if (!table) return 0;
        const int at = table->columnAt(inSight().right());
        return at >= 0 ? at : table->model()->columnCount() - 1;
    }

    QAbstractItemView* view_;
    QAbstractItemDelegate* own_;
    mutable bool painted_ = false;
    mutable int paints_ = 0;
    std::function<void()> onPainted_;
};

// One opening of a screen: `open` makes it (its constructor is timed), `viewOf` names its view
// of the lines, `start` does what the user does once it shows (nothing, or its View button).
// Ends at the paint of the last cell in sight; then waits untimed until `done` says the load
// has ended, and closes the screen. Returns the rows shown.
struct Opening {
    std::function<QWidget*()> open;
    std::function<QAbstractItemView*(QWidget*)> viewOf;
    std::function<void(QWidget*)> start = [](QWidget*) {};
    std::function<bool(QWidget*)> done = [](QWidget*) { return true; };
};

// `timed`: the benchmark whose clock stops at the paint (none for an untimed opening).
int openOnce(benchmark::State* timed, const Opening& how) {
    QWidget* screen = how.open();
    screen->resize(kWindow);
    QAbstractItemView* view = how.viewOf(screen);
    auto* rows = new PaintedRows(view);
    QEventLoop loop;
    rows->onPainted([&loop] { loop.quit(); });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(kGiveUpMs);
    screen->show();
    how.start(screen);
    if (!rows->painted()) loop.exec();
    if (timed) timed->PauseTiming();
    const bool painted = rows->painted();
    const int shown = view->model()->rowCount();
    while (!how.done(screen)) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    delete screen;
    QCoreApplication::processEvents();
    if (timed) timed->ResumeTiming();
    return painted ? shown : -1;
}

// The median of three runs of `read`, each giving the milliseconds to its rows.
double medianOfThree(const std::function<double()>& read) {
    std::array<double, 3> ms{read(), read(), read()};
    std::sort(ms.begin(), ms.end());
    return ms[1];
}

double msSince(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

void runOpenings(benchmark::State& state, const Opening& how, const std::function<double()>& readAlone) {
    fixture();
    // The first opening prepares what the program holds from its start (styles, fonts).
    openOnce(nullptr, how);
    int shown = 0;
    for (auto _ : state) {
        shown = openOnce(&state, how);
        if (shown < 0) {
            state.SkipWithError("the screen painted no rows");
            break;
        }
    }
    state.counters["rows"] = shown;
    state.counters["read_ms"] = medianOfThree(readAlone);
    bench::peakMemory(state);
}

void BM_StatementFirstScreenful(benchmark::State& state) {
    const auto readAlone = [] {
        // The state's own load up to its first lines, the rest read untimed.
        QElapsedTimer timer;
        timer.start();
        LedgerViewState view(programReportSources(), kCompany, fixture().busiest,
                             QStringLiteral("Busiest"), kFrom, kTo, false);
        double ms = 0;
        QObject::connect(&view, &LedgerViewState::changed, &view, [&] {
            if (ms == 0 && !view.lines().empty()) ms = msSince(timer);
        });
        QCoro::waitFor(view.load());
        return ms;
    };
    runOpenings(state,
                {.open = [] {
                     return new LedgerViewScreen(programReportSources(), kCompany,
                                                 fixture().busiest, QStringLiteral("Busiest"),
                                                 kFrom, kTo, false);
                 },
                 .viewOf = [](QWidget* s) -> QAbstractItemView* {
                     return static_cast<LedgerViewScreen*>(s)->linesView();
                 },
                 .done = [](QWidget* s) {
                     return !static_cast<LedgerViewScreen*>(s)->state().loading();
                 }},
                readAlone);
    state.SetLabel(fixture().busiest.toStdString());
}

void BM_TrialBalanceFirstScreenful(benchmark::State& state) {
    const QDate from = QDate::fromString(kFrom, Qt::ISODate);
    const QDate to = QDate::fromString(kTo, Qt::ISODate);
    runOpenings(
        state,
        {.open = [] { return new TrialBalanceScreen(programReportSources(), kCompany); },
         .viewOf = [](QWidget* s) -> QAbstractItemView* {
             return static_cast<TrialBalanceScreen*>(s)->table();
         },
         .start =
             [from, to](QWidget* s) {
                 auto* screen = static_cast<TrialBalanceScreen*>(s);
                 screen->state().setFromDate(from);
                 screen->state().setToDate(to);
                 screen->viewButton()->click();
             },
         .done = [](QWidget* s) { return !static_cast<TrialBalanceScreen*>(s)->state().loading(); }},
        [from, to] {
            QElapsedTimer timer;
            timer.start();
            TrialBalanceScreenState alone(programReportSources(), kCompany);
            alone.setFromDate(from);
            alone.setToDate(to);
            QCoro::waitFor(alone.load());
            return msSince(timer);
        });
}

void BM_OutstandingFirstScreenful(benchmark::State& state) {
    const QString debtors = QStringLiteral("GRP_SUNDRY_DEBTORS");
    runOpenings(
        state,
        {.open = [debtors] {
             return new OutstandingScreen(programReportSources(), kCompany, debtors, kTo);
         },
         .viewOf = [](QWidget* s) -> QAbstractItemView* {
             return static_cast<OutstandingScreen*>(s)->summaryTable();
         },
         .done = [](QWidget* s) { return !static_cast<OutstandingScreen*>(s)->state().busy(); }},
        [debtors] {
            QElapsedTimer timer;
            timer.start();
            OutstandingScreenState alone(programReportSources(), kCompany, debtors, kTo);
            QCoro::waitFor(alone.viewReport());
            return msSince(timer);
        });
}

void BM_Gstr1SummaryFirstScreenful(benchmark::State& state) {
    runOpenings(
        state,
        {.open = [] {
             return new Gstr1SummaryScreen(programReportSources(), kCompany, kLastMonth, kTo);
         },
         .viewOf = [](QWidget* s) -> QAbstractItemView* { return s->findChild<QTableView*>(); },
         .done = [](QWidget* s) { return !static_cast<Gstr1SummaryScreen*>(s)->state().loading(); }},
        [] {
            QElapsedTimer timer;
            timer.start();
            Gstr1SummaryScreenState alone(programReportSources(), kCompany, kLastMonth, kTo);
            QCoro::waitFor(alone.load());
            return msSince(timer);
        });
}

void BM_BankRegisterFirstScreenful(benchmark::State& state) {
    // The summary's line of the payments issued within the period: the busiest of its four.
    const auto open = [] {
        return new BankReconDrillDownScreen(kCompany, fixture().bank, fixture().bankName, kFrom,
                                            kTo, DrillFilter::paymentsWithin);
    };
    runOpenings(
        state,
        {.open = open,
         .viewOf = [](QWidget* s) -> QAbstractItemView* {
             return static_cast<BankReconDrillDownScreen*>(s)->table();
         },
         .done = [](QWidget* s) {
             return !static_cast<BankReconDrillDownScreen*>(s)->state().loading();
         }},
        [] {
            QElapsedTimer timer;
            timer.start();
            BankReconDrillDownState alone(kCompany, fixture().bank, fixture().bankName, kFrom, kTo,
                                          DrillFilter::paymentsWithin);
            QCoro::waitFor(alone.load());
            return msSince(timer);
        });
    state.SetLabel(fixture().bank.toStdString());
}

// The company of the depreciation schedule: its assets saved one by one as the account master
// saves them (held from before the year, half at 15 % and half at 40 %), then the year run by
// the schedule's own Calculate.
const QString kAssetCompany = QStringLiteral("OVASSETS1");
constexpr int kAssets = 2000;

void makeAssetCompany() {
    static bool made = false;
    if (made) return;
    made = true;
    auto save = [](SqliteDatabase& db) {
        DefaultAccountsData::seedCompany(db, kAssetCompany);
        for (int i = 0; i < kAssets; ++i) {
            LedgerAccount a;
            a.companyId = kAssetCompany;
            a.name = QStringLiteral("Machine %1").arg(i, 4, 10, QLatin1Char('0'));
            a.groupCode = QStringLiteral("GRP_FIXED_ASSETS");
            a.openingBalance = 50000.0 + 37.0 * i;
            const bool fast = i % 2 != 0;
            a.asset = FixedAssetPart{QStringLiteral("PM"),
                                     fast ? QStringLiteral("PM40") : QStringLiteral("PM15"),
                                     fast ? 40.0 : 15.0, QStringLiteral("2022-06-01T00:00:00.000"),
                                     a.openingBalance};
            AccountMasterStore::save(db, a);
        }
        return true;
    };
    QCoro::waitFor(runOnCompanyDatabase(kAssetCompany, save));
    DepreciationScheduleState calculate(programReportSources(), kAssetCompany);
    QCoro::waitFor(calculate.run());
}

void BM_DepreciationScheduleFirstScreenful(benchmark::State& state) {
    // The schedule is of the year the clock stands in.
    Clock::setFixed(QDateTime(QDate(2024, 3, 20), QTime(11, 0)));
    makeAssetCompany();
    runOpenings(
        state,
        {.open = [] { return new DepreciationScheduleScreen(programReportSources(), kAssetCompany); },
         .viewOf = [](QWidget* s) -> QAbstractItemView* {
             return static_cast<DepreciationScheduleScreen*>(s)->table();
         },
         .done = [](QWidget* s) {
             return !static_cast<DepreciationScheduleScreen*>(s)->state().loading();
         }},
        [] {
            QElapsedTimer timer;
            timer.start();
            DepreciationScheduleState alone(programReportSources(), kAssetCompany);
            QCoro::waitFor(alone.load());
            return msSince(timer);
        });
    Clock::reset();
}

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's entry sets it.
    keepFreedMemoryForReuse();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    fixture();
    // Each opening waits for the rest of its load untimed: a fixed number of them.
    using Bench = void (*)(benchmark::State&);
    const std::pair<const char*, Bench> screens[] = {
        {"BM_StatementFirstScreenful", BM_StatementFirstScreenful},
        {"BM_TrialBalanceFirstScreenful", BM_TrialBalanceFirstScreenful},
        {"BM_OutstandingFirstScreenful", BM_OutstandingFirstScreenful},
        {"BM_Gstr1SummaryFirstScreenful", BM_Gstr1SummaryFirstScreenful},
        {"BM_BankRegisterFirstScreenful", BM_BankRegisterFirstScreenful},
        {"BM_DepreciationScheduleFirstScreenful", BM_DepreciationScheduleFirstScreenful},
    };
    for (const auto& [name, fn] : screens)
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
