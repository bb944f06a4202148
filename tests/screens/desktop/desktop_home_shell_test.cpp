// The desktop home shell as a widget: its keys (also from a text field), the flyout's keys and
// placement, closing a company in order, and the pages it opens.
#include <gtest/gtest.h>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "fakes/desktop_sources.h"
#include "fakes/pictures_only.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_report_screen.h"
#include "screens/app_test_fixture.h"
#include "screens/company/control_panel/control_panel_screen.h"
#include "screens/desktop/desktop_home_shell.h"
#include "screens/desktop/help/desktop_help_page.h"
#include "screens/desktop/menu/desktop_flyout_menu.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/desktop/welcome/desktop_welcome_page.h"
#include "screens/desktop/welcome/transactions_screen.h"
#include "screens/shell/my_app.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/helpers/helper_process.h"
#include "services/locks/company_window_lock.h"
#include "services/prefs/active_company.h"
#include "vouchers/bank/payment_screen.h"
#include "vouchers/notes/credit_note_screen.h"
#include "vouchers/notes/debit_note_screen.h"
#include "vouchers/sale/sale_bill_screen.h"

using namespace orvanta;

namespace {

QString t(const char* s) {
    return QString::fromUtf8(s);
}

// Records the keys that leave the shell unhandled.
class Outside final : public QWidget {
  public:
    // Stays at zero as long as the shell or one of its children accepts each key. Qt offers an
    // ignored key press to the parent widget, so a key the shell lets through ends up here.
    int unhandled = 0;

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        const int k = e->key();
        // QTest sends Ctrl, Alt, Shift or Meta as a press of its own before the combined key, so
        // without this test a single shortcut could count twice.
        if (k != Qt::Key_Control && k != Qt::Key_Alt && k != Qt::Key_Shift && k != Qt::Key_Meta)
            ++unhandled;
    }
};

// Hosts a real shell inside an Outside window and drives it with keys and card taps. A test that
// wants a company open writes the prefs with openCompany() before makeShell(), or calls
// companyOpened() on the shell afterwards. The close services are swapped for lambdas that append
// to steps, so tests can compare their order.
class ShellTest : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        // Launcher calls are recorded, which lets a test see that F10 asked for the calculator.
        fakes_.fakeAll({"launcher"});
        prefs();
    }
    // The spaces around the default name are deliberate: the shell's state keeps them as stored,
    // while the title bar shows the name trimmed.
    void openCompany(const char* id = "C1", const char* name = " ACME ") {
        prefs().setString(t("active_company_id"), t(id));
        prefs().setString(t("active_company_name"), t(name));
    }
    // A shell whose close steps only write down their names.
    DesktopHomeShell& makeShell() {
        // Starts from the real services and replaces some of them, so a service not assigned below
        // keeps its default behaviour.
        DesktopShellServices s = DesktopShellServices::defaults(test::processDesktopSources());
        s.clearCopiedVoucher = [this]() { steps << t("slot"); };
        s.flushSettings = [this](const QString& id) { steps << t("flush ") + id; };
        s.deselectDatabase = [this]() { steps << t("deselect"); };
        // Unlike its neighbours this one also does the real work, because the closing test checks
        // that the prefs are gone afterwards.
        s.clearOpenCompanyPrefs = [this]() {
            steps << t("prefs");
            DesktopHomeShell::clearOpenCompany(PreferenceStore::instance());
        };
        s.releaseLock = [this](const QString& id) { steps << t("release ") + id; };
        s.setTitles = [this](const QString& name) { steps << t("titles ") + name; };
        s.refreshTaxFlags = [this]() { steps << t("flags"); };
        outside_ = std::make_unique<Outside>();
        auto* column = new QVBoxLayout(outside_.get());
        // Without margins the shell fills the whole window, so the flyout's placement can be
        // checked against a shell 680 px high.
        column->setContentsMargins(0, 0, 0, 0);
        // The window is the shell's parent and deletes it; shell_ is a plain pointer that is valid
        // only while outside_ lives.
        shell_ = new DesktopHomeShell(test::processDesktopSources(), s, outside_.get());
        column->addWidget(shell_);
        outside_->resize(1100, 680);
        outside_->show();
        // QApplication::focusWidget() is null without an active window, and key() relies on it to
        // find its target.
        QApplication::setActiveWindow(outside_.get());
        settle();
        // Drops what was written while the shell opened, so a test sees just the steps it causes
        // itself.
        steps.clear();
        return *shell_;
    }
    // Several passes give work that queues more work, such as focus changes and page switches, a
    // chance to finish. It does not wait for timers that are not yet due, so anything animated
    // needs a real wait as well.
    static void settle() {
        for (int i = 0; i < 4; ++i) QCoreApplication::processEvents();
    }
    // Sends the key where a real keyboard would, to the focused widget, and falls back to the
    // shell when nothing has the focus. It needs makeShell() first, since shell_ is null until
    // then.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier, QWidget* to = nullptr) {
        QWidget* target = to ? to : QApplication::focusWidget();
        QTest::keyClick(target ? target : shell_, k, m);
        settle();
    }
    QWidget* top() const { return shell_->content()->top(); }

    // Declared before outside_ so that it is destroyed after it: members go in reverse order, and
    // the shell owned by outside_ holds lambdas that append here.
    QStringList steps;
    std::unique_ptr<Outside> outside_;
    DesktopHomeShell* shell_ = nullptr;
};

}  // namespace

