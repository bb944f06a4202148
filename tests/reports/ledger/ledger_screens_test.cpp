// The ledger statement and the ledger report as drawn: the lines through the model with their
// balances and a hidden one, the strips, a click that selects and opens the voucher, a press
// held half a second that hides the line, the TDS deductions panel and the journal it opens,
// the no-entries text, the picker in Hindi; screenshots of each (the keys are walked through
// the real window in the keyboard flows).
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include "fakes/books_fixture.h"
#include "fakes/fake_channels.h"
#include "fakes/pdf_tool.h"
#include "fakes/report_books.h"
#include "fakes/tds_books.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "navigation/navigator_stack.h"
#include "reports/ledger/ledger_bottom_panel.h"
#include "reports/ledger/ledger_report_screen.h"
#include "reports/ledger/ledger_view_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"
#include "widgets/buttons/report_output_buttons.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

// The company id goes to the database selection, the seeded books and the pages alike, so the
// pages read the same books that the fixture fills.
const QString kLswCo = s("OVCOMP001");

// Fixture of a shown navigator over a small set of books. Cash runs through a receipt, a payment,
// a journal and a contra in April 2025, and the figures expected below follow from those four
// amounts and the stored opening.
class LedgerScreens : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        // The fixed day is what the report page offers as its end date: 10 June 2025 shows there
        // as 10/06/2025, whatever day the test runs on.
        Clock::setFixed(QDateTime(QDate(2025, 6, 10), QTime(11, 0)));
        DatabaseHelper::instance().selectCompany(kLswCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kLswCo);
        // The opening of 5,000 Dr is the start of the running balance: 5,000 + 10,000 received
        // gives 15,000 Dr on the first line.
        db_->execute(s("UPDATE ledgers SET opening_balance = 5000 WHERE company_id = ? AND "
                       "account_code = 'ACC_CASH'"),
                     {kLswCo});
        // The Hindi name lets the picker test find cash by typing Hindi text and see that name
        // carried on to the statement.
        db_->execute(s("UPDATE ledgers SET name_hi = 'नकद' WHERE company_id = ? AND "
                       "account_code = 'ACC_CASH'"),
                     {kLswCo});
        books_->ledger(s("ALPHA"), s("Alpha Traders"), s("GRP_SUNDRY_DEBTORS"));
        books_->ledger(s("BETA"), s("Beta Supplies"), s("GRP_SUNDRY_CREDITORS"));
        books_->ledger(s("BANK1"), s("Sample Bank A/c 1234"), s("GRP_BANK_ACCOUNTS"));
        receipt_ = books_->payment({.type = s("RECEIPT"), .no = s("R/1"), .date = s("2025-04-05"),
                                    .party = s("ALPHA"), .total = 10000});
        books_->payment({.no = s("P/1"), .date = s("2025-04-10"), .party = s("BETA"),
                         .total = 12000});
        // The journal takes 4,500 out of cash when 3,000 Dr is left, so the balance crosses to
        // 1,500 Cr. Hiding this line is what the tests use to see later balances move.
        books_->journal({.no = s("J/1"), .date = s("2025-04-12"), .narration = s("Cash withdrawn"),
                         .lines = {{s("ACC_CASH"), s("CREDIT"), 4500},
                                   {s("BANK1"), s("DEBIT"), 4500}}});
        // The contra brings 2,000 into cash, which turns 1,500 Cr into the closing 500 Dr.
        books_->contra(s("C/1"), s("2025-04-15"), s("ACC_CASH"), s("BANK1"), 2000);
        nav_.resize(900, 760);
        // An empty page lies at the bottom, so the pages under test are pushed above it and
        // TearDown can pop down to a depth of one.
        nav_.push(new QWidget());
        nav_.show();
        nav_.activateWindow();
        // QApplication::focusWidget() gives a widget only while the application has an active
        // window, so the focus checks would fail without this wait. A failure here also keeps the
        // test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&nav_));
    }
    // Pages are popped and pending events run while the clock and the language are still those of
    // the test. Both are process-wide, so they are reset afterwards for the next test.
    void TearDown() override {
        while (nav_.depth() > 1) nav_.pop();
        QCoreApplication::processEvents();
        Clock::reset();
        AppLanguageNotifier::resetForTests();
    }
    // Pushes a cash statement, for April 2025 unless told otherwise, and lets its load run. The
    // callers check for themselves that loading has ended.
    LedgerViewScreen* openCash(const QString& from = s("2025-04-01"),
                               const QString& to = s("2025-04-30")) {
        auto* screen = new LedgerViewScreen(processReportSources(), kLswCo, s("ACC_CASH"),
                                            s("Cash"), from, to, false);
        nav_.push(screen);
        settle();
        return screen;
    }
    // Several passes are made because handling one event can queue another, such as a focus change
    // or a repaint after a push. No time is waited for, so work that needs a delay uses qWait or
    // qWaitFor instead.
    static void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    // A missing label gives "(none)" rather than a null dereference, so the comparison in the test
    // fails with a readable value and the remaining checks still run.
    static QString text(QWidget* w, const char* name) {
        auto* label = w->findChild<QLabel*>(s(name));
        return label ? label->text() : s("(none)");
    }
    static QString role(LedgerViewScreen* screen, int row, int r) {
        return screen->linesModel()->index(row, 0).data(r).toString();
    }
    // visualRect answers in viewport coordinates, so the mouse events made from this point must be
    // sent to the viewport and not to the list view. It is worked out anew at each use because the
    // rows can shift when a strip appears.
    static QPoint lineCentre(LedgerViewScreen* screen, int row) {
        return screen->linesView()->visualRect(screen->linesModel()->index(row, 0)).center();
    }
    // The assertion leaves only this helper when saving fails. The test is marked as failed but
    // goes on with its next step.
    static void shot(QWidget& w, const char* name) {
        const QString dir = QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(s(name))));
    }

    // Members are destroyed in reverse order: the navigator first, then the books, then the
    // database handle they were built on, and the test environment last. Keep this order when
    // adding members.
    DbTestEnv env_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    qint64 receipt_ = 0;
    NavigatorStack nav_;
};

}  // namespace

