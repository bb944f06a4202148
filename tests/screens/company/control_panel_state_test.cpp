// The control panel's state on a temporary data root with real company databases, a fixed
// clock, and fakes for the user check, the shell, the dialogs and the drive.
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFuture>
#include <QtCore/QPromise>
#include <QtCore/QTimer>

#include <set>

#include "entry/program_control_panel_sources.h"
#include "fakes/own_company.h"
#include "fakes/utf8_text.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/app_test_fixture.h"
#include "screens/company/control_panel/control_panel_state.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/ledger_indexes.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/helpers/helper_process.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/active_company.h"
#include "utils/clock.h"
#include "utils/data_error.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// A shell that writes what it is told into the log of the host, so that one list shows the order
// of the steps across both. It reports itself alive throughout.
class FakeShell final : public PanelShellLink {
  public:
    // Borrowed from the test, which points it at host.log. It must be set before the panel calls
    // the shell, since the calls below write through it unchecked.
    QStringList* log = nullptr;
    // The company the shell has open; empty for none. Editing this one needs no password and
    // leaves its lock alone.
    QString openId;
    bool alive() const override { return true; }
    QString openCompanyId() const override { return openId; }
    // Records the active company and both tax flags as they stand at the moment of the call. The
    // log then proves that they were refreshed before the shell was told, and not just at some
    // time.
    QCoro::Task<> companyOpened() override {
        *log << s("opened ") + ActiveCompany::id() + s(" gst=") +
                    QString::number(isGstApplicableNotifier().value()) + s(" tds=") +
                    QString::number(isTdsApplicableNotifier().value());
        co_return;
    }
    QCoro::Task<> companyDeleted(QString id) override {
        *log << s("deleted ") + id;
        co_return;
    }
    QCoro::Task<> restoreOpenCompanyPrefs() override {
        *log << s("restore");
        co_return;
    }
};

// Stands in for the screen: each dialog answers at once from a field the test sets, and most steps
// leave a line in `log`. An empty optional means that the user closed the dialog without choosing.
class FakeHost final : public ControlPanelHost {
  public:
    QStringList log;
    std::vector<std::pair<QString, PanelTone>> notices;
    QStringList reasons;
    QStringList messages;
    bool mounted = true;
    bool userPasses = true;
    std::optional<FyAnswer> yearAnswer;
    std::optional<DeleteKind> kindAnswer;
    bool pressDelete = true;  // the confirmation's Delete
    bool localOnly = false;
    // The default picks the last year: with 2024 and 2025 in the books, the deletion tests see
    // 2025 go.
    std::optional<int> singleYearAnswer = 1;
    // Kept so that a test can tell that the question was put, as askSingleYear writes nothing to
    // the log.
    std::optional<SingleYearQuestion> question;
    std::shared_ptr<FakeShell> shellLink;
    // Weak, so that the host does not keep an old state alive when make() replaces it.
    std::weak_ptr<ControlPanelState> state;
    // Runs while the set-up is open, the one moment at which a test can look at a lock that is
    // released again afterwards.
    std::function<void()> duringSetup;

    bool isMounted() const override { return mounted; }
    void notice(const QString& text, PanelTone tone) override { notices.emplace_back(text, tone); }
    // Each progress line as the screen would draw it, once per change.
    QStringList progress;
    // changed() may come many times with the same text. A line is stored when it is not empty and
    // differs from the last one, so a test can compare the first and last lines without counting
    // repaints.
    void changed() override {
        const auto st = state.lock();
        const QString line = st ? st->progressLine() : QString();
        if (!line.isEmpty() && (progress.isEmpty() || progress.back() != line)) progress << line;
    }
    // The check is logged whether it passes or not, so a log that ends in "confirm" means that the
    // refusal stopped everything after it.
    QCoro::Task<bool> confirmUser(QString, QString reason) override {
        reasons << reason;
        log << s("confirm");
        co_return userPasses;
    }
    QCoro::Task<> showChangeReport(std::shared_ptr<SqliteDatabase>, QString, int year) override {
        log << s("report ") + QString::number(year);
        co_return;
    }
    QCoro::Task<> showClosingSummary(FyClosingResult r) override {
        log << s("summary ") + QString::number(r.fyStartYear);
        co_return;
    }
    // The choice offered is not kept; tests of its contents call openFyChoice directly.
    QCoro::Task<std::optional<FyAnswer>> chooseOpenYear(QString, OpenFyChoice) override {
        log << s("choose");
        co_return yearAnswer;
    }
    std::shared_ptr<PanelShellLink> shell() override { return shellLink; }
    void pushWelcome() override { log << s("welcome"); }
    QCoro::Task<> openSetup(QString id) override {
        log << s("setup ") + id;
        if (duringSetup) duringSetup();
        co_return;
    }
    QCoro::Task<std::optional<DeleteKind>> askDeleteKind(QString) override {
        log << s("kind?");
        co_return kindAnswer;
    }
    // Plays the confirmation dialog, which calls back into the state when Delete is pressed. With
    // pressDelete off it returns as a closed dialog would, and nothing is deleted. The result of
    // runDeletion is logged, so a test can tell a finished deletion from one that stopped on the
    // way.
    QCoro::Task<> showConfirmDelete(QString id, QString name) override {
        log << s("confirm-delete ") + id;
        if (!pressDelete) co_return;
        // The shared pointer is held across the co_await, so the state lives until its deletion
        // has returned.
        auto st = state.lock();
        const bool done = co_await st->runDeletion(id, name);
        log << (done ? s("deletion done") : s("deletion stopped"));
    }
    // The log keeps apart the two reasons for asking: a backup that is shared and one that could
    // not be deleted.
    QCoro::Task<bool> askDeleteFromThisComputer(bool shared) override {
        log << (shared ? s("drive? shared") : s("drive? failed"));
        co_return localOnly;
    }
    QCoro::Task<std::optional<int>> askSingleYear(SingleYearQuestion q) override {
        question = q;
        co_return singleYearAnswer;
    }
    QCoro::Task<> showMessage(QString text) override {
        messages << text;
        co_return;
    }
    QCoro::Task<> showLinkFailed(QString reason) override {
        log << s("link failed: ") + reason;
        co_return;
    }
};

// A drive whose answers the test sets; linking waits for `gate` to finish when one is set (a
// future, not QTimer::timeout: a private signal's tag reaches an awaiting lambda as a null
// reference).
class FakeDrive final : public DriveSyncService {
  public:
    // What getStatus answers. Linking and taking over change it, as they would on a real drive, so
    // a status read after them shows their effect.
    DriveSyncStatus status;
    DriveDeleteResult deleteResult = DriveDeleteResult::notLinked;
    // Empty means that linking failed; the reason is then taken from linkReason.
    std::optional<QString> linkAnswer;
    QString linkReason;
    std::optional<QFuture<void>> gate;
    int statusCalls = 0;
    int linkCalls = 0;
    QStringList uploads;

    QCoro::Task<DriveSyncStatus> getStatus(QString) override {
        ++statusCalls;
        co_return status;
    }
    QCoro::Task<std::optional<QString>> linkAccountForCompany(QString) override {
        ++linkCalls;
        // Cleared before the wait, so that a reason from an earlier attempt does not show while
        // this one runs.
        setLastLinkError(QString());
        if (gate) {
            // A copy in the coroutine's own frame shares the state of the future, so the wait does
            // not hang on the member, which a test may reset.
            QFuture<void> opened = *gate;
            co_await opened;
        }
        setLastLinkError(linkReason);
        // Linking counts when an account comes back; a failed attempt leaves the status as it was.
        if (linkAnswer) status.linked = true;
        co_return linkAnswer;
    }
    QCoro::Task<DriveDeleteResult> deleteCompanyBackup(QString) override { co_return deleteResult; }
    QCoro::Task<bool> uploadFullSnapshot(QString, QString reason) override {
        uploads << reason;
        co_return true;
    }
    bool takeOverAnswer = true;
    int takeOvers = 0;
    QCoro::Task<bool> takeOverBackup(QString) override {
        ++takeOvers;
        // An accepted take-over removes the stop, so the next status shows a drive that works. A
        // refused one leaves the stop, and the card must go on offering the button.
        if (takeOverAnswer) status.stop = DriveSyncStop::none;
        co_return takeOverAnswer;
    }
};

class ControlPanelStateTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // No code list: each new company database then takes the small fallback sample
        // instead of the whole HSN/SAC file, which nothing here reads.
        AppDataStore::setAssetsFolder(temp_.path());
        // Opened databases and the selected company belong to the process, so they are dropped
        // before this test makes its own.
        DatabaseHelper::resetForTests();
        // Answers every call with true and records it; erasedKeys() reads the record to see which
        // logins a deletion removed.
        fakes_.fake("secure_storage", [](const std::string&, const Json&) { return Json(true); });
        // 10 January 2026 at noon lies before 15 March, so no next year is offered unless a test
        // moves the clock. The name of a backup copy carries this time too, as 20260110_120000.
        Clock::setFixed(QDateTime(QDate(2026, 1, 10), QTime(12, 0)));
        prefs();
        auto d = std::make_unique<FakeDrive>();
        // The service takes over the fake below, so a plain pointer is kept for setting its
        // answers. It is valid until resetForTests in TearDown.
        drive = d.get();
        DriveSyncService::setInstance(std::move(d));
    }
    void TearDown() override {
        // The state goes first because it uses the drive, the databases and the clock that are
        // reset after it.
        state.reset();
        DriveSyncService::resetForTests();
        DatabaseHelper::resetForTests();
        Clock::reset();
        AppTestFixture::TearDown();
    }
    // Makes a new state and lets go of the one before, which a test uses to start again on the
    // same companies. Nothing is loaded yet. A test that wants to watch or break one step passes a
    // changed copy of the defaults.
    std::shared_ptr<ControlPanelState> make(
        ControlPanelState::Steps steps = ControlPanelState::Steps::defaults()) {
        state = std::make_shared<ControlPanelState>(&host, programControlPanelSources(),
                                                    std::move(steps));
        // showConfirmDelete and changed() reach the state through this, so it has to follow every
        // replacement.
        host.state = state;
        return state;
    }
    void load() { QCoro::waitFor(state->loadCompanyData()); }

    // A company with `years` (the last one active unless `active` says), `closed` marked closed.
    void company(const QString& id, const QString& name, std::vector<int> years,
                 std::optional<int> active = std::nullopt, const std::vector<int>& closed = {},
                 const QString& gstin = {}) {
        prefs().setString(id + s("_name"), name);
        if (!gstin.isEmpty()) prefs().setString(id + s("_gstin"), gstin);
        // Without years there is no active one either, which leaves a company that the listing
        // must give a year itself.
        if (!active && !years.empty()) active = years.back();
        QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
            id, [&](CompanyLease& lease) -> QCoro::Task<> {
                auto db = lease.database();
                db->execute(s("INSERT INTO companies (id, name) VALUES (?, ?)"), {id, name});
                for (int y : years) FinancialYearHelper::ensureFYExists(*db, id, y);
                // The comparison yields 1 for the one year and 0 for the rest, so a single
                // statement keeps exactly one active. It is written directly because setActiveFY
                // can also close a year, and here only the years in `closed` may be closed.
                if (active)
                    db->execute(s("UPDATE financial_years SET is_active = (fy_start_year = ?) "
                                  "WHERE company_id = ?"),
                                {*active, id});
                for (int y : closed)
                    db->execute(s("UPDATE financial_years SET is_closed = 1 WHERE company_id = ? "
                                  "AND fy_start_year = ?"),
                                {id, y});
                co_return;
            }));
    }
    // Start years of the company's rows, newest first, and the active one.
    std::pair<QString, int> yearsOf(const QString& id) {
        // A closed year gets a "c" after it: "2026,2025c" with 2026 means that 2026 is open and
        // active and 2025 is closed. The number is 0 when no year is active.
        return QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
            id, [id](CompanyLease& lease) -> QCoro::Task<std::pair<QString, int>> {
                auto db = lease.database();
                QStringList all;
                for (const auto& r : FinancialYearHelper::getAllFYs(*db, id))
                    all << r.value(s("fy_start_year")).toString() +
                               (r.value(s("is_closed")).toInt() ? s("c") : s(""));
                co_return std::pair{all.join(u','),
                                    FinancialYearHelper::getActiveFYStartYear(*db, id).value_or(0)};
            }));
    }
    // The keys come in the order in which they were erased, so comparing the list checks the order
    // as well.
    QStringList erasedKeys() const {
        QStringList keys;
        for (const auto& c : fakes_.calls())
            if (c.plugin == "secure_storage" && c.method == "erase")
                keys << QString::fromStdString(c.args.value("key", std::string()));
        return keys;
    }
    // A template is compared up to its first "{", because the values after it are filled in. The
    // key must therefore name a text with words before its first placeholder, or every notice of
    // that tone would match.
    bool hasNotice(const char* key, PanelTone tone) const {
        for (const auto& [text, t] : host.notices)
            if (t == tone && text.startsWith(AppStrings::of(s(key)).section(u'{', 0, 0)))
                return true;
        return false;
    }

    // The state holds a pointer to this host. Members are destroyed in reverse order, so being
    // declared first it outlives the state.
    FakeHost host;
    FakeDrive* drive = nullptr;
    std::shared_ptr<ControlPanelState> state;
};

// A row as the listing would build it, with no database behind it, for the functions that work on
// a row alone.
CompanyRow rowOf(const char* fyStartYear, const char* existing, const char* unclosed = "") {
    return {{s("id"), s("OVCOMP001")},
            {s("name"), s("Acme")},
            {s("fyStartYear"), s(fyStartYear)},
            {s("existingFYs"), s(existing)},
            {s("unclosedPastYears"), s(unclosed)}};
}

}  // namespace

