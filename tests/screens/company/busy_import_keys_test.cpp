// The other program's import in the program's real window, by the keys alone: the files chosen,
// the chips, ticks, the target picker, the tabs, the import and its result, and the ledgers,
// vouchers and numbering read back from the company file; the flow's refusals; its pictures.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include "fakes/busy_export_writer.h"
#include "fakes/busy_import_fixture.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/item_bill_books.h"
#include "fakes/qstring_print.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "screens/app_test_fixture.h"
#include "screens/company/setup/company_setup_screen.h"
#include "screens/imports/busy_import_flow.h"
#include "screens/imports/busy_import_screen.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

// Runs the import in the real shell by key presses. The fixture writes export files to a temporary
// folder, and a faked file dialog hands their paths to BusyImportFlow. Each harness step gives a
// key, the widget expected to hold the focus afterwards and an optional check. A test starts the
// flow first, steps through its pages and dialogs, and then waits for the flow's result: true
// after an import, false when it is refused, cancelled or left. What was imported is counted in
// the company's database.
QString bk(const char* text) {
    return QString::fromUtf8(text);
}

class BusyImportKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        // Notes the name of each dialog method called and answers with the paths in chosen_. An
        // empty list gives a null reply, which the flow takes as a cancelled dialog.
        fakes_.fake("file_dialog", [this](const std::string& method, const Json&) {
            methods_ << QString::fromStdString(method);
            if (chosen_.isEmpty()) return Json();
            Json paths = Json::array();
            for (const QString& p : chosen_) paths.push_back(p.toStdString());
            return paths;
        });
        company_ = std::make_unique<DashboardCompany>(QDateTime(QDate(2025, 6, 10), QTime(10, 0)));
        // Adds the masters that some of the export's entries match, so a plan holds both matched
        // and new rows.
        BusyImportFixture::addMasters(company_->db(), company_->id());
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), bk("Shree Ganesh & Sons, Ludhiana"));
        // This is the year of the fixture's export, which starts on 2024-04-01, so the year
        // warning stays away unless a test changes the file's year.
        PreferenceStore::instance().setString(
            VoucherConfigPrefs::key(company_->id(), bk("financial_year")), bk("2024-25"));
    }
    void TearDown() override {
        // The shell goes before the company whose books it shows. The language is set back to
        // English because the notifier is shared by the whole process and would carry Hindi into
        // later tests.
        h_.reset();
        appLanguageNotifier().setValue(AppLanguage::english);
        company_.reset();
        AppTestFixture::TearDown();
    }
    // The export split as the other program writes it: masters in one file, vouchers in two.
    void writeFiles(const BusyData& data, bool mastersLast) {
        // The masters file is a copy of the data without its vouchers, and the two voucher files
        // hold no masters, so only a merge of all three gives the full plan.
        BusyData masters = data;
        masters.vouchers.clear();
        BusyData first, second;
        first.finYear = second.finYear = data.finYear;
        // Vouchers alternate between the files: of three, numbers 0 and 2 go to the first and
        // number 1 to the second.
        for (size_t i = 0; i < data.vouchers.size(); ++i)
            (i % 2 ? second : first).vouchers.push_back(data.vouchers[i]);
        const QString m = save("Master.dat", BusyExportWriter().write(masters));
        const QString a = save("Vch1.dat", BusyExportWriter().write(first));
        // The upper-case extension shows that the flow accepts it in either case.
        const QString b = save("Vch2.DAT", BusyExportWriter().write(second));
        // With mastersLast the vouchers are read before the accounts they refer to, so the outcome
        // must not depend on the order of choosing.
        chosen_ = mastersLast ? QStringList{a, b, m} : QStringList{m, a, b};
    }
    QString save(const char* name, const QByteArray& bytes) {
        QFile f(dir_.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    // Gives null when another page is on top, so callers assert the result before using it.
    BusyImportScreen* screen() { return dynamic_cast<BusyImportScreen*>(h_->topPage()); }
    // Reads a label of the active window. A missing window or label gives an empty text, which
    // fails the comparison instead of crashing the test.
    QString shown(const char* name) {
        auto* label = QApplication::activeWindow()
                          ? QApplication::activeWindow()->findChild<QLabel*>(bk(name))
                          : nullptr;
        return label ? label->text() : QString();
    }
    // The SQL must contain exactly one placeholder, which is bound to the company id.
    qint64 count(const char* sql) {
        return company_->db().scalar(bk(sql), {company_->id()})->toLongLong();
    }
    void shot(const char* name) {
        const QString folder =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(bk("screenshots"));
        QDir().mkpath(folder);
        // An open dialog is its own active window and is the one pictured; with none active the
        // whole shell is taken.
        QWidget* window = QApplication::activeWindow() ? QApplication::activeWindow() : &h_->app();
        EXPECT_TRUE(window->grab().toImage().save(QDir(folder).filePath(QString::fromLatin1(name))));
    }
    // The summary is shown whole in the window of 1366×768, clear of the search box.
    void summaryShownWhole() {
        auto* summary = screen()->findChild<QLabel*>(bk("busyImportSummary"));
        auto* search = screen()->findChild<QWidget*>(bk("busyImportSearch"));
        ASSERT_TRUE(summary && search);
        EXPECT_LE(screen()->window()->width(), 1366) << "the window was widened to hold the row";
        const QRect room = summary->contentsRect();
        // Measures the text wrapped to the label's own width. If the needed rectangle is larger
        // than the room, part of the summary would be cut off on screen.
        const QRect need = summary->fontMetrics().boundingRect(
            room, int(summary->alignment()) | Qt::TextWordWrap, summary->text());
        EXPECT_TRUE(room.contains(need)) << summary->text().toStdString() << ": "
                                         << need.width() << " wide in " << room.width();
        // Both rectangles are mapped to the screen's coordinates first, since positions relative
        // to different parents could not be compared.
        EXPECT_FALSE(QRect(summary->mapTo(screen(), QPoint()), summary->size())
                         .intersects(QRect(search->mapTo(screen(), QPoint()), search->size())));
    }
    // The flow as the set-up starts it, from the page on top of the shell.
    QCoro::Task<bool> startFlow() {
        return BusyImportFlow::start(h_->topPage(), processSources(), company_->id());
    }

    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
    QTemporaryDir dir_;
    QStringList chosen_;
    QStringList methods_;
};

}  // namespace