// One statement is taken through hiding by a held press, showing again, a second statement in
// Hindi above it and a click that opens a voucher. Each step relies on the state the one before it
// left.
TEST_F(LedgerScreens, TheStatementDrawsItsLinesStripsAndAHiddenLine) {
    LedgerViewScreen* screen = openCash();
    ASSERT_FALSE(screen->state().loading());
    EXPECT_EQ(QApplication::focusWidget(), screen->linesView()) << "the statement takes the keys";
    ASSERT_EQ(screen->linesModel()->rowCount(), 4);
    EXPECT_EQ(role(screen, 0, Qt::DisplayRole),
              s("05-04-2025 | Receipt | R/1 | Alpha Traders | Dr 10,000.00 | 15,000.00 Dr"));
    // Row 2 is J/1: 5,000 + 10,000 - 12,000 leaves 3,000 Dr, and the 4,500 credit makes it 1,500
    // Cr.
    EXPECT_EQ(role(screen, 2, LedgerViewScreen::balanceRole), s("1,500.00 Cr"));
    EXPECT_EQ(text(screen, "ledgerOpening"), s("Opening Bal. = Rs. 5,000.00 Dr"));
    EXPECT_EQ(text(screen, "ledgerPeriod"), s("From 01-04-2025 to 30-04-2025"));
    EXPECT_EQ(text(screen, "ledgerClosing"), s("Closing Bal. = Rs. 500.00 Dr"));
    // The debits are the receipt of 10,000 and the contra of 2,000. The opening of 5,000 is not
    // counted in the total.
    EXPECT_TRUE(text(screen, "ledgerTotals").contains(s("Total Debit: 12,000.00")));
    EXPECT_TRUE(screen->findChild<QWidget*>(s("ledgerHiddenStrip"))->isHidden());
    auto* output = screen->findChild<ReportOutputButtons*>();
    ASSERT_NE(output, nullptr);
    EXPECT_TRUE(output->pdfButton()->isEnabled());

    // A press held half a second hides J/1; the balance place reads "Hidden".
    QWidget* viewport = screen->linesView()->viewport();
    // Press and release are sent apart with real time between them, since mouseClick would send
    // both at once. The 650 ms leaves a margin over the half second, and qWait runs the event loop
    // so that a timer can fire.
    QTest::mousePress(viewport, Qt::LeftButton, {}, lineCentre(screen, 2));
    QTest::qWait(650);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, lineCentre(screen, 2));
    settle();
    EXPECT_EQ(nav_.top(), screen) << "a held press opens nothing";
    EXPECT_EQ(role(screen, 2, LedgerViewScreen::balanceRole), s("Hidden"));
    // With the 4,500 credit left out, the contra is added to the payment's 3,000 Dr and gives
    // 5,000 Dr in place of 500 Dr.
    EXPECT_EQ(role(screen, 3, LedgerViewScreen::balanceRole), s("5,000.00 Dr"));
    EXPECT_FALSE(screen->findChild<QWidget*>(s("ledgerHiddenStrip"))->isHidden());
    EXPECT_EQ(text(screen, "ledgerHiddenCount"), s("Hidden Entries: 1"));
    EXPECT_EQ(text(screen, "ledgerClosing"), s("Closing Bal. = Rs. 5,000.00 Dr"));
    // Selecting P/1 puts a selected line next to the hidden one, so the screenshot shows both
    // looks together.
    screen->state().select(1);
    settle();
    shot(nav_, "ledger_statement_hidden_selected.png");
    screen->findChild<QPushButton*>(s("ledgerShowAll"))->click();
    EXPECT_EQ(screen->state().hiddenCount(), 0);

    // In Hindi: the texts of the string table.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    // This second statement lies above the first and has its own line hidden. It is popped again
    // below, so that the click that follows reaches the first one, whose lines were all shown
    // again.
    auto* hindi = openCash();
    hindi->state().toggleHide(2);
    hindi->state().select(1);
    settle();
    EXPECT_EQ(hindi->findChild<QPushButton*>(s("ledgerShowAll"))->text(), s("सब दिखाएँ"));
    shot(nav_, "ledger_statement_hidden_selected_hi.png");
    nav_.pop();
    settle();
    ASSERT_EQ(nav_.top(), screen);

    // A click selects the receipt and opens it for viewing.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, lineCentre(screen, 0));
    settle();
    // The selection stands at the payment since select(1), so 0 here comes from the click itself.
    EXPECT_EQ(screen->state().selection(), 0);
    ASSERT_NE(nav_.top(), screen);
    EXPECT_EQ(nav_.top()->objectName().isEmpty(), false);
    nav_.pop();
    settle();
    EXPECT_EQ(nav_.top(), screen);
    EXPECT_EQ(screen->linesModel()->rowCount(), 4);
}