// Six companies, each with a different state of its data. Four must be listed, in the order of
// their identifiers, and neither the nameless one nor the unreadable one may stop the others.
TEST_F(ControlPanelStateTest, ListingBuildsRowsAndMakesAMissingYearActive) {
    company(s("OVCOMP001"), s("Three"), {2023, 2024, 2025}, 2025, {2023});
    company(s("OVCOMP002"), s("One"), {2025});
    company(s("OVCOMP003"), s("FromPref"), {});
    // No year in the books but one in the preferences: the listing has to take 2024 from there.
    prefs().setString(s("OVCOMP003_financial_year"), s("2024"));
    company(s("OVCOMP004"), s("NoYear"), {});
    company(s("OVCOMP005"), s("Nameless"), {2025});
    // Emptied after the company was made, since company() writes the name. A company without a
    // name is left out of the list.
    prefs().setString(s("OVCOMP005_name"), QString());
    // Not a database at all: the listing skips it and still ends.
    QDir().mkpath(CompanyDataStore::folderPath(s("OVCOMP006")));
    QFile junk(CompanyDataStore::folderPath(s("OVCOMP006")) + s("/company.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // A file of x characters lacks the header that SQLite looks for, so opening these books fails.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    // An active identifier whose name is empty: the header must still ask for a company, and the
    // year label must stay empty.
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    prefs().setString(s("active_company_name"), QString());

    make();
    load();
    ASSERT_TRUE(state->loaded());
    QStringList ids;
    for (const CompanyRow& r : state->rows()) ids << r.value(s("id"));
    EXPECT_EQ(ids, (QStringList{s("OVCOMP001"), s("OVCOMP002"), s("OVCOMP003"), s("OVCOMP004")}));
    const CompanyRow three = *state->row(s("OVCOMP001"));
    EXPECT_EQ(three.value(s("existingFYs")), s("2025,2024,2023"));
    // 2023 is closed and 2025 is the active year, so 2024 is the one past year left open.
    EXPECT_EQ(three.value(s("unclosedPastYears")), s("2024"));
    EXPECT_EQ(three.value(s("fy")), s("2025-26"));
    // The first start year is 2023 and the last is 2025, which ends in 2026; three years are
    // counted.
    EXPECT_EQ(ControlPanelState::fySpanLabel(three), s("2023-2026 (3 Yr)"));
    EXPECT_EQ(ControlPanelState::fySpanLabel(*state->row(s("OVCOMP002"))), s("2025-2026 (1 Yr)"));
    EXPECT_EQ(state->row(s("OVCOMP003"))->value(s("fy")), s("2024-25"));
    // The year is not just shown: the listing has written it to the books as the active one.
    EXPECT_EQ(yearsOf(s("OVCOMP003")).second, 2024);
    // No preference, 10 January 2026: the calendar year.
    EXPECT_EQ(state->row(s("OVCOMP004"))->value(s("fy")), s("2026-27"));
    EXPECT_EQ(state->headerText(), s("Please Select a Company"));
    EXPECT_EQ(state->activeYearLabel(), QString());
    EXPECT_EQ(state->companyCount(), 4);
}

TEST_F(ControlPanelStateTest, YearFunctionsAndChoices) {
    struct Case {
        const char* fyStart;
        const char* existing;
        std::vector<int> years;
    };
    // "x" counts the calendar year of now (2026).
    for (const Case& c : {Case{"2025", "2025,2024, 2023,,", {2023, 2024, 2025}},
                          Case{"x", "2024", {2024, 2026}}, Case{"2024", "2025", {2024, 2025}}})
        EXPECT_EQ(ControlPanelState::existingFYsOf(rowOf(c.fyStart, c.existing)), c.years)
            << c.fyStart;

    const CompanyRow only2025 = rowOf("2025", "2025");
    // The last second before 15 March: with only 2025 in the books there is nothing to choose, so
    // the company opens at once.
    Clock::setFixed(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    EXPECT_TRUE(ControlPanelState::openFyChoice(only2025).opensAtOnce());
    // From midnight of 15 March the next year can be opened as well, so the same row now needs a
    // question, with 2025 as the newest and 2026 as the next.
    Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    const OpenFyChoice soon = ControlPanelState::openFyChoice(only2025);
    EXPECT_FALSE(soon.opensAtOnce());
    EXPECT_EQ(soon.newest, 2025);
    EXPECT_EQ(soon.next, 2026);

    // Active 2024, newest 2025: the desktop tile is 2025 with 2024 older; the card chip is 2024.
    Clock::setFixed(QDateTime(QDate(2025, 6, 1), QTime(10, 0)));
    const OpenFyChoice older = ControlPanelState::openFyChoice(rowOf("2024", "2025,2024", "2023"));
    EXPECT_EQ(older.newest, 2025);
    EXPECT_EQ(older.older, std::vector<int>({2024}));
    // Taken from the row's list of unclosed years and not from the existing ones, which do not
    // include 2023 here.
    EXPECT_EQ(older.neverClosed, std::vector<int>({2023}));
}

// Both companies are in the year 2024-25, which ends days after the fixed date, but only the
// active company's card may offer the switch.
TEST_F(ControlPanelStateTest, CardsShowBadgeGstChipAndEndingSoonOnTheActiveCardOnly) {
    company(s("OVCOMP001"), s("Active"), {2024, 2025}, 2024);
    // A number with two digits shows that the badge keeps the last three digits of the identifier,
    // "012".
    company(s("OVCOMP012"), s("Other"), {2024}, 2024, {}, s("27ABCDE1234F1Z5"));
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    prefs().setString(s("active_company_name"), s("Active"));
    Clock::setFixed(QDateTime(QDate(2025, 3, 20), QTime(9, 0)));
    make();
    load();
    const std::vector<CompanyCard> cards = state->cards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0].badge, s("001"));
    EXPECT_TRUE(cards[0].active);
    EXPECT_EQ(cards[0].year, 2024);
    EXPECT_EQ(cards[0].otherYears, std::vector<int>({2025}));
    // 2026 follows the newest year, 2025. 2025 itself is already in the books and stands among the
    // other years.
    EXPECT_EQ(cards[0].switchTo, 2026);
    // Without a GSTIN the label stays with nothing after it.
    EXPECT_EQ(cards[0].gstLine, s("GST: "));
    EXPECT_EQ(cards[1].badge, s("012"));
    EXPECT_EQ(cards[1].gstLine, s("GST: 27ABCDE1234F1Z5"));
    EXPECT_FALSE(cards[1].switchTo);
    EXPECT_EQ(state->bannerText(), s("Active (2024-25)"));
}

TEST_F(ControlPanelStateTest, OpenRunsItsStepsInOrderAndRefreshesTheFlags) {
    // The GSTIN is what the refreshed GST flag is expected to follow.
    company(s("OVCOMP001"), s("Acme"), {2025}, 2025, {}, s("27ABCDE1234F1Z5"));
    host.shellLink = std::make_shared<FakeShell>();
    host.shellLink->log = &host.log;
    ControlPanelState::Steps steps = ControlPanelState::Steps::defaults();
    // Logs the switch and then does it with the real function, so the order can be seen without
    // changing the outcome.
    steps.setActiveFY = [this](SqliteDatabase& db, const QString& id, int year) {
        host.log << s("switch ") + QString::number(year);
        return FinancialYearHelper::setActiveFY(db, id, year);
    };
    make(steps);
    // Both flags start at the opposite of what this company needs. If the open did not refresh
    // them, the shell's line would read gst=0 tds=1.
    isGstApplicableNotifier().setValue(false);
    isTdsApplicableNotifier().setValue(true);
    QCoro::waitFor(state->openCompany(s("OVCOMP001"), s("Acme"), 2025, {},
                                      [this]() { host.log << s("close dialog"); }));
    // The password comes before anything is touched, and the change report before the year is
    // switched. The dialog closes once the books are switched, and the shell hears of it last,
    // with the new flags in place.
    EXPECT_EQ(host.log, (QStringList{s("confirm"), s("report 2025"), s("switch 2025"),
                                     s("close dialog"), s("opened OVCOMP001 gst=1 tds=0")}));
    EXPECT_EQ(host.reasons, QStringList{s("Enter password to open Acme")});
    // The lock stays after a successful open, since this window is now working in the company.
    EXPECT_TRUE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));
    EXPECT_EQ(DatabaseHelper::instance().selectedCompany(), s("OVCOMP001"));
    EXPECT_EQ(prefs().getString(s("active_company_name")), s("Acme"));
    EXPECT_EQ(activeFYStartYearNotifier().value(), 2025);
}

