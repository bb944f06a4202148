// The outstanding pages in a navigator: the route's page computing nothing, View by keys, the
// summary and ageing tables read back, Enter on a party opening its pending bills, the bill
// entries and footer, Enter on an opening bill doing nothing, Enter on a sale bill opening its
// voucher and the list read again once it is closed, Esc leaving each page; the balance sheet's
// page computing its summary unasked; screenshots in English and Hindi.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTableView>
#include <QtWidgets/QToolButton>

#include "fakes/app_theme_scope.h"
#include "fakes/books_fixture.h"
#include "fakes/outstanding_books.h"
#include "fakes/report_books.h"
#include "fakes/report_table_cells.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "reports/outstanding/outstanding_bills_screen.h"
#include "reports/outstanding/outstanding_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "widgets/bars/report_output_bar.h"
#include "widgets/buttons/report_output_buttons.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The fixture's books and the pages must use the same company id, or the pages would look for
// ledgers that were not written under it.
const QString kOswCo = s("OVCOMP001");

class OutstandingPages : public ::testing::Test {
  protected:
    // Language, notifiers, clock and selected company are shared by the whole process, so they are
    // set before a page is built. The company is selected before database() is asked for the
    // connection that the books are written through.
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        // A page opened without a date takes today's, so the clock is stopped on the day the
        // expected ages and buckets are reckoned from.
        Clock::setFixed(QDateTime(QDate(2025, 3, 31), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kOswCo);
        db_ = DatabaseHelper::instance().database();
        Books books(*db_, kOswCo);
        ids_ = writeOutstandingBooks(books);
    }
    // One test switches to Hindi and each one stops the clock, and both would otherwise carry over
    // into the tests that follow.
    void TearDown() override {
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    // Sends the key to whichever widget holds the focus, as a keyboard would, so a wrong focus
    // shows up as a failure. The ASSERT ends just this helper, and the calling test runs on after
    // it.
    static void keyAtFocus(Qt::Key key) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
    }
    static QString cell(QTableView* t, int r, int c) { return tableCell(t, r, c); }
    // Each entry is a widget set on its list item, with labels found by object name. A missing
    // widget or label gives an empty string, which then fails the caller's comparison.
    static QString tileText(QListWidget* list, int row, const char* name) {
        QWidget* tile = list->itemWidget(list->item(row));
        if (!tile) return QString();
        if (auto* label = tile->findChild<QLabel*>(s(name))) return label->text();
        return QString();
    }
    // Once the page has laid out what it last drew.
    static void shot(QWidget& w, const char* name) {
        QTest::qWait(30);
        // The pictures go to a screenshots folder under the directory named by ORVANTA_BUILD_DIR,
        // and the folder is made when it is not there yet.
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(s(name))));
    }

    // Declared first so that it is destroyed last, after the fixture has let go of its database
    // pointer.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    OutstandingBookIds ids_;
};

}  // namespace