// Notes, at each paint of a statement's lines, whether the whole statement was read by then.
class LinesPaintWatch final : public QObject {
  public:
    // A scroll area paints on its viewport, so the filter sits there; on the list view itself it
    // would miss the painting of the lines.
    explicit LinesPaintWatch(LedgerViewScreen* screen) : screen_(screen) {
        screen->linesView()->viewport()->installEventFilter(this);
    }
    // The filter runs before the viewport handles the paint, so it notes the state that is about
    // to be drawn. Paints with no rows in the model are left out, as they would say nothing about
    // the first lines.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && screen_->linesModel()->rowCount() > 0)
            wholeAtPaint.push_back(screen_->state().whole());
        // Returning false passes the event on; true would swallow the paint and the lines would
        // not be drawn.
        return false;
    }
    std::vector<bool> wholeAtPaint;

  private:
    LedgerViewScreen* screen_;
};

TEST_F(LedgerScreens, ALongStatementDrawsItsFirstLinesBeforeReadingTheRest) {
    // More lines in the first week than a screen holds, and more after them.
    for (int i = 0; i < 70; ++i)
        books_->payment({.type = s("RECEIPT"), .no = s("R/F%1").arg(i), .date = s("2025-04-02"),
                         .party = s("ALPHA"), .total = 100});
    // These fall after the four lines of the fixture, so the part read later holds more than those
    // four.
    for (int i = 0; i < 30; ++i)
        books_->payment({.type = s("RECEIPT"), .no = s("R/L%1").arg(i), .date = s("2025-04-20"),
                         .party = s("ALPHA"), .total = 100});
    auto* screen = new LedgerViewScreen(processReportSources(), kLswCo, s("ACC_CASH"), s("Cash"),
                                        s("2025-04-01"), s("2025-04-30"), false);
    ASSERT_FALSE(screen->state().whole()) << "the first lines are shown before the rest is read";
    // The watch is installed before the push, so the first paint with lines cannot be missed. As a
    // local it is gone before TearDown pops the screen it points to.
    LinesPaintWatch watch(screen);
    nav_.push(screen);
    // Waits for up to five seconds instead of settling, because reading the rest may take more
    // than a few passes of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading(); }, 5000));
    ASSERT_FALSE(watch.wholeAtPaint.empty());
    EXPECT_FALSE(watch.wholeAtPaint.front()) << "the first lines were first drawn only once the "
                                                "whole statement was read";
    EXPECT_TRUE(screen->state().whole());
    // 70 early receipts, 30 late ones and the four lines of the fixture make 104.
    EXPECT_EQ(screen->linesModel()->rowCount(), 104);
}

