// The bank reconciliation's pages in a navigator: the panel after View and its lines opening
// their register, a new date taking the panel and output bar away, a company without banks;
// the register with its dialog (English and Hindi) and a voucher opened and returned from; the
// AI statement match's four states with Space on a tick and Confirm. Screenshots of each.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include <map>

#include "fakes/fake_channels.h"
#include "fakes/fake_http_server.h"
#include "fakes/report_books.h"
#include "fakes/report_table_cells.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "reports/bankrec/bank_recon_ai_match_screen.h"
#include "reports/bankrec/bank_recon_books.h"
#include "reports/bankrec/bank_recon_dialogs.h"
#include "reports/bankrec/bank_recon_drill_down_screen.h"
#include "reports/bankrec/bank_reconciliation_screen.h"
#include "services/ai/ai_provider_manager.h"
#include "services/config/deployment_settings.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "widgets/bars/notice_bar.h"
#include "widgets/bars/report_output_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using namespace std::chrono_literals;

namespace {

// Drives the bank reconciliation pages as a user would, over sample books in a test database, a
// faked key store and a local HTTP server that answers for the AI provider. The navigator tests
// build a blank page, the reconciliation screen and then the register or the AI match on top, and
// check that what is written above shows below once the upper page has closed. Loading and
// computing are asynchronous, so the tests wait on the state before they read a widget. The clock,
// language, hosts and timeouts are process-wide and are set afresh around each test.
const QString kBwCo = BankReconBooks::kCompany;
const QString kBwBank = BankReconBooks::kBank;

class BankReconPages : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        // A fetch reads keys_ at the time of the call, so a test may store a key in its body as
        // long as it does so before opening the screen. A key not in the map comes back as null,
        // which stands for "nothing stored"; other methods answer true and change nothing.
        channels_.fake("secure_storage", [this](const std::string& method, const Json& args) -> Json {
            const std::string key = args.value("key", "");
            if (method == "fetch") return keys_.count(key) ? Json(keys_[key]) : Json();
            return true;
        });
        DeploymentSettings settings = DeploymentSettings::fromJson(Json::object());
        // All three host entries point at the one fake server, so whichever of them a request
        // uses, it stays on this machine.
        settings.aiHosts = {server_.baseUrl(), server_.baseUrl(), server_.baseUrl()};
        DeploymentSettings::setForTests(settings);
        AiProviderManager::setTimeoutsForTests(3000ms, 3000ms);
        // 30 June 2025 becomes the default ending date, which is why the tests set only the start
        // date before View.
        Clock::setFixed(QDateTime(QDate(2025, 6, 30), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kBwCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kBwCo);
    }
    // These settings outlive the fixture object; left in place, they would reach the next test in
    // the same process.
    void TearDown() override {
        AiProviderManager::resetForTests();
        DeploymentSettings::resetForTests();
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    // The key goes to whatever widget holds the focus rather than to a named one, so a test using
    // it also proves that the focus is in the right place. An ASSERT here leaves only this helper;
    // the calling test goes on.
    static void keyAtFocus(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, mods);
    }
    // Takes the picture after 30 ms of event processing. A width of 200 or less fails the test,
    // since it would mean that the page was never laid out.
    static void shot(QWidget& w, const char* name) {
        const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        QTest::qWait(30);  // pending layouts first
        const QImage image = w.grab().toImage();
        EXPECT_GT(image.width(), 200);
        ASSERT_TRUE(image.save(QDir(dir).filePath(s(name))));
    }
    // Reads the amount as the last label inside the line's button. Lines run from 0 to 5: ledger
    // balance, deposits before and within the period, cheques issued before and within it, and the
    // actual balance.
    static QString amount(BankReconciliationScreen* screen, int line) {
        return screen->lineButtons()[size_t(line)]->findChildren<QLabel*>().last()->text();
    }
    // The blank widget is the bottom page, so the reconciliation screen sits at depth 2, a
    // register at 3 and a voucher at 4. The window is activated because the key presses need a
    // focused widget.
    void showNav() {
        nav_.resize(1200, 860);
        nav_.push(new QWidget());
        nav_.show();
        nav_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav_));
    }
    // Returns the screen with its panel computed. The checks are EXPECTs because gtest's ASSERT
    // macros work only in functions returning void; callers assert the pointer themselves.
    BankReconciliationScreen* openViewed() {
        auto* screen = qobject_cast<BankReconciliationScreen*>(
            nav_.pushNamed(s("/bank_reconciliation"), kBwCo));
        EXPECT_NE(screen, nullptr);
        // The banks must be loaded before the click, as View has nothing to compute without a
        // chosen bank.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->state().loaded(); }));
        screen->state().setFromDate(QDate(2025, 4, 1));
        screen->viewButton()->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->state().summary().has_value(); }));
        return screen;
    }

    // Members are destroyed in reverse order: the navigator and its pages go first, then the books
    // and the database handle, and the server, channels and environment they rely on go last.
    DbTestEnv env_;
    FakeChannels channels_;
    std::map<std::string, std::string> keys_;
    FakeHttpServer server_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
};

}  // namespace

