/*
 * Drives the TDS report screen with real key presses inside a visible navigator window, over the
 * same kind of seeded books the exporter uses. Each test opens the screen, waits for its first
 * load, moves the focus and presses keys, then reads the widgets, the screen's state and the top
 * of the navigator. One test covers the ledger tab, its export and the way to the ledger view; the
 * other covers the quarterly tab, its cards, the switch to Hindi and the export. Clock, language,
 * master data and download folder are process-wide, so teardown resets them.
 */
#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include "fakes/report_books.h"
#include "fakes/tds_books.h"
#include "language/app_language_notifier.h"
#include "navigation/navigator_stack.h"
#include "navigation/placeholder_screen.h"
#include "reports/ledger/ledger_view_screen.h"
#include "reports/tds/tds_report_screen.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/master_data/tds_master_service.h"
#include "services/prefs/preference_store.h"
#include "utils/clock.h"
#include "utils/files/document_saver.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString w(const char* text) {
    return QString::fromUtf8(text);
}

const QString kScreenCo = QStringLiteral("OVCOMP001");

class TdsScreen : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                                    w("/assets/data/final_sme_tds_master_2025.csv"),
                                env_.dataFile(w("final_sme_tds_master_2025.csv"))));
        TdsMasterService::resetForTests();
        // The pinned day decides what the screen opens with: a period ending on 15-08-2025 and the
        // July to September quarter.
        Clock::setFixed(QDateTime(QDate(2025, 8, 15), QTime(10, 0)));
        DatabaseHelper::instance().selectCompany(kScreenCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_, kScreenCo);
        books_->year(2025, true);
        seedTdsQuarter(*books_);
        PreferenceStore::instance().setString(kScreenCo + w("_name"), w("Shree Ganesh & Sons"));
        DocumentSaver::setDownloadsFolder(downloads_.filePath(w("Downloads")));
        // A plain widget lies at the bottom of the stack, so closing the report leaves a depth of
        // 1.
        nav_.push(new QWidget());
        nav_.resize(1100, 800);
        nav_.show();
        // Without an active window QApplication::focusWidget() returns null, and key() has nothing
        // to send to.
        QApplication::setActiveWindow(&nav_);
    }
    void TearDown() override {
        // The screens go first, while the database, clock and folder they were opened with are
        // still in place.
        nav_.popToFirst();
        settle();
        appLanguageNotifier().setValue(AppLanguage::english);
        DocumentSaver::setDownloadsFolder(QString());
        Clock::reset();
        db_.reset();
        TdsMasterService::resetForTests();
    }
    // Handling one event may post another, hence several passes. This doesn't wait for work that
    // takes time; the tests poll for that.
    static void settle() {
        for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
    }
    TdsReportScreen* open() {
        auto* screen = new TdsReportScreen(processReportSources(), kScreenCo);
        nav_.push(screen);
        settle();
        // Polls for about three seconds at most, so a load that never ends fails the check below
        // instead of hanging the run.
        for (int i = 0; i < 300 && screen->state().loading(); ++i) QTest::qWait(10);
        EXPECT_FALSE(screen->state().loading());
        return screen;
    }
    // The language as the program switches it: every widget told.
    static void language(AppLanguage lang) {
        // The new value is set before the events go out, so a widget that rewrites its texts on
        // the event already finds the new language.
        appLanguageNotifier().setValue(lang);
        for (QWidget* widget : QApplication::allWidgets()) {
            QEvent event(QEvent::LanguageChange);
            QCoreApplication::sendEvent(widget, &event);
        }
        settle();
    }
    // Sends the key to whatever holds the focus, as a user's keyboard would, so callers must place
    // the focus first. The ASSERT leaves only this helper, not the calling test.
    static void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, k, mods);
        settle();
    }
    // Saves a picture only when the environment variable names a folder; otherwise it does
    // nothing, and no check depends on it.
    void shot(const char* name) {
        const QString dir = qEnvironmentVariable("ORVANTA_TDS_SHOTS");
        if (!dir.isEmpty()) nav_.grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
    }

    DbTestEnv env_;
    QTemporaryDir downloads_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    NavigatorStack nav_;
};