TEST_F(BusyImportKeys, TheExportIsReviewedAndImportedWithTheKeysAlone) {
    writeFiles(BusyImportFixture::data(), true);
    QCoro::Task<bool> flow = startFlow();
    // The plan row of the account whose target picker is opened. The keys start at row 0, go down
    // two to Dormant Co at row 2, and three more to row 5.
    const int ram = 5;
    h_->run({
        {"", "busyImportAccounts",
         [&] {
             // The first step presses no key; it only checks the page that the flow has opened.
             ASSERT_NE(screen(), nullptr);
             ASSERT_TRUE(screen()->state().hasPlan());
             // The dialog was asked once, and all three files came from that one question.
             EXPECT_EQ(methods_, QStringList{bk("chooseFilesToOpen")});
             EXPECT_EQ(screen()->tabs()->tabText(0), bk("Accounts (6)"));
             EXPECT_EQ(screen()->tabs()->tabText(1), bk("Groups (4)"));
             EXPECT_EQ(screen()->tabs()->tabText(2), bk("Items (3)"));
             // Three vouchers show that both voucher files were merged into the plan.
             EXPECT_EQ(screen()->state().plan()->data.vouchers.size(), 3u);
             // The tab counts 6 accounts but only 5 are listed, because the empty one stays hidden
             // until its chip is switched on.
             EXPECT_EQ(screen()->accountsView()->model()->rowCount(), 5);
             summaryShownWhole();
         }},
        {"Shift+Tab", "busyImportShowUnused"},
        {"Shift+Tab", "busyImportShowEmpty"},
        {"Space", "busyImportShowEmpty",
         [&] { EXPECT_EQ(screen()->accountsView()->model()->rowCount(), 6); }},
        {"Tab", "busyImportShowUnused"},
        {"Tab", "busyImportAccounts",
         [&] { EXPECT_EQ(screen()->accountsView()->currentIndex().row(), 0); }},
        // Space on a required row changes nothing; on Dormant Co it ticks.
        {"Space", "busyImportAccounts",
         [&] { EXPECT_TRUE(screen()->state().summaryText().endsWith(bk("1 matched, 4 new"))); }},
        {"Down", "busyImportAccounts"},
        {"Down", "busyImportAccounts"},
        {"Space", "busyImportAccounts",
         [&] { EXPECT_TRUE(screen()->state().summaryText().endsWith(bk("1 matched, 5 new"))); }},
        {"Down", "busyImportAccounts"},
        {"Down", "busyImportAccounts"},
        {"Down", "busyImportAccounts",
         [&] { EXPECT_EQ(screen()->accountsView()->currentIndex().row(), ram); }},
        {"Return", "masterImportPickerSearch", [&] { shot("busy_import_picker.png"); }},
        {"Esc", "busyImportAccounts",
         [&] { EXPECT_TRUE(screen()->state().accountRow(ram).targetNew); }},
        {"Ctrl+Tab", "busyImportGroups", [&] { shot("busy_import_groups.png"); }},
        {"Ctrl+Tab", "busyImportItems", [&] { shot("busy_import_items.png"); }},
        {"Ctrl+Shift+Tab", "busyImportGroups"},
        {"Ctrl+Tab", "busyImportItems"},
        {"Ctrl+Tab", "busyImportAccounts", [&] { shot("busy_import_accounts.png"); }},
        {"Tab*busyImportClose", "busyImportClose"},
        {"Tab", "busyImportRun"},
        {"Return", "busyImportResultOk",
         [&] {
             // The flow is still waiting here: it ends only after the result has been closed.
             EXPECT_FALSE(flow.isReady());
             shot("busy_import_result.png");
         }},
        // Esc does not dismiss the result.
        {"Esc", "busyImportResultOk"},
        {"Return", "dsk_nav_company"},
    });
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return flow.isReady(); }));
    EXPECT_TRUE(QCoro::waitFor(flow));
    // Dormant Co is among the four only because it was ticked by key; the other three were taken
    // without a tick of their own.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en IN "
                    "('Dormant Co', 'Alpha Traders', 'Half Paisa', 'Cancel Only')"),
              4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en = 'राम ट्रेडर्स'"), 1);
    // This account was matched to the company's existing cash ledger, so no second one may appear
    // under the export's spelling.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en = 'Cash-in-Hand'"), 0);
    // The vouchers are split between journals and payments, so the two tables together must hold
    // all three.
    EXPECT_EQ(count("SELECT COUNT(*) FROM journal_master WHERE company_id = ?") +
                  count("SELECT COUNT(*) FROM payment_voucher_master WHERE company_id = ?"),
              3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM items WHERE company_id = ? AND item_name = 'Bolt 10mm'"), 1);
}

