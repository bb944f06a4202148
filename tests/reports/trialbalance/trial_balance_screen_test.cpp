// The trial balance page in a navigator: a preset chosen, Enter on View, the table and its
// totals read back, Up/Down and Enter on a row opening the statement for the loaded period,
// Esc closing pages; screenshots in English and Hindi with a Diff in Books line.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>

#include "fakes/books_fixture.h"
#include "fakes/report_books.h"
#include "fakes/report_table_cells.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/trialbalance/trial_balance_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "widgets/bars/report_output_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// Drives the trial balance page twice: once inside a navigator with real mouse clicks and keys,
// once standalone through its state object. The fixture fixes the clock at 10 June 2025 and seeds
// books whose openings miss balance by 0.01, so the presets, the table and its Diff line have
// known values. In the keyboard test the period is chosen first, View loads it, and the loaded
// rows and period then feed the statement page opened from a row. The later steps rely on the
// earlier ones, since page depth and focus carry over.
const QString kTbwCo = s("OVCOMP001");

class TrialBalancePage : public ::testing::Test {
  protected:
    // Notifiers are reset before the company is selected, so nothing left by another test reaches
    // these books. With the clock at 10 June 2025 the previous financial year is 1 April 2024 to
    // 31 March 2025.
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kTbwCo);
        db_ = DatabaseHelper::instance().database();
        Books books(*db_, kTbwCo, false);
        books.ledger(s("CAP"), s("Capital Account"), s("GRP_CAPITAL"), -10000);
        books.ledger(s("CASH"), s("Cash"), s("GRP_CASH"), 4000);
        // The odd paisa is deliberate: 4,000 + 5,999.99 - 10,000 = -0.01, so debits fall 0.01
        // short of credits. Negative openings are credits. A change to one of these amounts
        // changes the Diff line expected below.
        books.ledger(s("BANK"), s("State Bank"), s("GRP_BANK_ACCOUNTS"), 5999.99);
        books.ledger(s("NEW"), s("Next Year Party"), s("GRP_SUNDRY_DEBTORS"));
        // A contra in the previous year; a journal after it, outside the loaded period.
        books.contra(s("C1"), s("2025-02-01"), s("BANK"), s("CASH"), 1000);
        books.journal({.no = s("J1"), .date = s("2025-04-02"),
                       .lines = {{s("NEW"), s("DEBIT"), 700}, {s("CASH"), s("CREDIT"), 700}}});
    }
    void TearDown() override {
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    // Sends the key to whatever holds the focus instead of to a named widget, so a focus that went
    // astray shows up as a failure. The assertion leaves this helper alone; the calling test runs
    // on.
    static void keyAtFocus(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }
    static QString cell(QTableView* t, int r, int c) { return tableCell(t, r, c); }
    // QImage::save does not create folders, so the path is made first; mkpath also succeeds when
    // the folder exists.
    static void shot(QWidget& w, const char* name) {
        const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(s(name))));
    }

    // Members are destroyed in reverse order, so the database handle is released before the
    // environment it came from.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
};

}  // namespace