TEST_F(LedgerScreens, AStatementWithoutLinesShowsItsTextAndKeepsTheKeys) {
    // The fixture's vouchers all lie in April 2025, so a period one year later has no lines,
    // whatever the opening is.
    LedgerViewScreen* screen = openCash(s("2026-04-01"), s("2026-04-30"));
    auto* none = screen->findChild<QLabel*>(s("ledgerNoEntries"));
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisible());
    EXPECT_EQ(none->text(), s("No entries in this period"));
    EXPECT_EQ(QApplication::focusWidget(), screen->linesView());
    // There is no line at index 0, so activating it must leave the statement on top.
    screen->activate(0);
    EXPECT_EQ(nav_.top(), screen);
}

TEST_F(LedgerScreens, AGroupedTdsLineOpensItsDeductionsAndARowItsJournal) {
    // The quarter brings its own Alpha and Beta.
    db_->execute(s("DELETE FROM ledgers WHERE account_code IN ('ALPHA', 'BETA')"));
    seedTdsQuarter(*books_);
    auto* screen = new LedgerViewScreen(processReportSources(), kLswCo, s("ACC_TDS_JOB_WORK"),
                                        s("TDS Job Work"), s("2025-04-01"), s("2025-06-30"), false);
    nav_.push(screen);
    settle();
    // Stays at -1 when no row carries the voucher number, so the assertion stops the test before a
    // click is made on a row that does not exist.
    int april = -1;
    for (int i = 0; i < screen->linesModel()->rowCount(); ++i)
        if (role(screen, i, Qt::DisplayRole).contains(s("TDS/APR-ALPHA"))) april = i;
    ASSERT_GE(april, 0);
    QTest::mouseClick(screen->linesView()->viewport(), Qt::LeftButton, {}, lineCentre(screen, april));
    settle();
    LedgerBottomPanel* panel = screen->tdsPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(text(panel, "ledgerTdsHeading"), s("TDS/APR-ALPHA"));
    EXPECT_EQ(text(panel, "ledgerTdsSubheading"), s("M/s. Alpha & Sons · Cr 200.00"));
    auto* rows = panel->findChild<QListWidget*>(s("ledgerTdsRows"));
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->count(), 1);
    EXPECT_TRUE(rows->item(0)->data(Qt::AccessibleTextRole).toString().contains(
        s("10-04-2025 · Bill 45 · Amt 20,000.00")));
    // The panel may take at most 70% of the page, with one pixel for rounding: a page 755 high
    // gives 528.5, cut to 528, so up to 529 passes.
    EXPECT_LE(panel->panel()->height(), static_cast<int>(screen->height() * 0.7) + 1);
    shot(nav_, "ledger_tds_panel.png");
    // Enter on the row opens the journal over the panel, which stays underneath.
    EXPECT_EQ(QApplication::focusWidget(), rows);
    QTest::keyClick(rows, Qt::Key_Return);
    settle();
    ASSERT_NE(nav_.top(), screen);
    nav_.pop();
    settle();
    // The same pointer as before shows that the panel was kept under the journal and not built
    // again.
    EXPECT_EQ(screen->tdsPanel(), panel);
    // Esc goes to whichever widget has the focus after the pop, so this also needs the focus to
    // have come back to a place from which the panel gets the key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(screen->tdsPanel(), nullptr);
    EXPECT_EQ(nav_.top(), screen) << "Esc closed the panel, not the page";
}