TEST_F(ShellTest, AltOrCtrlWithAKeyOpensItsVoucherOnlyWithThatModifierAlone) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    for (Qt::KeyboardModifiers m :
         {Qt::KeyboardModifiers(Qt::AltModifier), Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        key(Qt::Key_F8, m);
        auto* sale = dynamic_cast<SaleBillScreen*>(top());
        ASSERT_NE(sale, nullptr);
        EXPECT_EQ(sale->companyId(), t("C1"));
        EXPECT_EQ(sale->mode(), t("add"));
        EXPECT_EQ(shell.state().activeSection, DesktopSection::transactions);
        // Back to the root, so the second modifier starts from depth 1 as the first did.
        key(Qt::Key_Escape);
        EXPECT_EQ(shell.content()->depth(), 1);
    }
    // Two modifiers at once must not match either single-modifier shortcut, so the stack stays at
    // its root page.
    for (Qt::KeyboardModifiers m :
         {Qt::ControlModifier | Qt::AltModifier, Qt::ShiftModifier | Qt::AltModifier,
          Qt::MetaModifier | Qt::AltModifier}) {
        key(Qt::Key_F8, m);
        EXPECT_EQ(shell.content()->depth(), 1);
    }
    // Set directly, because the refreshTaxFlags service in this fixture merely writes down its
    // name.
    isGstApplicableNotifier().setValue(false);
    key(Qt::Key_G, Qt::AltModifier);
    EXPECT_EQ(shell.content()->depth(), 1) << "no GSTIN, no GST returns";
}

