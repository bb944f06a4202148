// The balance sheet page in a navigator: chips and the date box by Tab and Enter, Enter on View,
// the list and its totals read back, the linked lines opening the outstanding report (as on the
// shown result's date), the depreciation schedule and the full profit and loss account, Esc
// closing pages; screenshots of the worked sheet in English and Hindi and of a loss with a Diff.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "fakes/balance_sheet_books.h"
#include "fakes/qstring_print.h"
#include "fakes/report_books.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "navigation/placeholder_screen.h"
#include "reports/balancesheet/balance_sheet_screen.h"
#include "reports/outstanding/outstanding_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "widgets/bars/report_output_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

const QString kBswCo = s("OVCOMP001");

// Gives every test a fresh database with the company selected, a fixed clock and notifiers at
// their defaults. The pages are then driven through real widgets, and their labels are read back
// as text.
class BalanceSheetPage : public ::testing::Test {
  protected:
    void SetUp() override {
        // The notifiers outlive a single test, so a language or active year set by an earlier one
        // would otherwise change the texts and dates seen here.
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        // 10 May 2026 lies in the year that runs to 31/03/2027, so the previous year end is
        // 31/03/2026, the date of the worked books.
        Clock::setFixed(QDateTime(QDate(2026, 5, 10), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kBswCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kBswCo);
    }
    void TearDown() override {
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    // Sends the key to whatever holds the focus and not to a named widget, so a wrong tab order
    // shows up. A failed assertion here leaves this helper, but the calling test goes on.
    static void keyAtFocus(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key, mods);
    }
    static QString focusName() {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : s("(none)");
    }
    // "label amount" of every line of the list, in order.
    static QStringList listed(BalanceSheetScreen& screen) {
        // Label and amount are separate widgets. The label is held in pending until its amount
        // comes, which relies on findChildren giving the label first. A label with no amount adds
        // no line.
        QStringList out;
        const QList<QLabel*> labels = screen.list()->findChildren<QLabel*>();
        QString pending;
        for (QLabel* l : labels) {
            // Visibility is asked relative to the list, so lines hidden inside it are skipped
            // whether or not the window itself is on screen.
            if (!l->isVisibleTo(screen.list())) continue;
            if (l->objectName() == s("bsBand")) out << s("# ") + l->text();
            if (l->objectName() == s("bsLineLabel")) pending = l->text();
            if (l->objectName() == s("bsLineAmount")) out << pending + s(" ") + l->text();
        }
        return out;
    }
    static void shot(QWidget& w, const char* name) {
        // Without the variable the path is relative, and the pictures land under the working
        // directory.
        const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(s(name))));
    }

    // Members are destroyed in reverse order: the books go before the database they were made
    // with, and the environment goes last.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
};

}  // namespace

// One walk through the page by keys. The order matters, since each step starts from the focus, the
// date and the page stack that the step before it left.
TEST_F(BalanceSheetPage, PreviousYearEndByKeysThenTheLinksOpenTheirPages) {
    writeBalanceSheetBooks(*books_);
    activeFYStartYearNotifier().setValue(2026);
    NavigatorStack nav;
    nav.resize(1100, 1000);
    // A plain page at the bottom makes the sheet depth 2 and a page opened from it depth 3, so the
    // last Esc has something to go back to.
    nav.push(new QWidget());
    auto* screen = qobject_cast<BalanceSheetScreen*>(nav.pushNamed(s("/balance_sheet"), kBswCo));
    ASSERT_NE(screen, nullptr);
    nav.show();
    nav.activateWindow();
    // Keys go to the focused widget, and there is none until the window is exposed and active, so
    // both waits must come before the first key.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    EXPECT_EQ(focusName(), s("bsView"));
    auto* dateBox = screen->findChild<QPushButton*>(s("bsAsOnDate"));
    // The active year starts in 2026 and therefore ends on 31/03/2027.
    EXPECT_EQ(dateBox->text(), s("31/03/2027"));
    auto* bar = screen->findChild<ReportOutputBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible()) << "no output before a view";

    // Back from View to the chips: the last chip first, then Previous FY End by Enter.
    keyAtFocus(Qt::Key_Backtab);
    EXPECT_EQ(focusName(), s("bsPreset3"));
    keyAtFocus(Qt::Key_Backtab);
    EXPECT_EQ(focusName(), s("bsPreset2"));
    keyAtFocus(Qt::Key_Return);
    EXPECT_EQ(screen->state().preset(), BalanceSheetPreset::previousFyEnd);
    // Choosing the chip moves the date at once, but nothing is loaded until View is pressed.
    EXPECT_EQ(dateBox->text(), s("31/03/2026"));
    EXPECT_TRUE(screen->findChild<QPushButton*>(s("bsPreset2"))->isChecked());
    EXPECT_FALSE(screen->findChild<QPushButton*>(s("bsPreset1"))->isChecked());
    keyAtFocus(Qt::Key_Tab);
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("bsView"));
    keyAtFocus(Qt::Key_Return);
    // The view loads asynchronously, so the lines may be read only after loading has ended and the
    // list is shown.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading() && screen->list()->isVisible(); }));
    // The focus must stay on View after the load, because the Tab steps below count from there.
    EXPECT_EQ(focusName(), s("bsView"));
    // Kept for the comparison after the outstanding report is closed.
    const QStringList lines = listed(*screen);
    EXPECT_EQ(lines.value(0), s("# LIABILITIES"));
    EXPECT_EQ(lines.filter(s("Total")), (QStringList{s("Total 6,12,000.00"), s("Total 6,12,000.00")}));
    EXPECT_TRUE(lines.contains(s("Profit & Loss (Current Year) 26,000.00")));
    EXPECT_TRUE(lines.contains(s("Sundry Debtors 86,000.00")));
    EXPECT_TRUE(bar->isVisible());
    shot(*screen, "balance_sheet_en.png");

    // Tab walks the linked lines: creditors, fixed assets, debtors, then the full P&L link.
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("bsLinkCreditors"));
    keyAtFocus(Qt::Key_Tab);
    EXPECT_EQ(focusName(), s("bsLinkFixedAssets"));
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    EXPECT_EQ(nav.top()->objectName(), s("depreciationScheduleScreen"));
    nav.pop();
    ASSERT_EQ(nav.top(), screen);

    // A date picked after the view: the debtors' report keeps the shown result's date.
    screen->state().setAsOnDate(QDate(2025, 9, 30));
    // The date box follows the pick at once, while the sheet still shows 31/03/2026. The report
    // opened next must get 2026-03-31 and not 2025-09-30.
    EXPECT_EQ(dateBox->text(), s("30/09/2025"));
    screen->findChild<QWidget*>(s("bsLinkDebtors"))->setFocus();
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    auto* outstanding = qobject_cast<OutstandingScreen*>(nav.top());
    ASSERT_NE(outstanding, nullptr);
    EXPECT_EQ(outstanding->companyId(), s("OVCOMP001"));
    EXPECT_EQ(outstanding->groupCode(), std::optional<QString>(s("GRP_SUNDRY_DEBTORS")));
    EXPECT_EQ(outstanding->reportDate(), std::optional<QString>(s("2026-03-31")));
    // Esc is sent to the focused widget, so the new page must have taken the focus first.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }));
    keyAtFocus(Qt::Key_Escape);
    ASSERT_EQ(nav.depth(), 2);
    EXPECT_EQ(nav.top(), screen);
    // Coming back must not load the sheet again for the newly picked date.
    EXPECT_EQ(listed(*screen), lines) << "back on the same sheet";

    screen->findChild<QWidget*>(s("bsLinkCreditors"))->setFocus();
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    ASSERT_NE(qobject_cast<OutstandingScreen*>(nav.top()), nullptr);
    EXPECT_EQ(qobject_cast<OutstandingScreen*>(nav.top())->groupCode(),
              std::optional<QString>(s("GRP_SUNDRY_CREDITORS")));
    nav.pop();

    screen->findChild<QPushButton*>(s("bsFullPl"))->setFocus();
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    EXPECT_EQ(nav.top()->objectName(), s("profitLossScreen"));
    nav.pop();
    // The page itself takes the focus, so Esc closes the sheet and leaves the plain page at depth
    // 1.
    screen->setFocus();
    keyAtFocus(Qt::Key_Escape);
    EXPECT_EQ(nav.depth(), 1);
}