TEST_F(BankReconPages, ThePanelOpensTheRegisterOfALineAndANewDateTakesItAway) {
    BankReconBooks sample(*books_);
    showNav();
    BankReconciliationScreen* screen = openViewed();
    ASSERT_NE(screen, nullptr);
    // No key is stored in this test, so the AI upload is not offered.
    EXPECT_FALSE(screen->uploadButton()->isVisible());
    EXPECT_EQ(screen->findChild<QPushButton*>(s("breconFrom"))->text(), s("01-04-2025"));
    // The panel adds up: 15,500 less 1,500 and 10,000, plus 2,000 and 7,500 for the issued
    // cheques, gives 13,500.
    EXPECT_EQ(amount(screen, 0), s("15,500.00 Dr"));
    EXPECT_EQ(amount(screen, 1), s("1,500.00 Cr"));
    EXPECT_EQ(amount(screen, 2), s("10,000.00 Cr"));
    EXPECT_EQ(amount(screen, 5), s("13,500.00 Dr"));
    auto* output = screen->findChild<ReportOutputBar*>();
    EXPECT_TRUE(output->isVisible());
    EXPECT_EQ(output->printButton()->text(), s("Print Report"));
    shot(*screen, "bank_reconciliation_panel_en.png");

    // The deposits of the period: Enter on R/12 opens its receipt; back, the list is read again.
    QTest::mouseClick(screen->lineButtons()[2], Qt::LeftButton);
    auto* drill = qobject_cast<BankReconDrillDownScreen*>(nav_.top());
    ASSERT_NE(drill, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !drill->state().loading(); }));
    ASSERT_EQ(drill->state().entries().size(), 2u);
    // The register's 10,000.00 is the same figure as the panel line that opened it.
    EXPECT_EQ(tableCell(drill->table(), 2, 4), s("10,000.00"));
    EXPECT_EQ(drill->counter()->text(), s("Entry No : 1 / 2"));
    shot(*drill, "bank_reconciliation_register_en.png");
    // The Return key goes to the focused widget, so the table must have taken the focus first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drill->table()->hasFocus(); }));
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav_.depth(), 4);
    EXPECT_EQ(nav_.top()->objectName(), s("receiptScreen"));
    // Written straight to the database while the receipt page is on top. The register can show a
    // third entry only by reading again when that page is popped.
    books_->payment({.type = s("RECEIPT"), .no = s("R/16"), .date = s("2025-04-20"),
                     .party = s("ACC_BETA"), .bank = kBwBank, .total = 250});
    nav_.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drill->state().entries().size() == 3; }));

    // Closing the register computes the panel again.
    nav_.pop();
    // The summary is tested first because it may be absent while the panel is computed again. The
    // new receipt takes the line from 10,000 to 10,250.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->state().summary() && amount(screen, 2) == s("10,250.00 Cr");
    }));
    // The figures belong to their dates, so the panel and output bar must vanish at once, without
    // a wait. They are hidden, not destroyed, and the pointer to the bar stays usable.
    screen->state().setToDate(QDate(2025, 6, 29));
    EXPECT_FALSE(screen->findChild<QWidget*>(s("breconPanel"))->isVisible());
    EXPECT_FALSE(output->isVisible());
    EXPECT_EQ(screen->findChild<QPushButton*>(s("breconTo"))->text(), s("29-06-2025"));
}