TEST_F(BusyImportKeys, InHindiWithTheYearWarningAndAFailedImport) {
    appLanguageNotifier().setValue(AppLanguage::hindi);
    BusyData data = BusyImportFixture::data();
    // A file year of 2023 against the company's 2024-25 brings up the year warning.
    data.finYear = bk("2023-04-01");
    // The parent named here exists nowhere, which is what makes the import fail.
    data.groups.push_back({bk("Orphans"), bk("Missing Parent")});
    BusyAccount lost;
    lost.name = bk("Lost Account");
    lost.group = bk("Orphans");
    // The opening balance keeps this account from counting as empty, so the import needs it, and
    // with it the group that cannot be placed.
    lost.opening = 10;
    data.accounts.push_back(lost);
    writeFiles(data, false);
    QCoro::Task<bool> flow = startFlow();
    h_->run({
        {"", "busyImportAccounts",
         [&] {
             ASSERT_NE(screen(), nullptr);
             ASSERT_TRUE(screen()->state().yearWarning().has_value());
             shot("busy_import_accounts_hi.png");
             summaryShownWhole();
         }},
        {"Tab*busyImportRun", "busyImportRun"},
        {"Return", "busyImportFailureOk",
         [&] {
             // Only the end of the text is compared, since the message about the group follows an
             // introduction in the chosen language.
             EXPECT_TRUE(shown("busyImportFailureText").endsWith(bk("Group ka parent nahi mila: Orphans")));
             shot("busy_import_failed_hi.png");
         }},
        {"Return", "busyImportRun", [&] { EXPECT_TRUE(screen()->state().hasPlan()); }},
        {"Esc", "dsk_nav_company"},
    });
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return flow.isReady(); }));
    // Leaving the screen with Esc after the failure ends the flow with false.
    EXPECT_FALSE(QCoro::waitFor(flow));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en = 'Dormant Co'"), 0);
}