TEST_F(ShellTest, WithoutACompanyOnlyHelpCalculatorAndTheCompanyListAct) {
    DesktopHomeShell& shell = makeShell();
    EXPECT_FALSE(shell.sidePanel()->card(DesktopSection::reports)->cardEnabled());
    EXPECT_EQ(shell.sidePanel()->card(DesktopSection::reports)->toolTip(),
              t("Open a company first"));
    EXPECT_TRUE(shell.sidePanel()->card(DesktopSection::help)->cardEnabled());
    key(Qt::Key_F5, Qt::AltModifier);
    key(Qt::Key_F11);
    key(Qt::Key_F3, Qt::AltModifier);
    EXPECT_EQ(shell.content()->depth(), 1);
    EXPECT_EQ(shell.flyout(), nullptr);
    key(Qt::Key_F10);
    const auto launcher = fakes_.callsTo("launcher");
    // Comparing the whole list also shows that the three keys before F10 launched nothing.
    EXPECT_EQ(launcher, std::vector<std::string>{"openCalculator"});
    key(Qt::Key_F1);
    EXPECT_NE(dynamic_cast<DesktopHelpPage*>(top()), nullptr);
    // Pressed while the help page is open, so the shortcut has to work from a pushed page too.
    key(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    auto* list = dynamic_cast<ControlPanelScreen*>(top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->desktopView(), ControlPanelDesktopView::openCompany);
}

TEST_F(ShellTest, EscClosesTheFlyoutThenPopsThenPassesOnAndTheDashboardComesBack) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    // The welcome page is nested inside the root page, hence a search among its children rather
    // than a cast of top().
    auto* welcome = shell.content()->top()->findChild<DesktopWelcomePage*>();
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->dashboard(), nullptr) << "no dashboard right after opening";

    key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(shell.flyout(), nullptr);
    EXPECT_EQ(shell.state().menuSection, DesktopSection::controlPanel);
    key(Qt::Key_F3, Qt::AltModifier);
    ASSERT_NE(shell.flyout(), nullptr);
    EXPECT_EQ(shell.state().menuSection, DesktopSection::transactions) << "replaced";
    // The flyout itself holds the focus, which is how the arrow, Return and Esc keys sent by key()
    // reach it.
    EXPECT_EQ(QApplication::focusWidget(), shell.flyout());
    key(Qt::Key_Escape);
    EXPECT_EQ(shell.flyout(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), shell.sidePanel()->firstEnabledCard())
        << "focus back to its owner, which hands it on to the first card";

    // The ledger from the reports flyout, then Esc: the root shows a fresh dashboard.
    shell.onCardTap(DesktopSection::reports);
    settle();
    // Return picks the row highlighted when the flyout opens, here the ledger.
    key(Qt::Key_Return);
    EXPECT_NE(dynamic_cast<LedgerReportScreen*>(top()), nullptr);
    EXPECT_EQ(shell.flyout(), nullptr);
    key(Qt::Key_Escape);
    EXPECT_EQ(shell.content()->depth(), 1);
    EXPECT_TRUE(shell.state().showDashboard);
    EXPECT_EQ(shell.state().dashboardGeneration, 1);
    welcome = shell.content()->top()->findChild<DesktopWelcomePage*>();
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(welcome->dashboard(), nullptr);
    // The name joins the company's identifier and the dashboard's generation: C1 and 1 give C1_1.
    // The first return to the root raised the generation to 1.
    EXPECT_EQ(welcome->dashboard()->objectName(), t("C1_1"));
    EXPECT_EQ(outside_->unhandled, 0);
    key(Qt::Key_Escape);
    EXPECT_EQ(outside_->unhandled, 1) << "at the root Esc is not the shell's";
    // Clears any sync already pending, so the check after companyOpened() can succeed only if that
    // call queued one.
    DriveSyncService::instance().cancelSync(t("C1"));
    QCoro::waitFor(shell.companyOpened());
    EXPECT_FALSE(shell.state().showDashboard);
    // What waited while the company was closed goes up to its drive.
    EXPECT_TRUE(DriveSyncService::instance().isSyncPending(t("C1")));
    // The service is a singleton, so a sync left pending could carry over into later tests of the
    // same process.
    DriveSyncService::instance().cancelSync(t("C1"));
}