// The two rounds differ in whether 2025 was closed before. Its summary belongs to the closing, so
// it may appear only when this very switch has closed the year.
TEST_F(ControlPanelStateTest, ChoosingTheNextYearMakesItAndClosesTheOldOneWithItsSummaryLast) {
    for (bool closedBefore : {false, true}) {
        SCOPED_TRACE(closedBefore);
        // A company for each round, because the first one has the year 2026 after its round.
        const QString id = closedBefore ? s("OVCOMP002") : s("OVCOMP001");
        company(id, s("Acme"), {2025}, 2025,
                closedBefore ? std::vector<int>{2025} : std::vector<int>{});
        // The first day on which the next year is offered; the clock of the fixture would open
        // 2025 without asking.
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
        make();
        load();
        host.log.clear();
        host.yearAnswer = FyAnswer{FyAnswer::Kind::open, 2026};
        QCoro::waitFor(state->showOpenFYDialog(*state->row(id)));
        QStringList expected{s("choose"), s("confirm"), s("report 2026")};
        if (!closedBefore) expected << s("summary 2025");
        // No shell is set, so the open ends with the welcome page.
        expected << s("welcome");
        EXPECT_EQ(host.log, expected);
        EXPECT_EQ(yearsOf(id), (std::pair{s("2026,2025c"), 2026}));
        // The open leaves its lock held, so it is given back here and not carried into the next
        // round.
        CompanyWindowLock::release(id);
    }
}

TEST_F(ControlPanelStateTest, ARefusedCheckTakesNoLockAndALockElsewhereChangesNoKey) {
    company(s("OVCOMP001"), s("Acme"), {2025});
    company(s("OVCOMP002"), s("Beta"), {2025});
    make();
    // The password is refused, so the open must end before it takes the lock. The second process
    // below proves that by taking the lock itself.
    host.userPasses = false;
    QCoro::waitFor(state->openCompany(s("OVCOMP001"), s("Acme"), 2025));
    {
        HelperProcess other({s("company"), s("OVCOMP001")});
        // Reading the line also waits until the other process has the lock; the checks after it
        // depend on that.
        EXPECT_EQ(other.readLine(), s("acquired true"));  // a second window can open it

        // While that window holds it, this one neither lists nor opens it.
        load();
        EXPECT_FALSE(state->row(s("OVCOMP001")));
        EXPECT_TRUE(state->row(s("OVCOMP002")));
        host.userPasses = true;
        // Another company is made active first, so that a key changed by the blocked open would
        // show.
        ActiveCompany::setId(s("OVCOMP002"), prefs());
        QCoro::waitFor(state->openCompany(s("OVCOMP001"), s("Acme"), 2025));
        EXPECT_TRUE(hasNotice("dsk_company_open_elsewhere", PanelTone::warning));
        EXPECT_EQ(ActiveCompany::id(), s("OVCOMP002"));
        // Empty, so the blocked open did not select the books either.
        EXPECT_EQ(DatabaseHelper::instance().selectedCompany(), QString());
        EXPECT_FALSE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));
    }
}

// The switch of the year fails after the password was accepted. Everything the open had changed by
// then must be put back, which is why the test starts from values it can recognise: another
// company, its name and the year 2020.
TEST_F(ControlPanelStateTest, AFailingYearSwitchUndoesTheOpen) {
    company(s("OVCOMP001"), s("Acme"), {2025});
    ActiveCompany::setId(s("OVCOMP009"), prefs());
    prefs().setString(s("active_company_name"), s("Before"));
    activeFYStartYearNotifier().setValue(2020);
    ControlPanelState::Steps steps = ControlPanelState::Steps::defaults();
    // Throws in place of the real switch, and its text has to reach the user in the notice.
    steps.setActiveFY = [](SqliteDatabase&, const QString&, int) -> std::optional<FyClosingResult> {
        throw DataError(s("disk full"));
    };
    make(steps);
    host.shellLink = std::make_shared<FakeShell>();
    host.shellLink->log = &host.log;
    QCoro::waitFor(state->openCompany(s("OVCOMP001"), s("Acme"), 2025));
    // The two checks differ: this window no longer holds the lock, and no other window is seen as
    // holding it.
    EXPECT_FALSE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));
    EXPECT_FALSE(CompanyWindowLock::isOpenElsewhere(s("OVCOMP001")));
    EXPECT_EQ(DatabaseHelper::instance().selectedCompany(), QString());
    EXPECT_EQ(ActiveCompany::id(), s("OVCOMP009"));
    EXPECT_EQ(prefs().getString(s("active_company_name")), s("Before"));
    EXPECT_EQ(activeFYStartYearNotifier().value(), 2020);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].second, PanelTone::error);
    EXPECT_TRUE(host.notices[0].first.contains(s("disk full")));
    // The shell must not hear of an open that was undone.
    EXPECT_TRUE(host.log.filter(s("opened")).isEmpty());
}

// The dialog that asked for the open has gone, which the callback tells by returning false. With a
// shell the open is carried through, as the shell can still show the company. Without one nobody
// could use it, so the lock and the active company are given up again.
TEST_F(ControlPanelStateTest, AnOpenWhosePanelWentStillReachesTheShellOrIsUndone) {
    for (bool withShell : {true, false}) {
        SCOPED_TRACE(withShell);
        company(withShell ? s("OVCOMP001") : s("OVCOMP002"), s("Acme"), {2025});
        const QString id = withShell ? s("OVCOMP001") : s("OVCOMP002");
        make();
        host.log.clear();
        // The host is shared by both rounds, so the shell of the first must be removed for the
        // second.
        host.shellLink.reset();
        if (withShell) {
            host.shellLink = std::make_shared<FakeShell>();
            host.shellLink->log = &host.log;
        }
        // The calling dialog is gone by the time the books are switched.
        QCoro::waitFor(state->openCompany(id, s("Acme"), 2025, []() { return false; }));
        EXPECT_EQ(CompanyWindowLock::isHeldHere(id), withShell);
        EXPECT_EQ(ActiveCompany::id(), withShell ? id : QString());
        EXPECT_EQ(!host.log.filter(s("opened ") + id).isEmpty(), withShell);
        // The second round expects no active company at all, so the one left by the first is
        // cleared.
        ActiveCompany::clear(prefs());
        CompanyWindowLock::release(id);
    }
}

// Three cases: a refused password, an edit from the list, and an edit of the company the shell
// already has open.
TEST_F(ControlPanelStateTest, EditHoldsTheLockOnlyWhileSetUpIsOpen) {
    company(s("OVCOMP001"), s("Acme"), {2025});
    host.shellLink = std::make_shared<FakeShell>();
    host.shellLink->log = &host.log;
    make();
    load();
    host.userPasses = false;
    QCoro::waitFor(state->editFromList(s("OVCOMP001")));
    EXPECT_EQ(host.log, (QStringList{s("confirm")}));
    EXPECT_EQ(host.reasons, QStringList{s("Enter password to edit Acme")});
    EXPECT_FALSE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));

    host.userPasses = true;
    host.log.clear();
    bool heldDuringSetup = false;
    // Reads the lock from inside openSetup; after the call it is released, and nothing would show
    // that it was ever held.
    host.duringSetup = [&]() { heldDuringSetup = CompanyWindowLock::isHeldHere(s("OVCOMP001")); };
    QCoro::waitFor(state->editFromList(s("OVCOMP001")));
    EXPECT_TRUE(heldDuringSetup);
    // The preferences of the shell's open company are restored after the set-up, which worked on
    // another one.
    EXPECT_EQ(host.log, (QStringList{s("confirm"), s("setup OVCOMP001"), s("restore")}));
    EXPECT_FALSE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));

    // The shell's own company: no password, and its lock stays.
    host.shellLink->openId = s("OVCOMP001");
    // Taken by the test as the shell would have done. The edit must not release a lock that it did
    // not take itself.
    ASSERT_TRUE(CompanyWindowLock::acquire(s("OVCOMP001")));
    host.log.clear();
    QCoro::waitFor(state->editFromList(s("OVCOMP001")));
    EXPECT_EQ(host.log, (QStringList{s("setup OVCOMP001"), s("restore")}));
    EXPECT_TRUE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));
}

