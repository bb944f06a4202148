// The control panel as widgets: the keys of the year choice and of the card layout, and
// pictures of its forms in English and Hindi under <build>/screenshots, each readable as drawn
// in the program's window and theme.
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "entry/program_control_panel_sources.h"
#include "fakes/home_shell_harness.h"
#include "fakes/legibility.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/company/control_panel/control_panel_dialogs.h"
#include "screens/company/control_panel/control_panel_screen.h"
#include "screens/desktop/companies/desktop_company_list_page.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/company_lease.h"
#include "services/db/database_helper.h"
#include "services/db/sqlite_database.h"
#include "services/fy/financial_year_helper.h"
#include "services/prefs/active_company.h"
#include "utils/clock.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Looks for a visible top-level widget with this object name up to 100 times, 10 ms apart, so for
// about a second. The caller has started the dialog's coroutine without awaiting it, so the events
// that show the dialog have to be run here. The result is nullptr when the time runs out or the
// widget found is no QDialog, and callers assert on it before they use it.
QDialog* waitForDialog(const char* name) {
    for (int i = 0; i < 100; ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == s(name) && w->isVisible()) return qobject_cast<QDialog*>(w);
        QTest::qWait(10);
    }
    return nullptr;
}

// A drive that reports itself linked with 3 saves pending, whatever company it is asked about;
// just the reason for the stop varies.
class LinkedDrive final : public DriveSyncService {
  public:
    explicit LinkedDrive(DriveSyncStop stop) : stop_(stop) {}
    QCoro::Task<DriveSyncStatus> getStatus(QString) override { co_return DriveSyncStatus{true, 3, stop_}; }

  private:
    DriveSyncStop stop_;
};

class ControlPanelScreenTest : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // No code list: each new company database then takes the small fallback sample
        // instead of the whole HSN/SAC file, which nothing here reads.
        AppDataStore::setAssetsFolder(temp_.path());
        // The helper is one per process, so whatever an earlier test opened through it has to go
        // before this test makes its companies.
        DatabaseHelper::resetForTests();
        // 20 March 2026 is late enough in the year 2025-26 for the panel to offer 2026-27 as well.
        Clock::setFixed(QDateTime(QDate(2026, 3, 20), QTime(10, 0)));
        prefs();
    }
    void TearDown() override {
        // A failed ASSERT leaves its dialog open. It is closed here so that waitForDialog in the
        // next test cannot pick it up by the same name.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QDialog*>(w)) w->close();
        DriveSyncService::resetForTests();
        DatabaseHelper::resetForTests();
        Clock::reset();
        AppTestFixture::TearDown();
    }
    // Makes a company as the listing expects it: a name in the preferences, a row in its own
    // database and its years. The last entry of `years` becomes the active one, so the list must
    // not be empty. The lambda may capture by reference because waitFor blocks until it has
    // finished.
    void company(const QString& id, const QString& name, const std::vector<int>& years,
                 const QString& gstin = {}) {
        prefs().setString(id + s("_name"), name);
        if (!gstin.isEmpty()) prefs().setString(id + s("_gstin"), gstin);
        QCoro::waitFor(DatabaseHelper::instance().runWithCompany(
            id, [&](CompanyLease& lease) -> QCoro::Task<> {
                auto db = lease.database();
                db->execute(s("INSERT INTO companies (id, name) VALUES (?, ?)"), {id, name});
                for (int y : years) FinancialYearHelper::ensureFYExists(*db, id, y);
                FinancialYearHelper::setActiveFY(*db, id, years.back());
                co_return;
            }));
    }
    // Waits up to half a second for the companies to load, then runs the pending events so that
    // the widgets show them. It gives up silently; the assertions after it report a list that
    // never came.
    static void settle(ControlPanelScreen& screen) {
        for (int i = 0; i < 50 && !screen.state().loaded(); ++i) QTest::qWait(10);
        QApplication::processEvents();
    }
    // With the variable unset the path is empty, which QDir takes as the working directory, so the
    // pictures then land in a folder there.
    static QString shotDir() {
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        return dir;
    }
    static void shoot(QWidget* w, const QString& name) {
        QApplication::processEvents();
        w->grab().save(QDir(shotDir()).filePath(name + s(".png")));
    }
    // The picture of the window `w` stands in, and every text of `w` readable as drawn.
    static void shootReadable(QWidget* w, const QString& name) {
        // The picture is saved before the check, so a text reported as unreadable can be looked at
        // in the file of the same name.
        shoot(w->window(), name);
        EXPECT_EQ(legibilityFaults(w), QStringList()) << name.toStdString();
    }
    // `page` on top of the shell's pages, its companies loaded.
    static ControlPanelScreen* open(HomeShellHarness& h, ControlPanelScreen* page) {
        // The first wait is for the page's own data, the second for the shell around it. Callers
        // use the returned page up to close(), which pops it, and not after.
        h.shell()->content()->push(page);
        settle(*page);
        HomeShellHarness::settle();
        return page;
    }
    static void close(HomeShellHarness& h) {
        h.shell()->content()->pop();
        HomeShellHarness::settle();
    }
};

}  // namespace