TEST_F(ShellTest, TheKeysActFromATextFieldThatKeepsItsTyping) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    auto* page = new QWidget();
    auto* field = new QLineEdit(page);
    shell.content()->push(page);
    field->setFocus();
    settle();
    QTest::keyClicks(field, t("ab"));
    EXPECT_EQ(field->text(), t("ab"));
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers m;
        // Checks the page's type, since the depth alone would not tell which screen a key opened.
        std::function<bool(QWidget*)> opened;
    };
    const std::vector<Case> cases{
        {Qt::Key_D, Qt::ControlModifier,
         [](QWidget* w) { return dynamic_cast<DebitNoteScreen*>(w) != nullptr; }},
        {Qt::Key_K, Qt::ControlModifier,
         [](QWidget* w) { return dynamic_cast<CreditNoteScreen*>(w) != nullptr; }},
        {Qt::Key_F5, Qt::AltModifier,
         [](QWidget* w) { return dynamic_cast<PaymentScreen*>(w) != nullptr; }},
        {Qt::Key_L, Qt::AltModifier,
         [](QWidget* w) { return dynamic_cast<LedgerReportScreen*>(w) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // Removes the previous case's field page and the screen opened over it, so each case
        // starts from the root.
        shell.content()->popToFirst();
        page = new QWidget();
        field = new QLineEdit(page);
        field->setText(t("xyz"));
        bool edited = false;
        // Connected after setText(), whose own textChanged signal would otherwise count as an
        // edit.
        QObject::connect(field, &QLineEdit::textChanged, [&edited]() { edited = true; });
        shell.content()->push(page);
        field->setFocus();
        // setText() leaves the cursor at the end, where deleting forward does nothing. On some
        // platforms a line edit takes Ctrl+D as delete and Ctrl+K as delete to the end of the
        // line; from position 1 these would turn xyz into xz or x and be noticed.
        field->setCursorPosition(1);
        settle();
        key(c.key, c.m, field);
        EXPECT_TRUE(c.opened(top()));
        EXPECT_FALSE(edited) << "the field did not act on the key";
    }
}

TEST_F(ShellTest, FlyoutKeysRowsAndPlacement) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    shell.onCardTap(DesktopSection::transactions);
    settle();
    DesktopFlyoutMenu* flyout = shell.flyout();
    ASSERT_NE(flyout, nullptr);
    key(Qt::Key_Right);
    EXPECT_EQ(flyout->model().visible().size(), 11u) << "Sale expanded in place";
    // The first Right expanded the branch; on a branch already open, Right steps to its first
    // child, which is row 1.
    key(Qt::Key_Right);
    EXPECT_EQ(flyout->model().highlight(), 1);
    // Opening every branch makes the menu taller than the window: it ends 8 px above the
    // bottom and its top stays at 8.
    for (int i = 0; i < 40; ++i) {
        // Read afresh on each round, because expanding a branch adds rows and shifts the indexes
        // below it.
        const auto rows = flyout->model().visible();
        const int h = flyout->model().highlight();
        if (rows[h].node->isBranch() && !flyout->model().isExpanded(rows[h].node))
            key(Qt::Key_Right);
        key(Qt::Key_Down);
    }
    settle();
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge: 680 -
    // 8 = 672 for the height set in makeShell().
    EXPECT_EQ(flyout->geometry().bottom() + 1, shell.height() - 8);
    EXPECT_GE(flyout->y(), 8);
    EXPECT_EQ(flyout->x(), 346);
    key(Qt::Key_End);
    // Asking the model again from the present offset gives the same offset, so the view has
    // already scrolled as far as the highlighted last row needs.
    EXPECT_EQ(flyout->scrollOffset(),
              flyout->model().scrollOffsetFor(flyout->scrollOffset(), flyout->viewportHeight()));
    EXPECT_GT(flyout->scrollOffset(), 0);

    // Help sits low in the panel; its short menu still ends inside the window.
    shell.onCardTap(DesktopSection::help);
    settle();
    ASSERT_NE(shell.flyout(), nullptr);
    EXPECT_LE(shell.flyout()->geometry().bottom() + 1, shell.height() - 8);
    // A menu that fits lines up with the top of its card; mapTo() turns the card's origin into
    // shell coordinates for the comparison.
    EXPECT_EQ(shell.flyout()->y(),
              shell.sidePanel()->card(DesktopSection::help)->mapTo(&shell, QPoint()).y());
    shell.onCardTap(DesktopSection::help);
    settle();
    EXPECT_EQ(shell.flyout(), nullptr) << "a second tap closes it";
}

TEST_F(ShellTest, ClosingACompanyRunsItsStepsInOrderAndLeavesNothingOpen) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    EXPECT_EQ(shell.state().openCompany()->name, t(" ACME "));
    key(Qt::Key_L, Qt::AltModifier);
    key(Qt::Key_T, Qt::AltModifier);
    shell.onCardTap(DesktopSection::company);
    settle();
    // Deleting a company that is not open must run no close step; any it ran would show up in the
    // exact list compared below.
    QCoro::waitFor(shell.companyDeleted(t("OTHER")));
    EXPECT_TRUE(shell.state().companyOpen());
    QCoro::waitFor(shell.companyDeleted(t("C1")));
    // The whole list is compared, so a missing, repeated or reordered step fails. The title step
    // comes with an empty name, which leaves just "titles ".
    EXPECT_EQ(steps, (QStringList{t("slot"), t("flush C1"), t("deselect"), t("prefs"),
                                  t("release C1"), t("titles "), t("flags")}));
    EXPECT_FALSE(shell.state().companyOpen());
    EXPECT_EQ(shell.content()->depth(), 1);
    EXPECT_EQ(shell.flyout(), nullptr);
    EXPECT_FALSE(shell.state().activeSection);
    EXPECT_EQ(ActiveCompany::id(), QString());
    EXPECT_FALSE(prefs().contains(t("active_company_name")));
    steps.clear();
    shell.flushTick();
    EXPECT_TRUE(steps.isEmpty()) << "a tick with no company writes nothing";
}