TEST_F(LedgerScreens, TheLedgerReportAndItsPickerInHindi) {
    // The language is set before the page is pushed, so its texts are in Hindi from the start.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    auto* screen = qobject_cast<LedgerReportScreen*>(nav_.pushNamed(s("/ledger_report"), kLswCo));
    ASSERT_NE(screen, nullptr);
    settle();
    // With the clock at 10 June 2025 the period runs from 1 April 2025 to that day. The buttons
    // write dates with slashes, the statement with dashes.
    EXPECT_EQ(screen->findChild<QPushButton*>(s("ledgerFromDate"))->text(), s("01/04/2025"));
    EXPECT_EQ(screen->findChild<QPushButton*>(s("ledgerToDate"))->text(), s("10/06/2025"));
    EXPECT_EQ(screen->accountBox()->text(), s("खाता चुनें..."));
    shot(nav_, "ledger_report_hi.png");
    screen->viewLedger();
    EXPECT_EQ(nav_.top(), screen) << "no account: refused";

    // The wait ends once the picker is open, not once an account is chosen: the picker is still
    // there afterwards and takes the keys below.
    QCoro::waitFor(screen->pickAccount());
    settle();
    ASSERT_NE(screen->picker(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), screen->pickerSearch());
    EXPECT_EQ(screen->pickerSearch()->placeholderText(), s("खाता खोजें..."));
    screen->pickerSearch()->setText(s("नकद"));  // QTest types ASCII only
    settle();
    ASSERT_GE(screen->pickerList()->count(), 1);
    EXPECT_EQ(screen->pickerList()->item(0)->text(), s("नकद"));
    shot(nav_, "ledger_picker_hi.png");
    // Return is sent to the search box, not to the list, and takes the account found without
    // moving the focus first.
    QTest::keyClick(screen->pickerSearch(), Qt::Key_Return);
    settle();
    EXPECT_EQ(screen->picker(), nullptr);
    EXPECT_EQ(screen->accountBox()->text(), s("नकद"));
    EXPECT_EQ(QApplication::focusWidget(), screen->accountBox());

    // Dismissed: the choice stays.
    QCoro::waitFor(screen->pickAccount());
    settle();
    ASSERT_NE(screen->picker(), nullptr);
    QTest::keyClick(screen->pickerSearch(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(screen->picker(), nullptr);
    // The account code is checked, as it identifies the account in either language; the box shows
    // just the name.
    EXPECT_EQ(screen->state().account()->value(s("account_code")).toString(), s("ACC_CASH"));

    screen->viewLedger();
    settle();
    auto* statement = qobject_cast<LedgerViewScreen*>(nav_.top());
    ASSERT_NE(statement, nullptr);
    EXPECT_EQ(statement->state().accountName(), s("नकद"));
    EXPECT_FALSE(statement->state().skipOpening());
    // The dates shown on the buttons as 01/04/2025 and 10/06/2025 reach the statement in ISO form.
    EXPECT_EQ(statement->state().fromIso(), s("2025-04-01"));
    EXPECT_EQ(statement->state().toIso(), s("2025-06-10"));
}

// Print from the opening strip's printer button: the print dialog (a fake) gets the document,
// and a copy of it lands in the downloads folder without the hidden line.
TEST_F(LedgerScreens, ThePrinterButtonPrintsTheVisibleLinesAndKeepsACopy) {
    QTemporaryDir downloads;
    DocumentSaver::setDownloadsFolder(downloads.path());
    FakeChannels channels;
    int printed = 0;
    // The fake counts the calls and answers true, so the flow goes on as after a successful print
    // and no real dialog opens.
    channels.fake("print", [&printed](const std::string&, const Json&) {
        ++printed;
        return Json(true);
    });
    channels.fake("launcher", [](const std::string&, const Json&) { return Json(true); });
    LedgerViewScreen* screen = openCash();
    screen->state().toggleHide(2);
    auto* output = screen->findChild<ReportOutputButtons*>();
    ASSERT_NE(output, nullptr);
    output->printButton()->click();
    const QString copy = downloads.filePath(s("Orvanta/Ledger-Cash-01-04-2025-to-30-04-2025.pdf"));
    // Looks for the copy every 10 ms for up to 300 turns, about three seconds. qWait keeps the
    // event loop running, without which queued work could not finish and write the file.
    for (int i = 0; i < 300 && !QFile::exists(copy); ++i) QTest::qWait(10);
    // The folder is put back before the assertion on opening the file, which can end the test
    // early and would leave the setting to later tests.
    DocumentSaver::setDownloadsFolder(QString());
    EXPECT_EQ(printed, 1);
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    PdfTool tool(f.readAll());
    EXPECT_EQ(tool.qpdfCheck(), 0);
    const QString text = tool.text();
    EXPECT_TRUE(text.contains(s("R/1")));
    // The check for R/1 before it gives this one its meaning: text was really read from the
    // document, so the missing J/1 is not just an empty result.
    EXPECT_FALSE(text.contains(s("J/1"))) << "the hidden line is not printed";
    EXPECT_TRUE(screen->state().notice().isEmpty());
}