// Enter alone must answer 2025, so the newest year has the focus at first. One Down reaches 2026,
// and Down, Down, Up ends there too. Escape gives no answer at all, which is different from any
// year.
TEST_F(ControlPanelScreenTest, YearChoiceKeys) {
    QWidget parent;
    parent.resize(800, 600);
    parent.show();
    OpenFyChoice choice;
    choice.newest = 2025;
    choice.next = 2026;
    choice.older = {2024};
    struct Case {
        std::vector<Qt::Key> keys;
        std::optional<int> year;
    };
    for (const Case& c : {Case{{Qt::Key_Return}, 2025}, Case{{Qt::Key_Down, Qt::Key_Return}, 2026},
                          Case{{Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Return}, 2026},
                          Case{{Qt::Key_Escape}, std::nullopt}}) {
        // A QCoro task runs as soon as it is called, up to its first wait. Keeping it unawaited
        // leaves the dialog open for the keys below; awaiting it here would block before any key
        // is sent.
        auto task = ControlPanelDialogs::chooseOpenYear(&parent, s("Acme"), choice);
        QDialog* d = waitForDialog("openFyDialog");
        ASSERT_NE(d, nullptr);
        for (Qt::Key k : c.keys) {
            // The focus is read again for each key because an arrow key can move it to another
            // choice. With no focus widget the dialog itself gets the key.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : d, k);
        }
        const std::optional<FyAnswer> answer = QCoro::waitFor(std::move(task));
        // Just the year is compared; a cancelled dialog stays an empty optional.
        EXPECT_EQ(answer ? std::optional<int>(answer->year) : std::nullopt, c.year);
    }
}

TEST_F(ControlPanelScreenTest, CardsTakeTabAndEnter) {
    ControlPanelScreen screen(programControlPanelSources(), MakerContact{});
    screen.resize(520, 820);
    screen.show();
    // Qt gives the keyboard focus to a widget of the active window, so without this the setFocus
    // below might leave focusWidget() null.
    QApplication::setActiveWindow(&screen);
    settle(screen);
    // An assertion and not an expectation, since the cards are indexed next.
    ASSERT_EQ(screen.menuCards().size(), 6u);
    screen.menuCards()[0]->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.menuCards()[1]);
    QTest::keyClick(screen.menuCards()[1], Qt::Key_Return);
    // No company was made in this test, so Enter on the second card ends in this notice. That is
    // how the test sees that the key reached the card.
    EXPECT_EQ(NoticeBar::of(&screen)->shownText(), s("Please add a company first!"));
}