// Builds the shell with its default services instead of makeShell(), so closing really releases
// the lock and sets the titles. shell_ stays null here, which rules out key() and top().
TEST_F(ShellTest, RealCloseFreesTheLockForAnotherWindowAndSetsTheTitles) {
    openCompany("C7", " ACME ");
    ASSERT_TRUE(CompanyWindowLock::acquire(t("C7")));
    DesktopHomeShell shell(test::processDesktopSources());
    EXPECT_EQ(DesktopTitleBar::company().value(), t("ACME"));
    auto titleCalls = [this]() {
        // Collects the arguments of each retitle call as JSON text, oldest first, so back() is the
        // latest title.
        std::vector<std::string> titles;
        for (const auto& c : fakes_.calls())
            if (c.method == "retitle") titles.push_back(c.args.dump());
        return titles;
    };
    // Calling back() on an empty vector is undefined, so the test stops here if no title was set.
    ASSERT_FALSE(titleCalls().empty());
    EXPECT_NE(titleCalls().back().find("ACME - Orvanta"), std::string::npos);
    QCoro::waitFor(shell.closeCompany());
    // The quotes belong to the JSON text and make this match the whole title: "ACME - Orvanta"
    // contains the word but not with a quote in front of it.
    EXPECT_NE(titleCalls().back().find("\"Orvanta\""), std::string::npos);
    EXPECT_EQ(DesktopTitleBar::company().value(), QString());
    // The lock is tried from a separate process, standing in for another window of the program.
    test::HelperProcess other({t("company"), t("C7")});
    EXPECT_EQ(other.readLine(), t("acquired true"));
}

// The releaseLock service only writes down its name in this fixture, so the lock freed at the end
// comes from leaving the set-up page and not from that service.
TEST_F(ShellTest, AddCompanyLeftUnsavedFreesItsLock) {
    DesktopHomeShell& shell = makeShell();
    ShellCommand add;
    add.kind = ShellCommand::Kind::addCompany;
    shell.run(add);
    settle();
    auto* setup = top();
    ASSERT_NE(setup, nullptr);
    ASSERT_EQ(shell.content()->depth(), 2);
    EXPECT_EQ(shell.state().activeSection, DesktopSection::company);
    {
        // The inner scope ends this helper before Esc is pressed, so it is out of the way when the
        // second one tries the same lock.
        test::HelperProcess other({t("company"), t("OVCOMP001")});
        EXPECT_EQ(other.readLine(), t("acquired false")) << "held while the set-up is open";
    }
    key(Qt::Key_Escape);
    settle();
    test::HelperProcess other({t("company"), t("OVCOMP001")});
    EXPECT_EQ(other.readLine(), t("acquired true"));
}

namespace {
// A page that refuses to close.
class StubbornPage final : public QWidget, public PageCloseGuard {
  public:
    // Refuses at once without asking anyone, so the stack gets its answer with no dialog to
    // dismiss.
    QCoro::Task<bool> mayClose() override { co_return false; }
};
}  // namespace

TEST_F(ShellTest, APageThatRefusesToCloseKeepsEveryMenuAndKeyFromOpening) {
    openCompany();
    DesktopHomeShell& shell = makeShell();
    auto* stubborn = new StubbornPage();
    shell.content()->push(stubborn);
    settle();
    stubborn->setFocus();
    key(Qt::Key_F8, Qt::AltModifier);
    key(Qt::Key_L, Qt::AltModifier);
    // The flyout may open over the stubborn page; the refusal comes when Return picks a row and
    // the shell tries to leave the page.
    shell.onCardTap(DesktopSection::reports);
    settle();
    key(Qt::Key_Return);
    EXPECT_EQ(top(), stubborn);
    EXPECT_EQ(shell.content()->depth(), 2);
    EXPECT_EQ(shell.flyout(), nullptr) << "the flyout closed all the same";
}