TEST_F(BalanceSheetPage, HindiShowsTheSameSheet) {
    writeBalanceSheetBooks(*books_);
    // The language is set before the screen is made, so its texts are in Hindi from the start.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    BalanceSheetScreen screen(processReportSources(), kBswCo);
    screen.resize(1100, 1000);
    screen.show();
    screen.state().setAsOnDate(QDate(2026, 3, 31));
    // Runs the event loop until the view has finished, so no further wait is needed before reading
    // the lines.
    QCoro::waitFor(screen.state().view());
    EXPECT_NE(screen.viewButton()->text(), s("View Balance Sheet"));
    const QStringList lines = listed(screen);
    // The totals are found by their amount, because the label is translated.
    EXPECT_EQ(lines.filter(s("6,12,000.00")).size(), 2);
    EXPECT_TRUE(lines.contains(s("लाभ-हानि (चालू साल) 26,000.00"))) << lines.join(s("\n")).toStdString();
    shot(screen, "balance_sheet_hi.png");
}

// Cash opens at 99,000 and pays 12,000 of salary, leaving 87,000. With the loss of 12,000 the
// assets reach 99,000 against a capital of 1,00,000, so 1,000 is missing on the assets.
TEST_F(BalanceSheetPage, ALossWithADifference) {
    books_->ledger(s("USR_ACC_CAPITAL"), s("Owner"), s("GRP_CAPITAL"), -100000);
    // The cash ledger is already there from the seeded books, so its opening balance is updated in
    // place. A debit is positive and a credit, like the capital above, is negative.
    db_->execute(s("UPDATE ledgers SET opening_balance = 99000 WHERE account_code = 'ACC_CASH'"));
    books_->journal({.no = s("J1"), .date = s("2025-06-01"),
                     .lines = {{s("ACC_SALARY"), s("DEBIT"), 12000}, {s("ACC_CASH"), s("CREDIT"), 12000}}});
    BalanceSheetScreen screen(processReportSources(), kBswCo);
    screen.resize(1100, 900);
    screen.show();
    screen.state().setAsOnDate(QDate(2026, 3, 31));
    QCoro::waitFor(screen.state().view());
    const QStringList lines = listed(screen);
    const qsizetype assets = lines.indexOf(s("# ASSETS"));
    // indexOf gives -1 when the band is missing and 0 when it comes first. Both would make the
    // positions below meaningless.
    ASSERT_GT(assets, 0);
    EXPECT_EQ(lines.value(assets + 1), s("Profit & Loss (Current Year) 12,000.00"));
    EXPECT_EQ(lines.filter(s("Diff in Books")), QStringList{s("Diff in Books 1,000.00")});
    EXPECT_GT(lines.indexOf(s("Diff in Books 1,000.00")), assets);
    EXPECT_EQ(screen.findChild<QWidget*>(s("bsLinkFixedAssets")), nullptr)
        << "fixed assets of 0 are no link";
    shot(screen, "balance_sheet_loss_diff.png");
}