TEST_F(OutstandingPages, ViewByKeysThenAPartysBillsAndAVoucher) {
    NavigatorStack nav;
    nav.resize(1200, 900);
    // A blank page at the bottom, so the report stands at depth 2, the bills at 3 and the voucher
    // at 4, and Esc has a page to go back to.
    nav.push(new QWidget());
    auto* screen =
        qobject_cast<OutstandingScreen*>(nav.pushNamed(s("/outstanding_report"), kOswCo));
    ASSERT_NE(screen, nullptr);
    nav.show();
    // The focus checks need an active, exposed window, since focusWidget() is null while no window
    // of the program has the focus.
    nav.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    // Gives queued work a moment to run, so that a computation started on opening would have had
    // its chance before the page is found idle.
    QTest::qWait(20);
    EXPECT_FALSE(screen->state().busy()) << "the route's page computes nothing";
    EXPECT_TRUE(screen->hint()->isVisible());
    EXPECT_FALSE(screen->outputBar()->isVisible());
    EXPECT_EQ(screen->groupBox()->currentText(), s("Sundry Debtors"));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("osReportDate"))->text(), s("31-03-2025"));
    EXPECT_TRUE(screen->findChild<QRadioButton*>(s("osAgeingNo"))->isChecked());

    ASSERT_EQ(QApplication::focusWidget(), screen->viewButton());
    keyAtFocus(Qt::Key_Return);
    QTableView* summary = screen->summaryTable();
    // View runs as a coroutine, so the table may appear after the key press has returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return summary->isVisible(); }));
    // Three parties and the Total row, which the table adds: 9280 - 500 + 700 = 9480 Dr.
    ASSERT_EQ(tableRows(summary), 4);
    EXPECT_EQ(cell(summary, 0, 1), s("Alpha & Sons"));
    EXPECT_EQ(cell(summary, 0, 2), s("9,280.00 Dr"));
    EXPECT_EQ(cell(summary, 1, 2), s("500.00 Cr"));
    EXPECT_EQ(cell(summary, 3, 1), s("Total"));
    EXPECT_EQ(cell(summary, 3, 2), s("9,480.00 Dr"));
    EXPECT_TRUE(screen->outputBar()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), screen->viewButton()) << "View keeps the focus";
    shot(*screen, "outstanding_summary_en.png");

    // Ageing chosen and viewed by keys.
    screen->findChild<QRadioButton*>(s("osAgeingYes"))->click();
    EXPECT_TRUE(summary->isVisible()) << "the last View's table stays until the next";
    // keyAtFocus types wherever the focus is, so the View button is given it before Return is
    // sent.
    screen->viewButton()->setFocus();
    keyAtFocus(Qt::Key_Return);
    QTableView* ageing = screen->ageingTable();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ageing->isVisible(); }));
    EXPECT_FALSE(summary->isVisible());
    ASSERT_EQ(tableRows(ageing), 4);
    // Column 0 is left out of the comparison. Then come the name, four buckets, their total, the
    // on-account amount and the net balance.
    const QStringList alpha{cell(ageing, 0, 1), cell(ageing, 0, 2), cell(ageing, 0, 3),
                            cell(ageing, 0, 4), cell(ageing, 0, 5), cell(ageing, 0, 6),
                            cell(ageing, 0, 7), cell(ageing, 0, 8)};
    EXPECT_EQ(alpha, (QStringList{s("Alpha & Sons"), s("1,180.00"), s("2,450.00"), s("900.00"),
                                  s("5,000.00"), s("9,530.00"), s("-250.00"), s("9,280.00")}));
    EXPECT_EQ(cell(ageing, 3, 6), s("10,230.00"));
    EXPECT_EQ(cell(ageing, 3, 7), s("-750.00"));
    EXPECT_EQ(cell(ageing, 3, 8), s("9,480.00"));
    shot(*screen, "outstanding_ageing_en.png");

    // Tab to the table, Enter on Alpha: its pending bills.
    keyAtFocus(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), ageing);
    // Tab has to leave a current row as well as the focus, because Enter opens the bills of the
    // current row.
    EXPECT_EQ(tableCurrentRow(ageing), 0);
    keyAtFocus(Qt::Key_Return);
    ASSERT_EQ(nav.depth(), 3);
    auto* bills = qobject_cast<OutstandingBillsScreen*>(nav.top());
    ASSERT_NE(bills, nullptr);
    QListWidget* list = bills->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    // The seven pending amounts add to 9,530.00, the same as Alpha's ageing total. The buckets
    // divide that sum: 300 + 600 = 900 for 61-90 and 590 - 500 + 2360 = 2450 for 31-60.
    ASSERT_EQ(list->count(), 7);
    QStringList titles;
    for (int i = 0; i < list->count(); ++i) titles << tileText(list, i, "billPending");
    EXPECT_EQ(titles, (QStringList{s("5,000.00"), s("300.00"), s("600.00"), s("590.00"),
                                   s("-500.00"), s("2,360.00"), s("1,180.00")}));
    EXPECT_EQ(tileText(list, 2, "billAmounts"), s("Amt 1,000.00 \u00B7 Adj 400.00"));
    EXPECT_EQ(tileText(list, 6, "billDated"), s("01-03-2025 \u00B7 30 days"));
    // The footer reads bills total, on account and net balance: 9530 - 250 = 9280.
    EXPECT_EQ(bills->footerTexts(), (QStringList{s("9,530.00"), s("-250.00"), s("9,280.00")}));
    EXPECT_TRUE(bills->outputButtons()->printButton()->isEnabled());
    shot(*bills, "outstanding_bills_en.png");

    // Down to S-101 and Enter: its sale bill in view mode; cancelled there, gone on return.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == list; }));
    // Six steps reach row 6 only when the list starts on row 0, so this also checks the starting
    // row.
    for (int i = 0; i < 6; ++i) keyAtFocus(Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 6);
    keyAtFocus(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return nav.depth() == 4; }));
    QWidget* sale = nav.top();
    // Shows that another page is now on top without naming its class. The route and its arguments
    // are checked in the state test.
    EXPECT_NE(qobject_cast<OutstandingBillsScreen*>(sale), bills);
    // The bill is cancelled behind the list's back, straight in the table, so the list can lose it
    // only by reading the books again when the voucher page is popped.
    db_->execute(s("UPDATE invoice_master SET is_cancelled = 1 WHERE id = ?"), {ids_.s101});
    nav.pop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->count() == 6; }));
    // The cancelled bill had 1,180.00 pending, and 9530 - 1180 = 8350.
    EXPECT_EQ(bills->footerTexts()[0], s("8,350.00"));

    // Esc leaves the bill-wise page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() != nullptr; }));
    keyAtFocus(Qt::Key_Escape);
    ASSERT_EQ(nav.depth(), 2);
    // The same report page comes back, not a new one built from the route.
    EXPECT_EQ(nav.top(), screen);
}