// A drive that is not linked, or whose copy was deleted, lets the deletion go on without asking. A
// shared copy or a failed delete asks first, and only a yes removes the company from this
// computer.
TEST_F(ControlPanelStateTest, DeletionGoesOnOrAsksAccordingToTheDrive) {
    struct Case {
        DriveDeleteResult drive;
        bool localOnly;
        const char* question;  // empty: none asked
        bool deleted;
    };
    const Case cases[] = {
        {DriveDeleteResult::notLinked, false, "", true},
        {DriveDeleteResult::deleted, false, "", true},
        {DriveDeleteResult::shared, false, "drive? shared", false},
        {DriveDeleteResult::failed, false, "drive? failed", false},
        {DriveDeleteResult::shared, true, "drive? shared", true},
    };
    int n = 1;
    for (const Case& c : cases) {
        // Each case has its own company, OVCOMP001 to OVCOMP005, as some of them stay on the disk.
        const QString id = s("OVCOMP00") + QString::number(n++);
        SCOPED_TRACE(id.toStdString());
        company(id, s("Acme"), {2025});
        drive->deleteResult = c.drive;
        host.localOnly = c.localOnly;
        host.log.clear();
        make();
        load();
        QCoro::waitFor(state->deleteFromList(*state->row(id)));
        // The password is asked after Delete is pressed and before any question about the drive.
        QStringList expected{s("confirm-delete ") + id, s("confirm")};
        // An empty string starts with its ending zero, so this reads as "if a question is
        // expected".
        if (*c.question) expected << s(c.question);
        expected << (c.deleted ? s("deletion done") : s("deletion stopped"));
        EXPECT_EQ(host.log, expected);
        // The folder and the name must agree: both gone or both still there.
        EXPECT_EQ(QFileInfo::exists(CompanyDataStore::folderPath(id)), !c.deleted);
        EXPECT_EQ(prefs().contains(id + s("_name")), !c.deleted);
        EXPECT_FALSE(CompanyWindowLock::isHeldHere(id));
        if (c.deleted) {
            EXPECT_TRUE(hasNotice("cp_delete_success_template", PanelTone::success));
            // A deleted folder is first moved into .trash; nothing may be left in it once the
            // deletion is done.
            EXPECT_EQ(QDir(CompanyDataStore::root() + s("/.trash"))
                          .entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                      QStringList());
        }
    }
}

TEST_F(ControlPanelStateTest, DeletingACompanyTakesOnlyItsKeysAndItsSixLogins) {
    company(s("OVCOMP001"), s("Acme"), {2025});
    company(s("OVCOMP002"), s("Beta"), {2025});
    // One more key of the company to be deleted, and below it one that belongs to no company and
    // has to stay.
    prefs().setString(s("OVCOMP001_gstin"), s("27ABCDE1234F1Z5"));
    prefs().setString(s("app_language"), s("hi"));
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    prefs().setString(s("active_company_name"), s("Acme"));
    host.shellLink = std::make_shared<FakeShell>();
    host.shellLink->log = &host.log;
    make();
    load();
    QCoro::waitFor(state->deleteFromList(*state->row(s("OVCOMP001"))));
    // The underscore is part of the prefix, so keys are matched by the whole identifier.
    for (const QString& key : prefs().keys())
        EXPECT_FALSE(key.startsWith(s("OVCOMP001_"))) << key.toStdString();
    EXPECT_EQ(prefs().getString(s("OVCOMP002_name")), s("Beta"));
    EXPECT_EQ(prefs().getString(s("app_language")), s("hi"));
    EXPECT_FALSE(prefs().contains(s("active_company_id")));
    EXPECT_FALSE(prefs().contains(s("active_company_name")));
    // The logins are in the secure storage and not in the preferences, so they need erasing on
    // their own, in this order.
    EXPECT_EQ(erasedKeys(),
              (QStringList{s("eservice_OVCOMP001_gst"), s("eservice_OVCOMP001_e_way_bill"),
                           s("eservice_OVCOMP001_e_filing"), s("eservice_OVCOMP001_tds_e_filing"),
                           s("eservice_OVCOMP001_traces"), s("eservice_OVCOMP001_computation")}));
    EXPECT_TRUE(host.log.contains(s("deleted OVCOMP001")));
    // With its folder and its keys gone, the identifier is free for a new company.
    EXPECT_EQ(CompanyDataStore::nextCompanyId(), s("OVCOMP001"));
    // A name left behind keeps its identifier from a new company.
    prefs().setString(s("OVCOMP001_name"), s("Ghost"));
    // 001 is held back by the name and 002 is in use, so 003 comes next. A new company must not
    // take over the keys left by an old one.
    EXPECT_EQ(CompanyDataStore::nextCompanyId(), s("OVCOMP003"));
}

