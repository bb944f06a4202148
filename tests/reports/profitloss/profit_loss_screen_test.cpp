// The profit and loss page in a navigator: the stock typed, Enter on View, both blocks read
// back, Enter on a heading opening its drill-down, Up/Down and Enter there opening a ledger's
// statement or the depreciation schedule, the Rounded Off line inert, Esc closing pages;
// screenshots in English, in Hindi with the stock locked, and of a drill-down.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/pl_books_fixture.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "language/app_strings.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "navigation/placeholder_screen.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/profitloss/pl_group_drill_down_screen.h"
#include "reports/profitloss/profit_loss_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "widgets/bars/report_output_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kPlwCo = s("OVCOMP001");

class ProfitLossPage : public ::testing::Test {
  protected:
    // The counting sync takes the service's place before the company is opened and seeded, so
    // whatever those steps ask of the service goes to it. The clock stands inside the year from 1
    // April 2025 to 31 March 2026, which the expected dates rely on.
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kPlwCo);
        db_ = DatabaseHelper::instance().database();
        Books books(*db_, kPlwCo, true);
        seedWorkedBooks(books);
    }
    // Clock, sync service and language are shared by the whole process, so a value left behind
    // would carry over into the next test.
    void TearDown() override {
        Clock::reset();
        DriveSyncService::resetForTests();
        AppLanguageNotifier::resetForTests();
    }
    // Sends the key to whatever holds the focus instead of a named widget, so the tests also prove
    // the focus path. A failed assertion here returns from this helper alone; the calling test
    // goes on.
    static void keyAtFocus(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }
    // Gives a name even when nothing has the focus, so it can be polled in a wait while pages
    // change.
    static QString focusName() {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : s("(none)");
    }
    static void shot(QWidget& w, const char* name) {
        const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        // Saving does not create folders, so the directory is made first. Without
        // ORVANTA_BUILD_DIR the path is relative and the pictures land under the working
        // directory.
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(s(name))));
    }
    // "label amount" of every line of the shown result, top to bottom.
    static QStringList shownLines(QWidget* screen) {
        QStringList out;
        for (QFrame* line : screen->findChildren<QFrame*>(s("plLine"))) {
            // findChildren also returns hidden widgets, and those are not part of what the user
            // sees.
            if (!line->isVisible()) continue;
            const auto* amount = line->findChild<QLabel*>(s("plAmount"));
            out << line->accessibleName() + s(" ") + (amount ? amount->text() : QString());
        }
        return out;
    }

    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(ProfitLossPage, TheWorkedBooksByKeysDownToALedgerStatement) {
    NavigatorStack nav;
    nav.resize(1100, 1400);
    // An empty page at the bottom gives the last Esc something to return to. Depth is then 2 with
    // the report, 3 with a drill-down and 4 with what that opens.
    nav.push(new QWidget());
    auto* screen = qobject_cast<ProfitLossScreen*>(nav.pushNamed(s("/profit_loss"), kPlwCo));
    ASSERT_NE(screen, nullptr);
    nav.show();
    // Keys go to the application's focus widget, which is null unless one of its windows is
    // active.
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("plFromDate"))->text(), s("01/04/2025"));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("plToDate"))->text(), s("31/03/2026"));
    // The figure is read from the books asynchronously, so it has to be waited for; typing before
    // it arrives could be overwritten.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->stockField()->text() == s("20000.00"); }));
    EXPECT_FALSE(screen->findChild<ReportOutputBar*>()->isVisible()) << "no result, no bar";

    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == s("plClosingStock"); }));
    // Selecting the loaded 20000.00 makes the typed figure replace it instead of being inserted
    // into it.
    screen->stockField()->selectAll();
    QTest::keyClicks(screen->stockField(), s("30,000"));
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("plView"));
    keyAtFocus(Qt::Key_Return);
    // Loading alone proves nothing, as it is also false before the view has begun; a result must
    // be there too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading() && screen->state().result(); }));
    EXPECT_EQ(focusName(), s("plView"));
    // Each block gives its debit lines, its credit lines and one total. Trading: 20,000 + 70,000 +
    // 3,000 + 2,000 + 30,000 = 30,000 + 95,000 = 1,25,000. Below it: 19,500 + 11,300.10 = 30,000 +
    // 800.10 = 30,800.10.
    EXPECT_EQ(shownLines(screen),
              (QStringList{s("Opening Stock 20,000.00"), s("Purchase 70,000.00"),
                           s("Expenses (Direct/Mfg.) 3,000.00"), s("Sales Export 2,000.00"),
                           s("Gross Profit 30,000.00"), s("Closing Stock 30,000.00"),
                           s("Sale 95,000.00"), s("Total 1,25,000.00"),
                           s("Expenses (Indirect/Admn.) 19,500.00"), s("Nett Profit 11,300.10"),
                           s("Gross Profit b/d 30,000.00"), s("Income (Indirect) 800.10"),
                           s("Total 30,800.10")}));
    auto* bar = screen->findChild<ReportOutputBar*>();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->printButton()->text(), s("Print Report"));
    // The typed 30,000 differs from the 20,000 in the books, so the view has booked one stock
    // journal.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'STOCKADJ-%'"))->toInt(), 1);
    shot(*screen, "profit_loss_en.png");

    // Tab to the first heading; Enter opens its drill-down for the result's period.
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("plOpenPurchase"));
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("plOpenDirectExpenses"));
    keyAtFocus(Qt::Key_Tab);
    // Sales Export, Gross Profit and Closing Stock lie between these two headings, and Tab passes
    // them by because they open nothing.
    EXPECT_EQ(focusName(), s("plOpenSales"));
    keyAtFocus(Qt::Key_Tab);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    auto* drill = qobject_cast<PlGroupDrillDownScreen*>(nav.top());
    ASSERT_NE(drill, nullptr);
    EXPECT_EQ(drill->state().title(), s("Expenses (Indirect/Admn.)"));
    EXPECT_EQ(drill->findChild<QLabel*>(s("plDrillTotal"))->text(), s("Total: 19,500.00"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == s("plDrillList"); }));
    QListWidget* list = drill->list();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_NE(list->itemWidget(list->item(0))->findChild<QLabel*>(s("plDrillNote")), nullptr);
    EXPECT_EQ(list->itemWidget(list->item(0))->findChild<QLabel*>(s("plDrillNote"))->text(),
              s("Opens Depreciation Schedule"));
    shot(*drill, "profit_loss_drill_down.png");
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 4);
    EXPECT_EQ(nav.top()->objectName(), s("depreciationScheduleScreen"));
    nav.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == s("plDrillList"); }));
    // The first row is still current after coming back, so two steps down reach row 2, the salary
    // line.
    keyAtFocus(Qt::Key_Down);
    keyAtFocus(Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 4);
    auto* statement = qobject_cast<LedgerViewScreen*>(nav.top());
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->objectName(), s("ledgerViewScreen"));
    EXPECT_TRUE(statement->arguments().contains(s("accountCode: ACC_SALARY")));
    // The statement takes the dates of the computed result, handed on through the drill-down.
    EXPECT_TRUE(statement->arguments().contains(s("fromDate: 2025-04-01")));
    EXPECT_TRUE(statement->arguments().contains(s("toDate: 2026-03-31")));
    EXPECT_TRUE(statement->arguments().contains(s("skipOpening: false")));
    // The next key needs a focused widget, and the new page may not have taken the focus yet.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    keyAtFocus(Qt::Key_Escape);
    ASSERT_EQ(nav.depth(), 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusName() == s("plDrillList"); }));
    keyAtFocus(Qt::Key_Escape);
    ASSERT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), screen);
    // The focus is put on the page itself, so that Esc does not depend on which child gets it back
    // after the drill-down closes.
    screen->setFocus();
    keyAtFocus(Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(ProfitLossPage, TheRoundedOffLineIsListedLastAndOpensNothing) {
    NavigatorStack nav;
    nav.resize(900, 700);
    nav.push(new QWidget());
    auto* screen = new ProfitLossScreen(processReportSources(), kPlwCo);
    nav.push(screen);
    nav.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    screen->state().setStockText(s("30000"));
    // Runs the view on the state directly and returns when it has finished, so no polling is
    // needed before the heading is opened.
    QCoro::waitFor(screen->state().view());
    screen->openHeading(PlHeadingKey::indirectIncome);
    auto* drill = qobject_cast<PlGroupDrillDownScreen*>(nav.top());
    ASSERT_NE(drill, nullptr);
    ASSERT_EQ(drill->list()->count(), 2);
    drill->list()->setFocus();
    drill->list()->setCurrentRow(1);
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(nav.top(), drill) << "Rounded Off opens nothing";
    // Row 0 of the same list does open a statement, which shows that the Enter above was ignored
    // because of its line and not because the list is dead.
    drill->_openItem(0);
    EXPECT_EQ(nav.top()->objectName(), s("ledgerViewScreen"));
}

TEST_F(ProfitLossPage, HindiWithThePreviousYearLocked) {
    // Set before the page is built, so its texts are Hindi from the start.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    ProfitLossScreen screen(processReportSources(), kPlwCo);
    screen.resize(1100, 1400);
    screen.show();
    screen.state().choosePreset(ProfitLossPreset::previousFy);
    // The lock and the figure belong to the new to date, 31 March 2025, and hold good once this
    // refill has finished.
    QCoro::waitFor(screen.state().refreshStockFields());
    ASSERT_TRUE(screen.state().stockLocked());
    EXPECT_FALSE(screen.stockField()->isEnabled());
    auto* note = screen.findChild<QLabel*>(s("plStockLocked"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), AppStrings::get(s("pl_closing_stock_locked"), AppLanguage::hindi));
    // In a button's text a doubled ampersand stands for one shown ampersand, so this is the
    // English caption as text() would return it.
    EXPECT_NE(screen.viewButton()->text(), s("View Profit && Loss"));
    QCoro::waitFor(screen.state().view());
    ASSERT_TRUE(screen.state().result());
    // A view of a locked year computes a result but books no stock journal.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM journal_master WHERE voucher_no LIKE 'STOCKADJ-%'"))->toInt(), 0);
    // The line is found by its English name even here, because shownLines reads the accessible
    // name and not the translated label.
    EXPECT_TRUE(shownLines(&screen).contains(s("Opening Stock 20,000.00")));
    shot(screen, "profit_loss_hi_locked.png");
}