// The year deletion's result reaches the user whole: the backup copy, the codes given a ledger
// row and the bills settled early, in the dialog's own text.
TEST_F(ControlPanelScreenTest, YearDeletionResultDialogShowsItsLists) {
    // The result is filled in by hand, so no deletion has to run to get both lists.
    FyDeleteResult r;
    r.fyStartYear = 2023;
    r.voucherCount = 412;
    r.backupPath = s("/home/asha/Orvanta/DATA/OVCOMP001/backup_before_fy_delete_2023.db");
    r.ledgersMade = {s("ACC_CASH"), s("IMP-9")};
    r.billsSettledEarly = {s("CU | S-5 | R-1"), s("SU | P-7 | TDS-1")};
    for (AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        // Set before the screen is built and the text composed, so that both come out in the
        // language of this round.
        AppLanguageNotifier::instance().setValue(language);
        ControlPanelScreen cards(programControlPanelSources(), MakerContact{});
        cards.resize(520, 860);
        cards.show();
        settle(cards);
        auto shown = cards.showMessage(ControlPanelState::yearDeletedText(r));
        QDialog* dialog = waitForDialog("panelMessageDialog");
        ASSERT_NE(dialog, nullptr);
        const QString text = dialog->findChild<QLabel*>(s("message"))->text();
        // The codes are joined by a comma on one line, while each bill has a line of its own.
        for (const QString& part :
             {r.backupPath, s("ACC_CASH, IMP-9"), s("CU | S-5 | R-1\nSU | P-7 | TDS-1")})
            EXPECT_TRUE(text.contains(part)) << part.toStdString();
        // The template is compared up to its first colon, which leaves out the place where the
        // codes are filled in.
        EXPECT_TRUE(text.contains(
            AppStrings::get(s("cp_delete_fy_ledgers_made_template"), language).section(u':', 0, 0)));
        shoot(dialog, s("control_panel_year_deleted") +
                          (language == AppLanguage::hindi ? s("_hi") : s("_en")));
        // Accepting the dialog lets the task end. It is awaited while `cards` still exists,
        // because the dialog was opened from that screen.
        dialog->accept();
        QCoro::waitFor(std::move(shown));
    }
    // The notifier is shared by the whole process, and other tests compare English texts.
    AppLanguageNotifier::instance().setValue(AppLanguage::english);
}