// No sample books are written, so the company has no bank. The screen stands alone here, as
// nothing is opened from it.
TEST_F(BankReconPages, WithoutABankTheRedLineShowsAndViewStaysOff) {
    keys_["ai_api_key_gemini"] = "key";
    BankReconciliationScreen screen(processReportSources(), kBwCo);
    screen.resize(1100, 700);
    screen.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().loaded(); }));
    auto* red = screen.findChild<QLabel*>(s("breconNoBank"));
    EXPECT_TRUE(red->isVisible());
    EXPECT_EQ(red->text(), s("No bank account found. Add a bank account first."));
    EXPECT_FALSE(screen.viewButton()->isEnabled());
    // The upload button follows the stored key and not the presence of a bank.
    EXPECT_TRUE(screen.uploadButton()->isVisible());  // a key is stored
    shot(screen, "bank_reconciliation_no_bank.png");
}

TEST_F(BankReconPages, TheClearingDialogInEnglishAndHindi) {
    BankReconBooks sample(*books_);
    // Each turn builds a new register after the language is set. The database is shared by both
    // turns, so the first must leave the entries uncleared.
    for (const AppLanguage language : {AppLanguage::english, AppLanguage::hindi}) {
        appLanguageNotifier().setValue(language);
        BankReconDrillDownScreen drill(kBwCo, kBwBank, s("Sample Bank A/c 1234"), s("2025-04-01"),
                                       s("2025-06-30"), DrillFilter::paymentsWithin);
        drill.resize(1200, 600);
        drill.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !drill.state().loading(); }));
        drill.feedClearingDate();
        BankReconClearingDialog* dialog = nullptr;
        // The dialog is looked up again on every poll, since it may not exist yet when
        // feedClearingDate returns.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = drill.findChild<BankReconClearingDialog*>();
            return dialog && dialog->isVisible();
        }));
        EXPECT_EQ(dialog->dateField()->text(), s("02-05-2025"));
        // The entry shares its voucher with a second line, so the dialog asks whether to clear the
        // full voucher; the answer starts as N.
        ASSERT_NE(dialog->fullField(), nullptr);
        EXPECT_EQ(dialog->fullField()->text(), s("N"));
        EXPECT_EQ(dialog->findChild<QLabel*>(s("breconClearingCaption"))->text(),
                  s("Kappa Suppliers  •  4,000.00"));
        const bool hindi = language == AppLanguage::hindi;
        // Compares two truths, so one line covers both turns: the English title must appear in
        // English and must not appear in Hindi.
        EXPECT_EQ(dialog->windowTitle() == s("Feed Clearing Date"), !hindi);
        shot(drill, hindi ? "bank_reconciliation_register_hi.png" : "bank_reconciliation_register_p9.png");
        shot(*dialog, hindi ? "bank_reconciliation_dialog_hi.png" : "bank_reconciliation_dialog_en.png");
        // Rejecting clears nothing, which keeps the same entry for the Hindi turn. The short wait
        // lets the dialog finish closing before its parent register is destroyed.
        dialog->reject();
        QTest::qWait(20);
    }
}