TEST_F(ControlPanelStateTest, ADeletionThatCannotStartOrFinishRemovesNothing) {
    company(s("OVCOMP001"), s("Acme"), {2025});
    make();
    load();
    // A copy, since the rows of the state may be rebuilt while the test goes on.
    const CompanyRow row = *state->row(s("OVCOMP001"));
    // Looks at the three places a deletion clears: the database, the preferences and the stored
    // logins.
    auto untouched = [&]() {
        EXPECT_TRUE(QFileInfo::exists(CompanyDataStore::dbPath(s("OVCOMP001"))));
        EXPECT_TRUE(prefs().contains(s("OVCOMP001_name")));
        EXPECT_TRUE(erasedKeys().isEmpty());
    };
    // The user check refused: the confirmation stays for another try.
    host.userPasses = false;
    QCoro::waitFor(state->deleteFromList(row));
    EXPECT_TRUE(hasNotice("cp_delete_auth_failed", PanelTone::warning));
    // runDeletion returned false, so the confirmation is told that nothing was done.
    EXPECT_EQ(host.log.last(), s("deletion stopped"));
    untouched();

    // Another window holds it.
    host.userPasses = true;
    {
        HelperProcess other({s("company"), s("OVCOMP001")});
        ASSERT_EQ(other.readLine(), s("acquired true"));
        // Cleared so that the notice found below comes from this attempt.
        host.notices.clear();
        // Called directly, without the confirmation, as the lock is what is tested here.
        QCoro::waitFor(state->runDeletion(s("OVCOMP001"), s("Acme")));
        EXPECT_TRUE(hasNotice("dsk_company_open_elsewhere", PanelTone::warning));
        untouched();
    }

    // The folder cannot be moved aside: red, and everything stays.
    QFile blocker(CompanyDataStore::root() + s("/.trash"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    host.notices.clear();
    EXPECT_FALSE(QCoro::waitFor(state->runDeletion(s("OVCOMP001"), s("Acme"))));
    EXPECT_TRUE(hasNotice("cp_delete_failed_template", PanelTone::error));
    untouched();
    load();
    // Still listed after a new load, so the failed deletion left books that can be opened.
    EXPECT_TRUE(state->row(s("OVCOMP001")));
}

// With one year there is nothing to choose between, so the question about what to delete is left
// out. Each round stops at a different dialog, and the log shows that nothing came after it.
TEST_F(ControlPanelStateTest, OneYearGoesStraightToTheConfirmationTwoAskWhatToDelete) {
    company(s("OVCOMP001"), s("One"), {2025});
    company(s("OVCOMP002"), s("Two"), {2024, 2025});
    make();
    load();
    host.pressDelete = false;
    QCoro::waitFor(state->deleteFromList(*state->row(s("OVCOMP001"))));
    EXPECT_EQ(host.log, (QStringList{s("confirm-delete OVCOMP001")}));
    host.log.clear();
    host.kindAnswer.reset();
    QCoro::waitFor(state->deleteFromList(*state->row(s("OVCOMP002"))));
    EXPECT_EQ(host.log, (QStringList{s("kind?")}));
    host.log.clear();
    host.kindAnswer = DeleteKind::single;
    host.singleYearAnswer.reset();
    QCoro::waitFor(state->deleteFromList(*state->row(s("OVCOMP002"))));
    // The log looks the same as for a closed question, because the fake keeps the second dialog in
    // `question`; the check below tells the two apart.
    EXPECT_EQ(host.log, (QStringList{s("kind?")}));
    ASSERT_TRUE(host.question);
}

// Deleting the last year makes the one before it current, and deleting the first carries its
// balances into the one after it. With three years both point to 2024-25. With two, each points to
// the other year: 2024-25 for the last, 2025-26 for the first.
TEST_F(ControlPanelStateTest, SingleYearQuestionNamesTheNeighbouringYears) {
    const SingleYearQuestion three =
        ControlPanelState::singleYearQuestion(rowOf("2025", "2025,2024,2023"));
    EXPECT_EQ(three.lastOption, s("Last year (2025-26)"));
    EXPECT_EQ(three.firstOption, s("First year (2023-24)"));
    EXPECT_TRUE(three.lastWarning.contains(s("F.Y. 2024-25 becomes the current year")));
    EXPECT_TRUE(three.firstWarning.contains(s("carried into F.Y. 2024-25 as opening")));
    const SingleYearQuestion two =
        ControlPanelState::singleYearQuestion(rowOf("2025", "2025,2024"));
    EXPECT_TRUE(two.lastWarning.contains(s("F.Y. 2024-25 becomes the current year")));
    EXPECT_TRUE(two.firstWarning.contains(s("carried into F.Y. 2025-26 as opening")));
}

TEST_F(ControlPanelStateTest, YearDeletionTellsWhatHappened) {
    company(s("OVCOMP001"), s("One"), {2025});
    company(s("OVCOMP002"), s("Two"), {2024, 2025}, 2025, {2024});
    company(s("OVCOMP003"), s("Three"), {2024, 2025}, 2025, {2024});
    bool failReload = false;
    ControlPanelState::Steps steps = ControlPanelState::Steps::defaults();
    // Holds a reference to the flag, so the test can let the first load pass and make a later one
    // fail.
    steps.beforeLoad = [&failReload]() {
        if (failReload) throw DataError(s("list unreadable"));
    };
    make(steps);
    load();
    QCoro::waitFor(state->deleteSingleFY(*state->row(s("OVCOMP001"))));
    // The only year cannot be deleted; a message says so.
    EXPECT_EQ(host.messages, QStringList{AppStrings::of(s("cp_delete_fy_only_one"))});

    // For OVCOMP003 the list cannot be read again after the deletion. The year is gone by then, so
    // its result still has to be shown, and in the same words as for OVCOMP002.
    for (const char* id : {"OVCOMP002", "OVCOMP003"}) {
        host.messages.clear();
        failReload = QString::fromLatin1(id) == s("OVCOMP003");
        QCoro::waitFor(state->deleteSingleFY(*state->row(s(id))));
        ASSERT_EQ(host.messages.size(), 1) << id;
        const QString text = host.messages[0];
        EXPECT_TRUE(text.startsWith(s("F.Y. 2025-26 deleted (0 vouchers).\n\nBackup copy:\n")))
            << text.toStdString();
        // The parts are the result line, an empty line, the heading and the path, so the path is
        // part 3 counted from 0.
        const QString path = text.section(u'\n', 3);
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        EXPECT_TRUE(path.startsWith(CompanyDataStore::folderPath(s(id))));
        // 2024 was closed before and has no "c" now: as the remaining year it is active and open
        // again.
        EXPECT_EQ(yearsOf(s(id)), (std::pair{s("2024"), 2024}));
        EXPECT_FALSE(CompanyWindowLock::isHeldHere(s(id)));
    }

    // A backup that cannot be written changes nothing, and says so with the reason.
    failReload = false;
    company(s("OVCOMP004"), s("Four"), {2024, 2025});
    load();
    // A folder with the very name that the fixed clock gives the backup copy. Having another
    // folder inside it is not empty, so no file can take its place.
    QDir().mkpath(CompanyDataStore::folderPath(s("OVCOMP004")) +
                  s("/backup_before_fy_delete_2025_20260110_120000.db/x"));
    host.messages.clear();
    QCoro::waitFor(state->deleteSingleFY(*state->row(s("OVCOMP004"))));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(
        s("Could not delete the financial year. Nothing was changed.\n\n")));
    // Both years are still in the books, so the failed backup stopped the deletion before it
    // began.
    EXPECT_EQ(yearsOf(s("OVCOMP004")).first, s("2025,2024"));
}

// The oldest-year delete's lists reach the result dialog: the codes given a ledger row and the
// bills settled early, each under its own line, only when there are any.
TEST_F(ControlPanelStateTest, YearDeletedTextNamesTheLedgersMadeAndTheBillsSettledEarly) {
    // The text without any lists. Each list is added to the end of it, starting with its own empty
    // line.
    const QString done = s("F.Y. 2023-24 deleted (12 vouchers).\n\nBackup copy:\n/b/x.db");
    const QString ledgers =
        s("\n\nLedgers made for account codes that had entries but no ledger:\n"
          "ACC_CASH, IMP-9");
    const QString bills =
        s("\n\nBills of the kept years settled in part by a voucher of the deleted year; what "
          "it settled is carried as an opening entry of the party that stays with the bill "
          "(party | bill | voucher):\n"
          "CU | S-5 | R-1\nSU | P-7 | TDS-1");
    struct Case {
        QStringList made;
        QStringList early;
        // All four combinations: an empty list must leave out its heading too, and with both
        // present the ledgers come before the bills.
        QString text;
    } const cases[] = {
        {{}, {}, done},
        {{s("ACC_CASH"), s("IMP-9")}, {}, done + ledgers},
        {{}, {s("CU | S-5 | R-1"), s("SU | P-7 | TDS-1")}, done + bills},
        {{s("ACC_CASH"), s("IMP-9")}, {s("CU | S-5 | R-1"), s("SU | P-7 | TDS-1")},
         done + ledgers + bills},
    };
    for (const Case& c : cases) {
        FyDeleteResult r;
        r.fyStartYear = 2023;
        r.voucherCount = 12;
        r.backupPath = s("/b/x.db");
        r.ledgersMade = c.made;
        r.billsSettledEarly = c.early;
        // Compared as a whole, so a changed line break or separator fails here as well.
        EXPECT_EQ(ControlPanelState::yearDeletedText(r), c.text);
    }
}

// While a year goes the progress line says so, and an open of books that lack the ledger
// indexes says that the books are being prepared; the line is gone when the result shows.
TEST_F(ControlPanelStateTest, YearDeletionShowsItsProgressAndThePreparingOfTheBooks) {
    company(s("OVCOMP002"), s("Two"), {2024, 2025});
    make();
    load();
    {
        // Opened directly on the file. The block ends before the deletion starts, which closes
        // this connection.
        SqliteDatabase file(CompanyDataStore::dbPath(s("OVCOMP002")));
        // Dropped after load(), because loading opens these books as well and the indexes have to
        // be missing when the deletion opens them.
        for (const QString& index : LedgerIndexes::names())
            file.execute(s("DROP INDEX IF EXISTS ") + quoteIdentifier(index));
    }
    const int missing = int(LedgerIndexes::names().size());
    // Lines from the load are thrown away, so that the first one kept belongs to the deletion.
    host.progress.clear();
    QCoro::waitFor(state->deleteSingleFY(*state->row(s("OVCOMP002"))));
    ASSERT_EQ(host.messages.size(), 1);
    EXPECT_TRUE(host.messages[0].startsWith(s("F.Y. 2025-26 deleted")))
        << host.messages[0].toStdString();
    ASSERT_GE(host.progress.size(), 2);
    EXPECT_EQ(host.progress.front(), s("Deleting the financial year…"));
    // arg() fills in both places of %1, so this is the line with every index made. The line with 0
    // below shows that the count started before the first one.
    EXPECT_EQ(host.progress.back(), s("Preparing the books… (%1 of %1)").arg(missing));
    EXPECT_TRUE(host.progress.contains(s("Preparing the books… (0 of %1)").arg(missing)));
    EXPECT_TRUE(state->progressLine().isEmpty());
}

// Called three times: for an open year, for the same year now closed, and with the password
// refused.
TEST_F(ControlPanelStateTest, CloseNowAsksThePasswordAndShowsTheSummaryOfAnOpenYearOnly) {
    company(s("OVCOMP001"), s("Acme"), {2024, 2025});
    make();
    load();
    QCoro::waitFor(state->closeFYNow(s("OVCOMP001"), 2024));
    EXPECT_EQ(host.reasons, QStringList{s("Enter password to close F.Y. 2024-25 of Acme")});
    EXPECT_EQ(host.log, (QStringList{s("confirm"), s("summary 2024")}));
    EXPECT_EQ(yearsOf(s("OVCOMP001")).first, s("2025,2024c"));
    // Closing a year needs the lock just for the work itself, as the company is not opened by it.
    EXPECT_FALSE(CompanyWindowLock::isHeldHere(s("OVCOMP001")));
    host.log.clear();
    QCoro::waitFor(state->closeFYNow(s("OVCOMP001"), 2024));  // closed meanwhile
    // The password is still asked, but a year that is already closed is not closed twice and has
    // no summary.
    EXPECT_EQ(host.log, (QStringList{s("confirm")}));
    host.log.clear();
    host.userPasses = false;
    QCoro::waitFor(state->closeFYNow(s("OVCOMP001"), 2025));
    // 2025 has no "c", so the refused check left it open.
    EXPECT_EQ(yearsOf(s("OVCOMP001")).first, s("2025,2024c"));
}

// Pending saves are a warning with their number, none pending is a success, and a drive that is
// not linked has a dash without a tone and offers the link button.
TEST_F(ControlPanelStateTest, BackupCardReadsTheDrive) {
    struct Case {
        bool linked;
        int pending;
        const char* drive;
        const char* sync;
        std::optional<PanelTone> tone;
        bool button;
    };
    const Case cases[] = {
        {true, 3, "LINKED", "3 PENDING", PanelTone::warning, false},
        {true, 0, "LINKED", "UP TO DATE", PanelTone::success, false},
        {false, 0, "NOT LINKED", "—", std::nullopt, true},
    };
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    company(s("OVCOMP001"), s("Acme"), {2025});
    for (const Case& c : cases) {
        drive->status = DriveSyncStatus{c.linked, c.pending};
        make();
        // Before start() the drive has not been asked, and the card says that instead of guessing
        // an answer.
        EXPECT_EQ(state->backupCard().driveText, s("CHECKING…"));
        QCoro::waitFor(state->start());
        const BackupCardView v = state->backupCard();
        EXPECT_EQ(v.driveText, s(c.drive));
        EXPECT_EQ(v.driveGreen, c.linked);
        EXPECT_EQ(v.syncText, s(c.sync));
        EXPECT_EQ(v.syncTone, c.tone);
        EXPECT_EQ(v.showLinkButton, c.button);
    }
    // No active company: the drive is not asked and no button is offered.
    ActiveCompany::clear(prefs());
    // Set to zero so that a single call made without an active company would show.
    drive->statusCalls = 0;
    make();
    QCoro::waitFor(state->start());
    EXPECT_EQ(drive->statusCalls, 0);
    EXPECT_EQ(state->backupCard().driveText, s("NOT LINKED"));
    EXPECT_FALSE(state->backupCard().showLinkButton);
}

// A linked company whose saves do not go up is never shown as all well: the card says why and
// what to do, and offers the one step that helps.
TEST_F(ControlPanelStateTest, BackupCardSaysWhySavesStopAndWhatToDo) {
    struct Case {
        DriveSyncStop stop;
        int pending;
        const char* sync;
        const char* hold;
        bool takeOver;
        bool link;
    };
    // A stopped drive with saves waiting shows their number, and with none it shows STOPPED, not
    // UP TO DATE. Another computer's backup can be taken over, a wrong company or a refused
    // sign-in needs linking again, and a full drive has no button that would help.
    const Case cases[] = {
        {DriveSyncStop::otherComputer, 2, "2 PENDING", "cp_drive_other_computer", true, false},
        {DriveSyncStop::otherComputer, 0, "STOPPED", "cp_drive_other_computer", true, false},
        {DriveSyncStop::otherCompany, 4, "4 PENDING", "cp_drive_other_company", false, true},
        {DriveSyncStop::driveFull, 1, "1 PENDING", "cp_drive_full", false, false},
        {DriveSyncStop::signInRefused, 3, "3 PENDING", "cp_drive_signin_refused", false, true},
    };
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    company(s("OVCOMP001"), s("Acme"), {2025});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold);
        drive->status = DriveSyncStatus{true, c.pending, c.stop};
        make();
        QCoro::waitFor(state->start());
        const BackupCardView v = state->backupCard();
        EXPECT_EQ(v.driveText, s("LINKED"));
        // Linked, but not green, since the saves do not go up.
        EXPECT_FALSE(v.driveGreen);
        EXPECT_EQ(v.syncText, s(c.sync));
        EXPECT_EQ(v.syncTone, PanelTone::warning);
        EXPECT_EQ(v.holdText, AppStrings::of(s(c.hold)));
        // If the text were missing, both sides of the comparison above could be equally empty;
        // this rules that out.
        EXPECT_FALSE(v.holdText.isEmpty());
        EXPECT_EQ(v.showTakeOverButton, c.takeOver);
        EXPECT_EQ(v.showLinkButton, c.link);
    }
    // Not linked: a stop recorded earlier says nothing.
    drive->status = DriveSyncStatus{false, 2, DriveSyncStop::otherComputer};
    make();
    QCoro::waitFor(state->start());
    EXPECT_TRUE(state->backupCard().holdText.isEmpty());
    EXPECT_FALSE(state->backupCard().showTakeOverButton);
}