TEST_F(BusyImportKeys, TheFlowRefusesAVoucherFileAloneAndAFileWithoutTheMarkerInFront) {
    BusyData vouchersOnly = BusyImportFixture::data();
    // With groups, accounts and items gone the file is still a valid export, but its vouchers have
    // nothing to refer to, so the flow asks for the masters.
    vouchersOnly.groups.clear();
    vouchersOnly.accounts.clear();
    vouchersOnly.items.clear();
    chosen_ = {save("Vch.dat", BusyExportWriter().write(vouchersOnly))};
    QCoro::Task<bool> alone = startFlow();
    h_->run({{"", "busyImportMessageOk",
              [&] { EXPECT_EQ(shown("busyImportMessageText"), uiText("bimp_need_masters")); }},
             {"Return", "dsk_nav_company"}});
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return alone.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(alone));

    // The root element after the first 400 bytes: not taken for an export.
    QByteArray late = BusyExportWriter().write(BusyImportFixture::data());
    late.insert(late.indexOf("<BusyData"), QByteArray(400, ' '));
    // The good file comes first and the bad one second. The message has to name the bad one, and a
    // single bad file stops the whole choice.
    chosen_ = {save("Master.dat", BusyExportWriter().write(BusyImportFixture::data())),
               save("Late.dat", late)};
    QCoro::Task<bool> marker = startFlow();
    h_->run({{"", "busyImportMessageOk",
              [&] {
                  EXPECT_EQ(shown("busyImportMessageText"),
                            bk("\"Late.dat\" is not a Busy data file (.DAT)."));
              }},
             {"Return", "dsk_nav_company"}});
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return marker.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(marker));

    // A path with no file behind it gets the same message as a file of the wrong kind.
    chosen_ = {dir_.filePath(bk("missing.dat"))};
    QCoro::Task<bool> unreadable = startFlow();
    h_->run({{"", "busyImportMessageOk",
              [&] {
                  EXPECT_EQ(shown("busyImportMessageText"),
                            bk("\"missing.dat\" is not a Busy data file (.DAT)."));
              }},
             {"Return", "dsk_nav_company"}});
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return unreadable.isReady(); }));

    // An empty choice stands for a cancelled dialog: the flow ends without any message, so there
    // are no steps to run.
    chosen_.clear();
    QCoro::Task<bool> cancelled = startFlow();
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return cancelled.isReady(); }));
    EXPECT_FALSE(QCoro::waitFor(cancelled));
    // Only the home page is on the stack, so none of the refused or cancelled attempts left a page
    // behind.
    EXPECT_EQ(h_->depth(), 1);
}

TEST_F(BusyImportKeys, TheSetUpsTickStartsTheImportAfterTheSave) {
    // The keys below fill no field of the set-up form, so the company's details are stored
    // beforehand, in the database here and in the preferences after it.
    company_->db().execute(
        bk("INSERT INTO companies (id, name, street, pan, pincode, state, district, mobile) "
           "VALUES (?, 'SHREE GANESH & SONS', 'Mall Road', 'ABCPT1234K', '141001', 'Punjab', "
           "'Ludhiana', '9876543210')"),
        {company_->id()});
    for (const auto& [key, value] :
         {std::pair{"_street", "12 Mall Road"}, std::pair{"_pincode", "141001"},
          std::pair{"_state", "Punjab"}, std::pair{"_mobile", "9876543210"},
          std::pair{"_pan", "AAAPB1234C"}})
        PreferenceStore::instance().setString(company_->id() + bk(key), bk(value));
    writeFiles(BusyImportFixture::data(), false);
    h_->shell()->content()->pushNamed(bk("/setup"), company_->id());
    auto* setup = dynamic_cast<CompanySetupScreen*>(h_->topPage());
    ASSERT_NE(setup, nullptr);
    auto* tick = setup->findChild<QWidget*>(bk("importBusyData"));
    ASSERT_NE(tick, nullptr);
    // The tick may appear only some time after the page opens, so the test waits for it before
    // moving the focus there.
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return tick->isVisible(); }));
    h_->run({
        {"Tab*importBusyData", "importBusyData"},
        {"Space", "importBusyData", [&] { EXPECT_TRUE(setup->state()._importData); }},
        {"Tab*saveButton", "saveButton"},
        {"Space", "busyImportAccounts",
         [&] { ASSERT_NE(screen(), nullptr) << HomeShellHarness::focusName().toStdString(); }},
        {"Tab*busyImportRun", "busyImportRun"},
        {"Return", "busyImportResultOk"},
    });
    // This last Return is pressed outside the steps, as what matters next is not a focused widget
    // but that both the import page and the set-up page close.
    h_->press("Return");
    ASSERT_TRUE(HomeShellHarness::waitFor([&] { return h_->depth() == 1; }));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ledgers WHERE company_id = ? AND name_en = 'Alpha Traders'"), 1);
    // With vouchers now, the set-up offers no import.
    h_->shell()->content()->pushNamed(bk("/setup"), company_->id());
    auto* again = dynamic_cast<CompanySetupScreen*>(h_->topPage());
    ASSERT_NE(again, nullptr);
    // There is no event to wait for when something is expected to stay hidden, so the page gets a
    // fixed time to settle before the check.
    HomeShellHarness::settle(300);
    // The tick still exists on the page but is not visible, so the test looks at its visibility
    // rather than for its absence.
    EXPECT_FALSE(again->findChild<QWidget*>(bk("importBusyData"))->isVisible());
}