TEST_F(OutstandingPages, TheBalanceSheetsPageComputesAndAnOpeningBillIgnoresEnter) {
    NavigatorStack nav;
    nav.resize(1200, 900);
    nav.push(new QWidget());
    // Giving a group and a date is what sets this page apart from the route's: it computes on
    // opening, so the wait below presses no key.
    auto* screen = new OutstandingScreen(processReportSources(), kOswCo, s("GRP_SUNDRY_CREDITORS"),
                                         s("2025-03-31"));
    nav.push(screen);
    nav.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&nav));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->summaryTable()->isVisible(); }));
    EXPECT_EQ(screen->groupBox()->currentText(), s("Sundry Creditors"));
    EXPECT_EQ(cell(screen->summaryTable(), 0, 1), s("Kappa Suppliers"));
    EXPECT_EQ(cell(screen->summaryTable(), 0, 2), s("9,700.00 Cr"));

    auto* fox =
        new OutstandingBillsScreen(processReportSources(), kOswCo, s("FOX"), s("Foxtrot Mills"),
                                   s("GRP_SUNDRY_DEBTORS"), s("2025-03-31"));
    nav.push(fox);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fox->list()->count() == 1; }));
    fox->list()->setFocus();
    keyAtFocus(Qt::Key_Return);
    // A voucher page could be pushed a little after the key, so the event loop runs for a while
    // before the top page is checked.
    QTest::qWait(20);
    EXPECT_EQ(nav.top(), fox) << "an opening bill opens nothing";

    auto* beta =
        new OutstandingBillsScreen(processReportSources(), kOswCo, s("BETA"), s("Beta Traders"),
                                   s("GRP_SUNDRY_DEBTORS"), s("2025-03-31"));
    nav.push(beta);
    // Beta has no bills, so a count of 0 would look the same before and after loading. The state's
    // result is waited for instead.
    ASSERT_TRUE(QTest::qWaitFor([&] { return beta->state().billWise().has_value(); }));
    EXPECT_FALSE(beta->list()->isVisible());
    auto* empty = beta->findChild<QLabel*>(s("billsEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(empty->text(), s("No pending bills"));
    // The -500.00 belongs to no bill, so it appears on account and in the net balance while the
    // bills total stays 0.00.
    EXPECT_EQ(beta->footerTexts(), (QStringList{s("0.00"), s("-500.00"), s("-500.00")}));
}

TEST_F(OutstandingPages, HindiShowsTheSameFigures) {
    // The language is chosen before the page is built, so its texts are Hindi from the start.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    OutstandingScreen screen(processReportSources(), kOswCo, s("GRP_SUNDRY_DEBTORS"),
                             s("2025-03-31"));
    screen.resize(1200, 900);
    screen.show();
    screen.state().setAgeing(true);
    // Here View is awaited directly on the state, so the ageing table can be checked as soon as
    // the call returns.
    QCoro::waitFor(screen.state().viewReport());
    ASSERT_TRUE(screen.ageingTable()->isVisible());
    // Asks only that the label differs from the English one, so rewording the translation does not
    // break the test.
    EXPECT_NE(screen.viewButton()->text(), s("View Report"));
    EXPECT_EQ(cell(screen.ageingTable(), 3, 8), s("9,480.00"));
    shot(screen, "outstanding_ageing_hi.png");
    OutstandingBillsScreen bills(processReportSources(), kOswCo, s("ALPHA"), s("Alpha & Sons"),
                                 s("GRP_SUNDRY_DEBTORS"), s("2025-03-31"));
    bills.resize(900, 800);
    bills.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bills.list()->count() == 7; }));
    // The word after the number is translated, while the date and the 30 keep the same digits as
    // in English.
    EXPECT_EQ(tileText(bills.list(), 6, "billDated"), s("01-03-2025 \u00B7 30 \u0926\u093F\u0928"));
    shot(bills, "outstanding_bills_hi.png");
}

TEST_F(OutstandingPages, ThePartysNameStandsLargerInTheProgramsPixelSizedFont) {
    // The theme has to be in force before the page is built, because the party's font size is
    // worked out from the page's own font.
    AppThemeScope theme;
    OutstandingBillsScreen bills(processReportSources(), kOswCo, s("ALPHA"), s("Alpha & Sons"),
                                 s("GRP_SUNDRY_DEBTORS"), s("2025-03-31"));
    auto* party = bills.findChild<QWidget*>(s("billsParty"));
    ASSERT_NE(party, nullptr);
    const QFont base = bills.font();
    // In Qt a font sized in pixels reports a point size of -1, so an enlargement worked out from
    // points would have no usable base. This makes sure that the test really runs in that case.
    ASSERT_GT(base.pixelSize(), 0) << "the theme sizes its font in pixels";
    EXPECT_TRUE(party->font().bold());
    // One fifth larger, rounded to a whole pixel: a base of 14 gives 16.8 and so 17.
    EXPECT_EQ(party->font().pixelSize(), qRound(base.pixelSize() * 1.2));
}