TEST_F(ShellTest, AfterACompanySetUpRewroteThePrefsTheOpenCompanyComesBack) {
    openCompany("C1", "ACME");
    // A name that differs from the one in active_company_name, so the test can tell which of the
    // two the restore reads.
    prefs().setString(t("C1_name"), t("ACME Traders"));
    DesktopHomeShell& shell = makeShell();
    // What a set-up save of another company leaves behind.
    DatabaseHelper::instance().selectCompany(t("C2"));
    ActiveCompany::setId(t("C2"), prefs());
    prefs().setString(t("active_company_name"), t("Other"));
    QCoro::waitFor(shell.restoreOpenCompanyPrefs());
    EXPECT_EQ(ActiveCompany::id(), t("C1"));
    EXPECT_EQ(DatabaseHelper::instance().selectedCompany(), t("C1"));
    // Neither Other, left by the set-up, nor ACME, stored at opening: the name is read again from
    // C1_name.
    EXPECT_EQ(prefs().getString(t("active_company_name")), t("ACME Traders"));
    EXPECT_EQ(shell.state().companyId(), t("C1"));

    // Ctrl+Alt+U with a company open: closed first, then the list of companies.
    steps.clear();
    key(Qt::Key_U, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_FALSE(shell.state().companyOpen());
    // Closing starts with the copied voucher, just as when the company is deleted.
    EXPECT_EQ(steps.first(), t("slot"));
    EXPECT_TRUE(steps.contains(t("release C1")));
    auto* list = dynamic_cast<ControlPanelScreen*>(top());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->desktopView(), ControlPanelDesktopView::openCompany);
    EXPECT_EQ(shell.state().activeSection, DesktopSection::company);
}

// PNGs under <build>/screenshots for a reviewer: the shell without a company, with the
// Transactions flyout and Sale expanded, and the reports flyout in Hindi.
TEST_F(ShellTest, Screenshots) {
    ORVANTA_PICTURES_ONLY();
    const QString dir =
        QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
    QDir().mkpath(dir);
    auto save = [&](const QSize& size, const char*) {
        outside_->resize(size);
        settle();
        // A menu left open from the previous size has to go first, because a second tap on its
        // card would close it instead of opening it.
        shell_->closeMenu(false);
        return size;
    };
    auto grab = [&](const char* name) {
        QTest::qWait(200);  // the cards' 150 ms highlight change
        settle();
        // A failed assertion inside a lambda returns from the lambda alone, so the remaining
        // pictures are still attempted.
        ASSERT_TRUE(outside_->grab().toImage().save(QDir(dir).filePath(t(name))));
    };
    makeShell();
    for (const auto& [size, name] :
         {std::pair{QSize(1100, 680), "shell_no_company_1100x680.png"},
          std::pair{QSize(1920, 1040), "shell_no_company_1920x1040.png"}}) {
        save(size, name);
        grab(name);
    }
    openCompany("C1", "Shree Ganesh Traders");
    // The shell was built with no company, so after the prefs are written it has to be told that
    // one was opened.
    QCoro::waitFor(shell_->companyOpened());
    for (const auto& [size, name] :
         {std::pair{QSize(1100, 680), "shell_transactions_sale_1100x680.png"},
          std::pair{QSize(1920, 1040), "shell_transactions_sale_1920x1040.png"}}) {
        save(size, name);
        shell_->onCardTap(DesktopSection::transactions);
        settle();
        // The first Right expands Sale and the second moves the highlight to its first child, so
        // the picture shows both.
        key(Qt::Key_Right);
        key(Qt::Key_Right);
        grab(name);
    }
    appLanguageNotifier().setValue(AppLanguage::hindi);
    // Changing the notifier comes first, so that the texts are rebuilt in the new language before
    // the flyout is opened.
    MyApp::rebuildTexts();
    for (const auto& [size, name] :
         {std::pair{QSize(1100, 680), "shell_reports_hi_1100x680.png"},
          std::pair{QSize(1920, 1040), "shell_reports_hi_1920x1040.png"}}) {
        save(size, name);
        shell_->onCardTap(DesktopSection::reports);
        grab(name);
    }
}