// Two companies are enough for every form: one with two years and a GSTIN, one with a single year
// and none. Each language gets a shell of its own, and each page is closed before the next one is
// opened.
TEST_F(ControlPanelScreenTest, Screenshots) {
    company(s("OVCOMP001"), s("Sharma Traders"), {2024, 2025}, s("27ABCDE1234F1Z5"));
    company(s("OVCOMP002"), s("Gupta Textiles"), {2025});
    for (AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        SCOPED_TRACE(int(language));
        AppLanguageNotifier::instance().setValue(language);
        const QString tag = language == AppLanguage::hindi ? s("_hi") : s("_en");
        HomeShellHarness h;
        h.openCompany(s("OVCOMP001"), s("Sharma Traders"));
        {
            ControlPanelScreen& cards =
                *open(h, new ControlPanelScreen(programControlPanelSources(), MakerContact{}));
            EXPECT_TRUE(cards.findChild<QLabel*>(s("activeCompanyBanner"))
                            ->text()
                            .startsWith(s("Sharma Traders (2025-26)")));
            shootReadable(&cards, s("control_panel_cards") + tag);
            cards.onSelectCompany();
            QDialog* select = waitForDialog("selectCompanyDialog");
            ASSERT_NE(select, nullptr);
            shootReadable(select, s("control_panel_select_company") + tag);
            select->close();

            OpenFyChoice choice =
                ControlPanelState::openFyChoice(*cards.state().row(s("OVCOMP001")));
            // Filled in by hand so that the picture has a year that was never closed, whatever the
            // row says about 2024.
            choice.neverClosed = {2024};
            auto years = ControlPanelDialogs::chooseOpenYear(&cards, s("Sharma Traders"), choice);
            QDialog* fy = waitForDialog("openFyDialog");
            ASSERT_NE(fy, nullptr);
            shootReadable(fy, s("control_panel_year_choice") + tag);
            // Rejecting ends the dialog without an answer, and the wait lets its coroutine finish
            // before the page goes. The two dialogs below are ended in the same way.
            fy->reject();
            QCoro::waitFor(std::move(years));

            auto kind = ControlPanelDialogs::askDeleteKind(&cards, s("Sharma Traders"));
            QDialog* ask = waitForDialog("deleteKindDialog");
            ASSERT_NE(ask, nullptr);
            shootReadable(ask, s("control_panel_delete_question") + tag);
            ask->reject();
            QCoro::waitFor(std::move(kind));

            auto single = ControlPanelDialogs::askSingleYear(
                &cards, ControlPanelState::singleYearQuestion(*cards.state().row(s("OVCOMP001"))));
            QDialog* year = waitForDialog("singleYearDialog");
            ASSERT_NE(year, nullptr);
            shootReadable(year, s("control_panel_single_year") + tag);
            year->reject();
            QCoro::waitFor(std::move(single));
            close(h);
        }
        // Not linked, linked and well, linked but held. The first sets no fake, so the program's
        // own service answers, and it is expected to say that nothing is linked.
        const std::pair<bool, DriveSyncStop> drives[] = {{false, DriveSyncStop::none},
                                                         {true, DriveSyncStop::none},
                                                         {true, DriveSyncStop::otherComputer}};
        for (const auto& [linked, stop] : drives) {
            SCOPED_TRACE(int(stop));
            const bool held = stop != DriveSyncStop::none;
            // Has to be in place before the page is made, as the page asks the drive when it
            // opens.
            if (linked) DriveSyncService::setInstance(std::make_unique<LinkedDrive>(stop));
            ControlPanelScreen& backup =
                *open(h, new ControlPanelScreen(programControlPanelSources(), MakerContact{},
                                                ControlPanelDesktopView::backup));
            // open() waits for the company list alone; the drive's answer comes separately and
            // gets up to 200 ms more.
            for (int i = 0; i < 20 && backup.state().driveChecking(); ++i) QTest::qWait(10);
            HomeShellHarness::settle();
            const auto* drive = backup.findChild<QLabel*>(s("driveStatus"));
            ASSERT_NE(drive, nullptr);
            EXPECT_TRUE(drive->text().contains(
                AppStrings::get(linked ? s("cp_linked") : s("cp_not_linked"), language)));
            EXPECT_EQ(backup.findChild<QPushButton*>(s("linkGoogleAccount"))->isVisible(), !linked);
            // A backup written from another computer: the reason and the choice on the card.
            const auto* hold = backup.findChild<QLabel*>(s("driveHold"));
            ASSERT_NE(hold, nullptr);
            // The label exists in all three cases and is merely hidden, so its visibility is
            // checked and not its presence.
            EXPECT_EQ(hold->isVisible(), held);
            EXPECT_EQ(backup.findChild<QPushButton*>(s("takeOverBackup"))->isVisible(), held);
            if (held) {
                EXPECT_EQ(hold->text(), AppStrings::get(s("cp_drive_other_computer"), language));
                EXPECT_TRUE(backup.findChild<QPushButton*>(s("takeOverBackup"))
                                ->text()
                                .contains(AppStrings::get(s("cp_drive_take_over"), language)));
            }
            // The held case in Hindi, for example, is saved as
            // control_panel_backup_written_elsewhere_hi.png.
            shootReadable(&backup,
                          s("control_panel_backup_") +
                              (held ? s("written_elsewhere") : linked ? s("linked") : s("not_linked")) +
                              tag);
            close(h);
            // Done after the page is closed, so no page is left using the fake. The next language
            // then starts again with no fake for its first case.
            DriveSyncService::resetForTests();
        }
        {
            ControlPanelScreen& list =
                *open(h, new ControlPanelScreen(programControlPanelSources(), MakerContact{},
                                                ControlPanelDesktopView::deleteCompany));
            ASSERT_NE(list.listPage(), nullptr);
            EXPECT_EQ(list.listPage()->state().rows().size(), 2u);
            if (language == AppLanguage::english) {
                // The years 2024 and 2025 run from 2024 to the end of 2025-26, hence 2024-2026 and
                // a count of 2. The expected text is English, so the Hindi round skips it.
                EXPECT_EQ(list.listPage()->state().rows()[0].financialYears, s("2024-2026 (2 Yr)"));
            }
            shootReadable(&list, s("control_panel_delete_list") + tag);
            close(h);
        }
    }
    AppLanguageNotifier::instance().setValue(AppLanguage::english);
}