TEST_F(ControlPanelStateTest, TakingOverTheBackupIsTheCardsChoiceAndItsOutcomeShows) {
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    company(s("OVCOMP001"), s("Acme"), {2025});
    drive->status = DriveSyncStatus{true, 2, DriveSyncStop::otherComputer};
    make();
    QCoro::waitFor(state->start());
    // The refused take-over comes first. It must leave the card as it was, with the button there
    // for another try.
    drive->takeOverAnswer = false;
    QCoro::waitFor(state->takeOverDriveBackup());
    EXPECT_EQ(drive->takeOvers, 1);
    EXPECT_TRUE(hasNotice("cp_drive_take_over_failed", PanelTone::error));
    EXPECT_TRUE(state->backupCard().showTakeOverButton) << "still another computer's";
    EXPECT_FALSE(state->backupCard().takingOver);

    drive->takeOverAnswer = true;
    // Counts from here, so that the 1 below is the status read again after the take-over
    // succeeded.
    drive->statusCalls = 0;
    QCoro::waitFor(state->takeOverDriveBackup());
    EXPECT_EQ(drive->takeOvers, 2);
    EXPECT_EQ(drive->statusCalls, 1);
    const BackupCardView v = state->backupCard();
    EXPECT_TRUE(v.holdText.isEmpty());
    EXPECT_FALSE(v.showTakeOverButton);
    EXPECT_TRUE(v.driveGreen);
    // Nothing stops the saves now: the card offers no take-over to press by mistake.
    QCoro::waitFor(state->takeOverDriveBackup());
    EXPECT_EQ(drive->takeOvers, 2);
}