TEST_F(TrialBalancePage, PreviousYearByKeysThenARowOpensItsStatement) {
    NavigatorStack nav;
    nav.resize(1100, 900);
    // A plain page at the bottom gives the trial balance depth 2 and the statement depth 3, and
    // leaves something to return to when Esc closes the trial balance.
    nav.push(new QWidget());
    auto* screen = qobject_cast<TrialBalanceScreen*>(nav.pushNamed(s("/trial_balance"), kTbwCo));
    ASSERT_NE(screen, nullptr);
    nav.show();
    // Without an active window QApplication::focusWidget() can be null, and the keys sent at the
    // focus would have no receiver.
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));

    auto* previous = screen->findChild<QRadioButton*>(s("tbPreset1"));
    ASSERT_EQ(previous->text(), s("Previous Financial Year"));
    // A radio button takes clicks on its indicator and text, not across its full width. The point
    // 8 pixels from the left edge hits it even when the layout stretches the button.
    QTest::mouseClick(previous, Qt::LeftButton, {}, QPoint(8, previous->height() / 2));
    EXPECT_EQ(screen->state().preset(), TrialBalancePreset::previousFy);
    EXPECT_EQ(screen->findChild<QPushButton*>(s("tbFromDate"))->text(), s("01/04/2024"));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("tbToDate"))->text(), s("31/03/2025"));
    QTableView* table = screen->table();
    EXPECT_FALSE(table->isVisible()) << "nothing is loaded before View";

    screen->viewButton()->setFocus();
    keyAtFocus(Qt::Key_Return);
    // The load finishes through the event loop, so the test keeps it turning until loading has
    // ended and the table is shown; a timeout fails here instead of at the cell checks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading() && table->isVisible(); }));
    // Name order; the next year's party has nothing yet. Debits 5,000 + 6,999.99 (Cash 4,000
    // less the contra's 1,000 is 3,000; the bank 5,999.99 + 1,000): Cash 3,000.00, bank 6,999.99,
    // capital 10,000 credit: Diff 0.01 under Debit.
    ASSERT_EQ(tableRows(table), 5);
    // Column 1 holds the name, 2 the debit and 3 the credit. The five rows are three accounts, the
    // Diff line and the Total.
    EXPECT_EQ(cell(table, 0, 1), s("Capital Account"));
    EXPECT_EQ(cell(table, 0, 3), s("10,000.00"));
    EXPECT_EQ(cell(table, 1, 1), s("Cash"));
    EXPECT_EQ(cell(table, 1, 2), s("3,000.00"));
    EXPECT_EQ(cell(table, 2, 2), s("6,999.99"));
    EXPECT_EQ(cell(table, 3, 1), s("Diff in Books"));
    EXPECT_EQ(cell(table, 3, 2), s("0.01"));
    EXPECT_EQ(cell(table, 3, 3), QString());
    EXPECT_EQ(cell(table, 4, 1), s("Total"));
    // The Total includes the Diff line: 3,000.00 + 6,999.99 + 0.01 = 10,000.00, which is why both
    // sides agree.
    EXPECT_EQ(cell(table, 4, 2), s("10,000.00"));
    EXPECT_EQ(cell(table, 4, 3), s("10,000.00"));
    auto* bar = screen->findChild<ReportOutputBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->printButton()->text(), s("Print Report"));
    shot(*screen, "trial_balance_en.png");

    // A preset chosen after the load keeps the rows; the statement opens for the loaded period.
    auto* month = screen->findChild<QRadioButton*>(s("tbPreset2"));
    QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(8, month->height() / 2));
    // The preset now stands for June 2025 while the table still holds 2024-25, so the chosen and
    // the loaded period differ from here on.
    EXPECT_EQ(screen->state().preset(), TrialBalancePreset::currentMonth);
    EXPECT_EQ(tableRows(table), 5);
    table->setFocus();
    // Starting on row 0 makes the single Down land on row 1, Cash, whose code the statement must
    // receive.
    setTableCurrentCell(table, 0, 1);
    keyAtFocus(Qt::Key_Down);
    EXPECT_EQ(tableCurrentRow(table), 1);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    auto* statement = qobject_cast<LedgerViewScreen*>(nav.top());
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->objectName(), s("ledgerViewScreen"));
    // The dates are those of the load, 2024-04-01 to 2025-03-31, not the June preset chosen since.
    // They travel in ISO form, unlike the dd/MM/yyyy shown on the date buttons.
    EXPECT_EQ(statement->arguments(),
              (QStringList{s("companyId: OVCOMP001"), s("accountCode: CASH"),
                           s("accountName: Cash"), s("fromDate: 2024-04-01"),
                           s("toDate: 2025-03-31"), s("skipOpening: false")}));
    // The key helper needs a focused widget, and the newly opened page may get its focus a little
    // later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    keyAtFocus(Qt::Key_Escape);
    ASSERT_EQ(nav.depth(), 2);
    // The same pointer must be on top again: the page was kept underneath, not built anew.
    EXPECT_EQ(nav.top(), screen);
    // Focus is placed on the page by hand, so the next Esc tests closing it and not where focus
    // returns after the statement.
    screen->setFocus();
    keyAtFocus(Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(TrialBalancePage, HindiShowsTheSameTable) {
    appLanguageNotifier().setValue(AppLanguage::hindi);
    TrialBalanceScreen screen(processReportSources(), kTbwCo);
    screen.resize(1100, 900);
    screen.show();
    screen.state().choosePreset(TrialBalancePreset::previousFy);
    // Runs the event loop until the coroutine ends, so the rows can be read on the next line
    // without polling.
    QCoro::waitFor(screen.state().load());
    ASSERT_EQ(tableRows(screen.table()), 5);
    // The button text must differ from the English one, while the Diff line keeps its English
    // wording in Hindi too.
    EXPECT_NE(screen.viewButton()->text(), s("View Trial Balance"));
    EXPECT_EQ(tableCell(screen.table(), 3, 1), s("Diff in Books"));
    shot(screen, "trial_balance_hi.png");
}