TEST_F(TdsScreen, TheLedgerTabByKeys) {
    TdsReportScreen* screen = open();
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
    EXPECT_EQ(screen->accountBox()->currentText(), w("TDS Job Work"));
    EXPECT_EQ(screen->fromBox()->text(), w("01-04-2025"));
    EXPECT_EQ(screen->toBox()->text(), w("15-08-2025"));
    shot("tds_ledger_en.png");

    screen->accountBox()->setFocus();
    settle();
    // The focus starts on the account box, so the first Tab must reach the From box. The walk ends
    // on the export button, which is why the Return after the loop starts the export.
    const std::vector<QWidget*> order{screen->fromBox(), screen->toBox(),
                                      screen->viewLedgerButton(), screen->ledgerExportButton()};
    for (QWidget* next : order) {
        key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
    }
    // Enter on Generate Excel saves the grouped ledger.
    key(Qt::Key_Return);
    // The save finishes later, from the event loop, so the test waits for the path instead of
    // reading it at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state().savedPath().has_value(); }));
    EXPECT_EQ(*screen->state().savedPath(),
              w("Download/Orvanta/TDS-Ledger-TDS-Job-Work-2025-04-01-to-2025-08-15.csv"));

    // Enter on View Ledger opens the ledger view with the account and period.
    screen->viewLedgerButton()->setFocus();
    settle();
    key(Qt::Key_Return);
    auto* view = qobject_cast<LedgerViewScreen*>(nav_.top());
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->arguments().contains(w("accountCode: ACC_TDS_JOB_WORK")));
    EXPECT_TRUE(view->arguments().contains(w("fromDate: 2025-04-01")));
    nav_.pop();
    settle();

    // Esc closes the screen.
    ASSERT_EQ(nav_.top(), screen);
    // After the ledger view has been popped the focus is set again, so that Escape is sent to a
    // widget of this screen.
    screen->viewLedgerButton()->setFocus();
    settle();
    key(Qt::Key_Escape);
    EXPECT_EQ(nav_.depth(), 1);
}

TEST_F(TdsScreen, TheQuarterlyTabByKeys) {
    TdsReportScreen* screen = open();
    screen->accountBox()->setFocus();
    settle();
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(screen->tabs()->currentIndex(), 1);
    // 15 August: the second quarter, empty.
    EXPECT_TRUE(screen->chip(2)->isChecked());
    EXPECT_TRUE(screen->emptyLine()->isVisible());
    EXPECT_EQ(screen->emptyLine()->text(), w("No TDS deducted in this quarter"));
    EXPECT_FALSE(screen->quarterExportButton()->isEnabled());
    shot("tds_quarter_empty_en.png");

    screen->chip(1)->setFocus();
    settle();
    key(Qt::Key_Space);
    // Choosing a quarter starts a load that ends later; the cards are read only after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->state().loading(); }));
    settle();
    EXPECT_TRUE(screen->chip(1)->isChecked());
    ASSERT_EQ(screen->cards().size(), 1u);
    QWidget* card = screen->cards()[0];
    EXPECT_EQ(card->findChild<QLabel*>(w("tdsCardTitle"))->text(), w("TDS (JOB WORK)"));
    // 650 is 150 + 200 + 300. Deposited adds up both challans, 200 and the 153 that the exported
    // file marks PENDING.
    EXPECT_EQ(card->findChild<QLabel*>(w("tdsCardSummary"))->text(),
              w("TDS: ₹650 · Interest: ₹3 · Deposited (challans): ₹353"));
    const auto amounts = card->findChildren<QLabel*>(w("tdsPartyAmount"));
    const auto tds = card->findChildren<QLabel*>(w("tdsPartyTds"));
    ASSERT_EQ(amounts.size(), 2);
    EXPECT_EQ(amounts[0]->text(), w("₹0"));
    EXPECT_EQ(tds[0]->text(), w("₹150"));
    EXPECT_FALSE(screen->emptyLine()->isVisible());
    shot("tds_quarter_en.png");
    language(AppLanguage::hindi);
    EXPECT_EQ(screen->tabs()->tabText(0), w("TDS खाता बही"));
    EXPECT_EQ(screen->chip(1)->text(), w("Q1 (अप्रैल-जून)"));
    EXPECT_EQ(screen->cards().size(), 1u);
    // The card is fetched again, not read through the earlier pointer, so the check holds even if
    // the switch rebuilt the cards.
    EXPECT_EQ(screen->cards()[0]->findChild<QLabel*>(w("tdsCardSummary"))->text(),
              w("TDS: ₹650 · ब्याज: ₹3 · जमा किया (चालान): ₹353"));
    shot("tds_quarter_hi.png");
    language(AppLanguage::english);

    screen->quarterExportButton()->setFocus();
    settle();
    ASSERT_TRUE(screen->quarterExportButton()->isEnabled());
    // This is the keypad's Enter, a different key code from the Return used on the ledger tab;
    // both must press the button.
    key(Qt::Key_Enter);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->state().savedPath().has_value(); }));
    EXPECT_EQ(*screen->state().savedPath(), w("Download/Orvanta/TDS-Q1-FY2025-26.csv"));
    settle();
    // The button was off while it ran; the focus is back on it.
    EXPECT_EQ(QApplication::focusWidget(), screen->quarterExportButton());

    key(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(screen->tabs()->currentIndex(), 0);
}

}  // namespace