// Two failed attempts, then one that succeeds and is held open so that a second press can come in
// the middle of it.
TEST_F(ControlPanelStateTest, LinkingShowsTheLatestReasonOrLinksAndUploadsOnce) {
    ActiveCompany::setId(s("OVCOMP001"), prefs());
    company(s("OVCOMP001"), s("Acme"), {2025});
    make();
    QCoro::waitFor(state->start());
    drive->linkReason = s("access_denied");
    QCoro::waitFor(state->linkDriveAccount());
    // This attempt fails without a reason, so the dialog must say "Unknown error" and not repeat
    // access_denied from the attempt before.
    drive->linkReason.clear();
    QCoro::waitFor(state->linkDriveAccount());
    EXPECT_EQ(host.log,
              (QStringList{s("link failed: access_denied"), s("link failed: Unknown error")}));
    EXPECT_FALSE(state->linking());

    drive->linkAnswer = s("owner@example.com");
    // Holds the third attempt at its wait for as long as the test wants.
    QPromise<void> gate;
    gate.start();
    drive->gate = gate.future();
    drive->statusCalls = 0;
    // Runs up to the gate and returns, so the panel can be looked at while it is linking.
    auto first = state->linkDriveAccount();
    EXPECT_TRUE(state->linking());
    EXPECT_TRUE(state->backupCard().linking);
    QCoro::waitFor(state->linkDriveAccount());  // a second press while linking: nothing
    // Two failures and the attempt now waiting; the second press did not reach the drive.
    EXPECT_EQ(drive->linkCalls, 3);
    // Must come before the wait below, which would otherwise never end.
    gate.finish();
    QCoro::waitFor(std::move(first));
    drive->gate.reset();
    // One upload for three attempts: the failed ones sent nothing.
    EXPECT_EQ(drive->uploads, QStringList{s("first_link")});
    EXPECT_EQ(drive->statusCalls, 1);
    EXPECT_EQ(state->backupCard().driveText, s("LINKED"));
    EXPECT_TRUE(hasNotice("csetup_google_linked", PanelTone::success));
}

namespace {

// The companies of a test's own: those it lists, with their locks and the window's selection
// kept here, nothing on the process's data root.
class OwnRegister final : public CompanyRegister {
  public:
    QStringList ids;
    // Every selection in its order; the last one counts as the present choice.
    QStringList selections;
    std::set<QString> locks;
    QCoro::Task<QStringList> companyIds(PreferenceStore&) override {
        const QStringList listed = ids;  // a copy: this compiler moves from `co_return member`
        co_return listed;
    }
    QStringList folderIds() override { return ids; }
    QString nextCompanyId(const PreferenceStore&) override { return s("OVCOMP009"); }
    void deleteCompany(const QString& id, PreferenceStore&) override { ids.removeAll(id); }
    // Inserts and then yields true through the comma, so a lock is granted in every case, even
    // when it is already held.
    bool acquireLock(const QString& id) override { return locks.insert(id), true; }
    void releaseLock(const QString& id) override { locks.erase(id); }
    bool lockHeldHere(const QString& id) override { return locks.count(id) > 0; }
    bool openElsewhere(const QString&) override { return false; }
    QString selectedCompany() override {
        return selections.isEmpty() ? QString() : selections.back();
    }
    void selectCompany(const QString& id) override { selections << id; }
    void reportPreparingBooks(PreparingBooks) override {}
};

}  // namespace

// The panel handed a register, books over a database, a preference file and a drive of the
// test's own, with nothing of the process set up: it lists the company from them, opens it into
// them and backs it up through the drive it is handed, each drive call a unit of work on the
// company's books.
TEST(ControlPanelHanded, ListsOpensAndBacksUpTheCompanyOfItsOwnSources) {
    DatabaseHelper::resetForTests();  // the fixtures before it leave a company selected
    OwnCompany company;
    OwnSources& own = *company.sources;
    // Just a name and a year in the preferences; the listing has to build the rest of the row from
    // them.
    own.prefs.setString(kCo + s("_name"), s("Own Traders"));
    own.prefs.setString(kCo + s("_financial_year"), s("2024"));
    OwnRegister companies;
    companies.ids = {kCo};
    FakeDrive drive;
    drive.linkAnswer = s("owner@example.com");
    // The sources lend pointers and references to objects of this test. All of them are declared
    // before the state, so they outlive it.
    const ControlPanelSources sources{&own.books, &companies,
                                      [&own]() -> PreferenceStore& { return own.prefs; },
                                      [&drive]() -> DriveSyncService& { return drive; }};
    FakeHost host;
    auto state = std::make_shared<ControlPanelState>(&host, sources);
    host.state = state;

    QCoro::waitFor(state->loadCompanyData());
    ASSERT_EQ(state->rows().size(), 1u);
    const CompanyRow row = state->rows().front();
    EXPECT_EQ(row.value(s("name")), s("Own Traders"));
    EXPECT_EQ(row.value(s("fy")), s("2024-25"));
    EXPECT_EQ(row.value(s("existingFYs")), s("2024"));
    // Shows that the books were reached through the object handed in.
    EXPECT_EQ(own.books.lastCompany, kCo);

    // 2025 is not among the company's years yet, so the open also has to make it, as the next
    // check sees.
    QCoro::waitFor(state->openCompany(kCo, s("Own Traders"), 2025));
    EXPECT_EQ(companies.selections, QStringList{kCo});
    EXPECT_EQ(companies.locks, std::set<QString>{kCo});
    EXPECT_EQ(ActiveCompany::id(own.prefs), kCo);
    EXPECT_EQ(own.prefs.getString(s("active_company_name")), s("Own Traders"));
    EXPECT_EQ(FinancialYearHelper::getActiveFYStartYear(*company.db, kCo), 2025);
    // Compares the first two steps only; the log may hold more after them, which this test leaves
    // open.
    EXPECT_EQ(host.log.mid(0, 2), (QStringList{s("confirm"), s("report 2025")}));

    QCoro::waitFor(state->loadCompanyData());
    ASSERT_EQ(state->rows().size(), 1u);
    EXPECT_EQ(state->rows().front().value(s("fy")), s("2025-26"));
    EXPECT_EQ(state->activeCompanyId(), kCo);
    EXPECT_EQ(state->bannerText(), s("Own Traders (2025-26)"));
    // Taken just before linking, so that the loads and the open above do not count.
    const int unitsBefore = own.books.units;
    QCoro::waitFor(state->linkDriveAccount());
    EXPECT_EQ(drive.linkCalls, 1);
    EXPECT_EQ(drive.uploads, QStringList{s("first_link")});
    EXPECT_GE(drive.statusCalls, 1);
    // The link, the first copy and the status: each in a unit of work on the company's books.
    EXPECT_EQ(own.books.units - unitsBefore, 3);
    EXPECT_TRUE(state->driveLinked());
    EXPECT_TRUE(state->backupCard().driveGreen);
    // The last check on everything above: no step may have gone round the sources to what the
    // process shares.
    company.expectProcessUntouched();
}