TEST_F(BankReconPages, TheAiMatchShowsItsFourStatesAndConfirmClosesWithTheCount) {
    BankReconBooks sample(*books_);
    keys_["ai_api_key_gemini"] = "AIza-key";
    // Three statement lines, two of which have a partner in the books: the 5,000 credit and the
    // 7,500 debit. The 4,000 credit matches nothing, which gives the "2 / 3" below.
    const Json answer = {{"transactions",
                          Json::array({{{"date", "2025-04-07"}, {"description", "NEFT CR ALPHA AND SONS"},
                                        {"amount", 5000}, {"type", "CR"}},
                                       {{"date", "2025-04-12"}, {"description", "IMPS CR"},
                                        {"amount", 4000}, {"type", "CR"}},
                                       {{"date", "2025-05-05"}, {"description", "CHQ PAID 000457"},
                                        {"amount", 7500}, {"type", "DR"}}})}};
    // The handler captures this by reference, so changing it later steers the requests that
    // follow.
    bool hang = true;
    server_.setHandler([&](const HttpRequest&) {
        HttpResponse r;
        if (hang) {
            r.hang = true;
            return r;
        }
        // The statement lines travel as a JSON string inside the reply's text part, hence one dump
        // inside another.
        const Json body = {{"candidates",
                            Json::array({{{"content", {{"parts", Json::array({{{"text", answer.dump()}}})}}}}})}};
        r.body = QByteArray::fromStdString(body.dump());
        return r;
    });
    QTemporaryDir dir;
    const auto file = [&dir](const char* name, const QByteArray& bytes) {
        QFile f(dir.filePath(s(name)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString pdf = file("statement.pdf", "%PDF-1.4 e-statement");
    const QString csv = file("statement.csv", "Txn Date,Description,Debit,Credit\n");

    showNav();
    BankReconciliationScreen* screen = openViewed();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->uploadButton()->isVisible());
    screen->openAiMatch();
    auto* ai = qobject_cast<BankReconAiMatchScreen*>(nav_.top());
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(ai->pages()->currentIndex(), 0);
    EXPECT_TRUE(ai->chooseButton()->isVisible());
    shot(*ai, "bank_recon_ai_pick.png");

    // Shortened so that the hanging request ends well within the 3000 ms wait below, yet long
    // enough for the busy page to be photographed.
    AiProviderManager::setTimeoutsForTests(400ms, 400ms);
    // The task is not awaited: it runs up to its first suspension and returns, so the busy page
    // can be checked at once.
    ai->state().processFile(pdf);
    EXPECT_EQ(ai->pages()->currentIndex(), 1);
    shot(*ai, "bank_recon_ai_busy.png");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->state().busy(); }, 3000));
    EXPECT_EQ(ai->pages()->currentIndex(), 2);
    EXPECT_TRUE(ai->errorText()->text().contains(s("Gemini (Google)")));
    QTest::qWait(20);
    // The file's kind is refused and the error page shows its own message in place of the
    // timeout's.
    ai->state().processFile(csv);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ai->state().busy(); }));
    EXPECT_EQ(ai->errorText()->text(), AppStrings::of(s("brecon_ai_file_kind")));
    shot(*ai, "bank_recon_ai_error.png");
    QTest::mouseClick(ai->tryAgainButton(), Qt::LeftButton);
    EXPECT_EQ(ai->pages()->currentIndex(), 0);

    // The server must answer and the longer timeouts must be back before the same PDF is tried
    // again.
    hang = false;
    AiProviderManager::setTimeoutsForTests(3000ms, 3000ms);
    QCoro::waitFor(ai->state().processFile(pdf));
    EXPECT_EQ(ai->pages()->currentIndex(), 3);
    EXPECT_EQ(ai->summary()->text(), s("2 / 3 matched — review then Confirm"));
    EXPECT_EQ(ai->list()->count(), 3);
    shot(*ai, "bank_recon_ai_lines.png");
    // Space on the first line unticks it, again ticks it; the unmatched line's tick stays off.
    ai->list()->setFocus();
    ai->list()->setCurrentRow(0);
    keyAtFocus(Qt::Key_Space);
    // The matched line starts ticked, so the first Space takes the tick away.
    EXPECT_FALSE(ai->state().lines()[0].selected);
    keyAtFocus(Qt::Key_Space);
    EXPECT_TRUE(ai->state().lines()[0].selected);
    ai->list()->setCurrentRow(1);
    keyAtFocus(Qt::Key_Space);
    EXPECT_FALSE(ai->state().lines()[1].selected);
    auto* tick = ai->list()->itemWidget(ai->list()->item(1))->findChild<QCheckBox*>();
    EXPECT_FALSE(tick->isEnabled());

    // Confirm closes the match page itself; from here on only the screen below is used.
    QCoro::waitFor(ai->confirm());
    EXPECT_EQ(nav_.top(), screen);
    EXPECT_EQ(NoticeBar::of(screen)->shownText(), s("2 entries marked as cleared"));
    // The 7,500 debit cleared the last payment of the period, and a line with nothing uncleared is
    // hidden.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return screen->state().summary() && !screen->lineButtons()[4]->isVisible();
    }));
    EXPECT_EQ(amount(screen, 2), s("5,000.00 Cr"));  // R/15 is left
}
