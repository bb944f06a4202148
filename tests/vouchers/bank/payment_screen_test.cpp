// The payment screen's widget on a real company file with its outside world faked: the keys it
// hands the voucher keyboard in add and view mode, F3 from the grid, the read-only view, the
// two after-save dialogs, the receipt twin; and PNGs of both in English and Hindi under
// <build>/screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "fakes/app_theme_scope.h"
#include "fakes/books_fixture.h"
#include "fakes/counting_drive_sync.h"
#include "fakes/desktop_sources.h"
#include "fakes/item_bill_books.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "navigation/navigator_stack.h"
#include "screens/desktop/desktop_home_shell.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "services/db/sqlite_database.h"
#include "services/prefs/active_company.h"
#include "theme/app_theme.h"
#include "utils/clock.h"
#include "vouchers/bank/payment_screen.h"
#include "vouchers/bank/payment_screen_dialogs.h"
#include "vouchers/bank/receipt_screen.h"
#include "vouchers/common/dialogs/bill_by_bill_dialog.h"
#include "vouchers/common/grids/desktop_dc_grid.h"
#include "vouchers/common/voucher_hotkeys.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using Cell = DesktopDcGridState::Cell;

namespace {

const QString kPaymentScreenCo = s("OVCOMP001");

class PaymentScreenWidget : public ::testing::Test {
  protected:
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        VoucherHotkeys::copied().reset();
        // A fixed day after both bills keeps voucher dates and month lists the same whenever the
        // tests run.
        Clock::setFixed(QDateTime(QDate(2025, 4, 20), QTime(10, 0)));
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        // The company is selected before its database is fetched, as db_ and the Books helper both
        // work on that company's file.
        DatabaseHelper::instance().selectCompany(kPaymentScreenCo);
        db_ = DatabaseHelper::instance().database();
        books_ = std::make_unique<Books>(*db_);
        // The group decides how an account behaves: SUPP is a creditor, whose payments are set
        // against bills, and BANK1 is a bank to pay from.
        books_->ledger(s("SUPP"), s("Gupta Suppliers"), s("GRP_SUNDRY_CREDITORS"));
        books_->ledger(s("BANK1"), s("Northbank Current"), s("GRP_BANK_ACCOUNTS"));
        // Two equal bills on successive days make the split visible: any amount from 6,000 to
        // 12,000 fills P-101 first and puts the rest on P-102.
        books_->bill({.type = s("PURCHASE"),
                      .no = s("P-101"),
                      .date = s("2025-04-01"),
                      .party = s("SUPP"),
                      .taxable = 6000,
                      .grand = 6000});
        books_->bill({.type = s("PURCHASE"),
                      .no = s("P-102"),
                      .date = s("2025-04-02"),
                      .party = s("SUPP"),
                      .taxable = 6000,
                      .grand = 6000});
    }
    void TearDown() override {
        // The screen goes first, while the clock, the sync service and the notifiers it was built
        // with are still in place.
        screen_.reset();
        VoucherHotkeys::copied().reset();
        DriveSyncService::resetForTests();
        Clock::reset();
        resetAppNotifiersForTests();
        AppLanguageNotifier::resetForTests();
    }

    // Stands in for what would open other windows or print. The callbacks capture the fixture, so
    // the screen holding them must not outlive it.
    PaymentScreenHooks hooks() {
        PaymentScreenHooks h;
        h.common.editAccount =
            [this](QString name, std::optional<QString>) -> QCoro::Task<std::optional<QString>> {
            // The account screen saves the typed name as a new expense account.
            const QString saved = name.isEmpty() ? s("Courier Charges") : name;
            // The row is written before the name is returned. The hook hands back a name and no
            // code, so the screen has to find ACC_NEW from the saved ledger.
            db_->execute(s("INSERT INTO ledgers (company_id, account_code, name_en, name_hi, "
                           "group_code) VALUES (?, 'ACC_NEW', ?, ?, 'GRP_INDIRECT_EXPENSE')"),
                         {kPaymentScreenCo, saved, saved});
            co_return saved;
        };
        h.printAdvice = [this](const PaymentAdviceInput&) { ++advices_; };
        // Answers the question after a save at once with Add New, so no dialog blocks the test and
        // the screen goes on to an empty payment.
        h.askNextStep = [](bool, bool) -> QCoro::Task<QString> { co_return s("add_new"); };
        return h;
    }
    // The new screen is built before the old one is destroyed by the assignment. A reference from
    // an earlier call is dead after this one.
    PaymentScreen& open(const char* mode = "add", std::optional<int> id = std::nullopt) {
        screen_ = std::make_unique<PaymentScreen>(test::processSources(), kPaymentScreenCo, s(mode),
                                                  id, hooks());
        screen_->resize(1280, 860);
        screen_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(screen_.get()));
        return *screen_;
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        // Keys go to the focused widget, as they would from a keyboard, and climb from there to
        // the screen. With nothing focused the screen itself gets them.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : screen_.get(), Qt::Key(k), m);
        QApplication::processEvents();
    }
    // The latest notice, shown or waiting.
    QString notice() const {
        // Notices can queue behind the one being shown, so the last waiting text is the newest;
        // with none waiting it is the shown one.
        NoticeBar* bar = screen_->noticeBar();
        const QStringList waiting = bar->pendingTexts();
        return waiting.isEmpty() ? bar->shownText() : waiting.back();
    }
    static void save(QWidget& w, const QString& name) {
        // The caller must have shown and sized the widget; the passes let pending layout and
        // painting finish before the grab.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
    }
    // A creditor payment keyed as a user would: 10,000 from the bank.
    void keyCreditorPayment(PaymentScreen& p) {
        // The lines are given to the state as if the grid had reported them, then copied back into
        // the grid so that both agree, and refresh redraws the rest. The party is debited and the
        // bank credited with the same 10,000.
        p.state()._onGridChanged({{s("D"), s("SUPP"), s("Gupta Suppliers"), 10000, QString()},
                                  {s("C"), s("BANK1"), s("Northbank Current"), 10000, QString()}});
        p.grid()->replaceLines(p.state()._gridLines);
        // A number is set so that a later paste can be shown to leave it out.
        p.state()._instNoController = s("000123");
        p.refresh();
    }

    // The allocation lines of the side panel ("Voucher Info.") of `screen`, as shown.
    static QStringList allocationShown(QWidget* screen) {
        // An empty list can mean no panel or no allocation lines. Labels hidden within the panel
        // are skipped, so leftovers of an earlier allocation do not count as shown.
        QStringList out;
        auto* panel = screen->findChild<QWidget*>(s("voucherInfoPanel"));
        if (!panel) return out;
        for (QLabel* l : panel->findChildren<QLabel*>())
            if (l->isVisibleTo(panel) &&
                (l->text().startsWith(s("Adj.:")) || l->text().startsWith(s("On Account:"))))
                out << l->text();
        return out;
    }

    // Members are destroyed in reverse order, so the environment declared first outlives the
    // database handle, the books and the screen.
    DbTestEnv env_;
    CountingDriveSync::Log sync_;
    std::shared_ptr<SqliteDatabase> db_;
    std::unique_ptr<Books> books_;
    std::unique_ptr<PaymentScreen> screen_;
    int advices_ = 0;
};

}  // namespace

TEST_F(PaymentScreenWidget, AddModeKeys) {
    PaymentScreen& p = open();
    // key() sends to the focused widget, so focus is put in the grid first; F3 also needs an
    // active row to fill.
    p.grid()->focusFirst();
    ASSERT_TRUE(p.grid()->isAncestorOf(QApplication::focusWidget()));

    key(Qt::Key_F12);  // nothing keyed yet
    EXPECT_EQ(notice(), s("Nothing to copy — this voucher has no lines yet"));
    key(Qt::Key_F2);
    EXPECT_EQ(notice(), s("Please select a party."));

    // F3 opens the account screen for the active row and puts the saved account in it.
    key(Qt::Key_F3);
    // The account hook is a coroutine, so the row is waited for instead of being read straight
    // after the key.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (p.grid()->state().row(0).code()) == (s("ACC_NEW")); }));
    EXPECT_EQ(p.grid()->cell(0, Cell::account)->text(), s("Courier Charges"));

    // F12 copies what is keyed; Alt+F12 fills it into the next payment.
    keyCreditorPayment(p);
    // The copy is taken before F2, because the save is followed by an emptied form with nothing
    // left to copy.
    key(Qt::Key_F12);
    ASSERT_TRUE(VoucherHotkeys::copied().has_value());
    EXPECT_EQ(VoucherHotkeys::copied()->dcLines.size(), 2u);
    key(Qt::Key_F2);  // saved, then Add New
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (db_->scalar(s("SELECT COUNT(*) FROM payment_voucher_master"))->toInt()) == (1);
    }));
    // The voucher is in the table before the form is cleared, so a second wait is needed before
    // the empty grid is checked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return p.state()._gridLines.empty(); }));
    EXPECT_EQ(p.grid()->cell(0, Cell::account)->text(), QString());
    key(Qt::Key_F12, Qt::AltModifier);
    EXPECT_EQ(p.state()._partyCode, s("SUPP"));
    EXPECT_EQ(p.grid()->cell(0, Cell::account)->text(), s("Gupta Suppliers"));
    EXPECT_EQ(p.state()._instNoController, QString());  // the number is never pasted
}

// Keyed through the home shell under the app's theme: the side panel shows the allocation of
// what is on screen now, after an amount typed in the grid, after each edit in the bill-by-bill
// dialog that Enter on the amount opens, and after a paste into a fresh payment.
TEST_F(PaymentScreenWidget, VoucherInfoShowsTheCurrentAllocation) {
    // The theme for this test alone: the screenshots of the others keep their look.
    struct Themed {
        // These initialisers run before the constructor body, so they hold the old look when the
        // theme is installed. themed is declared before the window and so restores that look after
        // the window is gone.
        QPalette palette = QApplication::palette();
        QFont font = QApplication::font();
        QString sheet = qApp->styleSheet();
        Themed() { AppTheme::light().install(); }
        ~Themed() {
            qApp->setStyleSheet(sheet);
            QApplication::setPalette(palette);
            QApplication::setFont(font);
        }
    } themed;
    // The shell is not handed a company as a PaymentScreen is, so the active one is set before the
    // shell is built.
    ActiveCompany::setId(kPaymentScreenCo, PreferenceStore::instance());
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto* shell = new DesktopHomeShell(test::processDesktopSources(), &window);
    column->addWidget(shell);
    window.resize(1600, 860);
    window.show();
    // focusWidget() is null unless a window of the program is active, and the typing below depends
    // on it.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Needs a focused widget, unlike pressed below, which falls back on the shell.
    const auto typed = [&](const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        QApplication::processEvents();
    };
    const auto pressed = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : shell, Qt::Key(k), m);
        for (int i = 0; i < 4; ++i) QApplication::processEvents();
    };
    // Looked up on each call because the top page changes during the test; it is null when the top
    // page is not a payment.
    const auto payment = [&] { return dynamic_cast<PaymentScreen*>(shell->content()->top()); };

    pressed(Qt::Key_F5, Qt::AltModifier);
    ASSERT_NE(payment(), nullptr);
    // Good for this page alone. After Escape and a new payment the grid is fetched again.
    DesktopDcGrid* grid = payment()->grid();
    QTest::mouseClick(grid->cell(0, Cell::side), Qt::LeftButton);
    pressed(Qt::Key_Return);  // the party's side, D
    typed(s("Gupta"));
    pressed(Qt::Key_Return);  // picks Gupta Suppliers
    // Picking the party moves focus on to the amount, and the digits typed next depend on that.
    ASSERT_EQ(QApplication::focusWidget(), grid->cell(0, Cell::amount));
    // 10,000 over two bills of 6,000 gives 6,000 and 4,000. The panel is read without leaving the
    // field, so it has to follow each key.
    typed(s("10000"));
    EXPECT_EQ(allocationShown(payment()),
              (QStringList{s("Adj.: P-101; 6000.00 DR"), s("Adj.: P-102; 4000.00 DR")}));
    pressed(Qt::Key_Backspace);  // 1000: the first bill alone
    EXPECT_EQ(allocationShown(payment()), QStringList{s("Adj.: P-101; 1000.00 DR")});

    // Enter on the amount opens the dialog; Space unticks the first bill there, and the panel
    // follows at once and after the close.
    for (int i = 0; i < 4; ++i) pressed(Qt::Key_Backspace);
    typed(s("7000"));
    // 7,000 was split as 6,000 and 1,000. Unticking the first bill frees its 6,000, which goes on
    // account while P-102 stays at 1,000.
    const QStringList unticked{s("Adj.: P-102; 1000.00 DR"), s("On Account: 6000.00")};
    QStringList whileOpen;
    // Queued before Enter is pressed, as the dialog opens during that key press or the event
    // passes after it. The locals captured by reference stay alive because the test waits below
    // for the close.
    QTimer::singleShot(0, shell, [&] {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return payment()->findChild<BillByBillDialog*>() &&
                       payment()->findChild<BillByBillDialog*>()->isVisible();
            },
            5000));
        auto* d = payment()->findChild<BillByBillDialog*>();
        QLineEdit* first = d->findChildren<QLineEdit*>(s("amount")).at(0);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Space);
        // Read before Escape, so it shows that the panel follows the edit itself and not the
        // closing.
        whileOpen = allocationShown(payment());
        QTest::keyClick(d, Qt::Key_Escape);
    });
    pressed(Qt::Key_Return);
    // A closed dialog may exist for a while until its deferred delete runs, so being hidden counts
    // as closed too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !payment()->findChild<BillByBillDialog*>() ||
                   !payment()->findChild<BillByBillDialog*>()->isVisible();
        },
        5000));
    EXPECT_EQ(whileOpen, unticked);
    QApplication::processEvents();
    EXPECT_EQ(allocationShown(payment()), unticked);

    // Copied, the page left, a fresh payment opened and the copy filled into it: the panel
    // shows the pasted payment's bills.
    QApplication::setActiveWindow(&window);  // no window manager hands it back after the dialog
    pressed(Qt::Key_F12);
    ASSERT_TRUE(VoucherHotkeys::copied().has_value());
    // Escape leaves the payment page; the copy lives outside the screen and survives it.
    pressed(Qt::Key_Escape);
    pressed(Qt::Key_F5, Qt::AltModifier);
    ASSERT_NE(payment(), nullptr);
    // The click puts focus inside the new page's grid, so that the paste key starts from there.
    QTest::mouseClick(payment()->grid()->cell(0, Cell::side), Qt::LeftButton);
    pressed(Qt::Key_F12, Qt::AltModifier);
    ASSERT_EQ(payment()->state()._partyCode, s("SUPP"));
    // The pasted 7,000 is spread afresh as 6,000 and 1,000: the untick made by hand is not carried
    // along with the copy.
    EXPECT_EQ(allocationShown(payment()),
              (QStringList{s("Adj.: P-101; 6000.00 DR"), s("Adj.: P-102; 1000.00 DR")}));
    save(window, s("payment_pasted_in_shell_en.png"));
}

TEST_F(PaymentScreenWidget, ViewModeTakesNoInputAndReprints) {
    const qint64 id = books_->payment({.no = s("000123"),
                                       .date = s("2025-04-05"),
                                       .party = s("SUPP"),
                                       .bank = s("BANK1"),
                                       .total = 6000});
    PaymentScreen& p = open("view", int(id));
    EXPECT_FALSE(p.form()->isEnabled());
    // Qt passes over disabled widgets when Tab moves focus, so several presses must still not end
    // up inside the form.
    for (int i = 0; i < 6; ++i) key(Qt::Key_Tab);
    EXPECT_FALSE(p.form()->isAncestorOf(QApplication::focusWidget()));
    key(Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(advices_, 1);
    key(Qt::Key_F2);  // no save in view mode
    // The one row is the payment written by the books helper above; a save by F2 would show as a
    // second.
    EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM payment_voucher_master"))->toInt(), 1);
    auto* cancel = p.findChild<QPushButton*>(s("paymentCancelVoucher"));
    ASSERT_NE(cancel, nullptr);
    // A child of a disabled widget is disabled as well, so this button has to sit outside the form
    // to stay usable on a saved voucher.
    EXPECT_TRUE(cancel->isEnabled());
    EXPECT_EQ(p.findChild<QPushButton*>(s("paymentChallanDetails"))->isVisible(), false);
}

TEST_F(PaymentScreenWidget, AfterSaveDialogs) {
    QWidget parent;
    parent.resize(700, 500);
    parent.show();
    const auto next = PaymentScreenDialogs::nextStep(&parent, false, true);
    QStringList buttons;
    // findChildren returns the buttons in the order of the widget tree, so the comparison fixes
    // their order as well as their texts.
    for (auto* b : next->findChildren<QPushButton*>()) buttons << b->text();
    EXPECT_EQ(buttons, (QStringList{s("Done"), s("Print"), s("Add New")}));
    EXPECT_TRUE(next->findChild<QPushButton*>(s("nextAddNew"))->isDefault());

    QStringList copied;
    // The missing second value is the bank's link. The pairs after it are the rows shown, each
    // with its own copy button.
    const PayNowOffer none{s("Northbank Current"),
                           std::nullopt,
                           {{s("Party"), s("Gupta Suppliers")}, {s("Amount"), s("8000.00")}}};
    const auto noLink =
        PaymentScreenDialogs::payNow(&parent, none, [&](const QString& t) { copied << t; });
    EXPECT_FALSE(noLink->findChild<QPushButton*>(s("payNowYes"))->isEnabled());
    EXPECT_EQ(noLink->findChild<QLabel*>(s("payNowNoLink"))->text(),
              s("Northbank Current has no Net-banking Link. Add it in Add Account (edit the bank "
                "account)."));
    // The copy buttons are numbered from 0 like the rows, so 1 is the amount. The text reaches the
    // callback, and the value is copied without its label.
    noLink->findChild<QAbstractButton*>(s("payNowCopy1"))->click();
    EXPECT_EQ(copied, QStringList{s("8000.00")});
}

// Under the program's theme, in English and Hindi: a creditor, a TDS and a viewed payment read as
// drawn, and the highlighted entry of the opened Inst. Type and TDS month lists reads; and
// pictures of the main states for a reviewer.
TEST_F(PaymentScreenWidget, ScreenshotsInEnglishAndHindi) {
    const AppThemeScope theme;
    // With both TDS settings on, the payment below that debits a TDS account gets its month list.
    // TearDown resets them for the tests that follow.
    isTdsApplicableNotifier().setValue(true);
    isTdsDynamicNotifier().setValue(true);
    for (const auto& [language, tag] :
         {std::pair{AppLanguage::english, "en"}, std::pair{AppLanguage::hindi, "hi"}}) {
        appLanguageNotifier().setValue(language);
        const QString suffix = QLatin1Char('_') + s(tag) + s(".png");
        {
            // Each block has its own p, since the next open() destroys the screen this one refers
            // to.
            PaymentScreen& p = open();
            keyCreditorPayment(p);
            p.grid()->focusFirst();
            save(p, s("payment_creditor") + suffix);
            EXPECT_EQ(legibilityFaults(&p), QStringList()) << tag;
            auto* inst = p.findChild<QComboBox*>(s("instType"));
            ASSERT_NE(inst, nullptr);
            // Checked in Hindi alone: there, a caption still equal to the English word has not
            // been translated.
            if (language == AppLanguage::hindi) {  // the form's captions come from the table too
                for (const QLabel* caption : p.findChildren<QLabel*>()) {
                    for (const char* english : {"Date", "Inst. Type", "Bank Name"})
                        EXPECT_NE(caption->text(), s(english));
                }
            }
            // Each entry is measured while highlighted, as its colours then differ from the plain
            // ones. 4.5 to 1 is the usual minimum contrast for normal text.
            for (int i = 0; i < inst->count(); ++i)
                EXPECT_GE(highlightedEntryContrast(inst, i), 4.5) << tag << " " << i;
        }
        {
            PaymentScreen& p = open();
            // The debit line is a TDS account and not a supplier, which is what brings the month
            // section up.
            p.state()._onGridChanged(
                {{s("D"), s("ACC_TDS_PROF_TECH_FEES"), s("TDS on Professional & Technical Fees"),
                  500, QString()},
                 {s("C"), s("BANK1"), s("Northbank Current"), 500, QString()}});
            p.grid()->replaceLines(p.state()._gridLines);
            p.refresh();
            save(p, s("payment_tds") + suffix);
            EXPECT_EQ(legibilityFaults(&p), QStringList()) << tag;
            auto* month = p.findChild<QComboBox*>(s("tdsMonth"));
            ASSERT_NE(month, nullptr);
            // Stops the test here if the list is empty, as the next check reads entry 0.
            ASSERT_GT(month->count(), 0);
            EXPECT_GE(highlightedEntryContrast(month, 0), 4.5) << tag;
        }
        {
            // Runs once per language, so the second round adds another row with the same number;
            // the screen is opened by the returned id and not by number.
            const qint64 id = books_->payment({.no = s("000124"),
                                               .date = s("2025-04-05"),
                                               .party = s("SUPP"),
                                               .bank = s("BANK1"),
                                               .total = 6000});
            PaymentScreen& p = open("view", int(id));
            save(p, s("payment_view") + suffix);
            EXPECT_EQ(legibilityFaults(&p), QStringList()) << tag;
        }
        QWidget parent;
        parent.show();
        const auto next = PaymentScreenDialogs::nextStep(&parent, true, true);
        next->show();
        save(*next, s("payment_post_save") + suffix);
        // This offer has a link, so the picture shows the state where the bank's page can be
        // opened.
        const PayNowOffer offer{s("Northbank Current"),
                                QUrl(s("https://netbank.example.in/login")),
                                {{s("Party"), s("Gupta Suppliers")},
                                 {s("Account Number"), s("001234")},
                                 {s("IFSC Code"), s("PUNB0001234")},
                                 {s("Amount"), s("10000.00")}}};
        // The copy callback is left empty because no copy button is pressed here.
        const auto payNow = PaymentScreenDialogs::payNow(&parent, offer, {});
        payNow->show();
        save(*payNow, s("payment_pay_now") + suffix);
    }
}

TEST_F(PaymentScreenWidget, ReceiptKeysBankNameAndScreenshots) {
    books_->ledger(s("BETA"), s("Beta Traders"), s("GRP_SUNDRY_DEBTORS"));
    // Receipts share the payment table and are told apart by their type, so the count further down
    // includes this row.
    const qint64 id = books_->payment({.type = s("RECEIPT"),
                                       .no = s("556677"),
                                       .date = s("2025-04-05"),
                                       .party = s("BETA"),
                                       .bank = s("BANK1"),
                                       .total = 2000});
    for (const auto& [language, tag] :
         {std::pair{AppLanguage::english, "en"}, std::pair{AppLanguage::hindi, "hi"}}) {
        appLanguageNotifier().setValue(language);
        const QString suffix = QLatin1Char('_') + s(tag) + s(".png");
        auto add = std::make_unique<ReceiptScreen>(test::processSources(), kPaymentScreenCo,
                                                   s("add"), std::nullopt);
        add->resize(1280, 860);
        add->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(add.get()));
        // The sides are the reverse of a payment: the party is credited and the bank debited with
        // the same 2,000.
        add->state()._onGridChanged(
            {{s("C"), s("BETA"), s("Beta Traders"), 2000, QString()},
             {s("D"), s("BANK1"), s("Northbank Current"), 2000, QString()}});
        add->grid()->replaceLines(add->state()._gridLines);
        auto* bankName = add->findChild<QLineEdit*>(s("bankName"));
        ASSERT_NE(bankName, nullptr);
        // Typed through the field, not set on the state, so the later check shows that the widget
        // passes its text on.
        QTest::keyClicks(bankName, s("Punjab Bank"));
        add->refresh();
        EXPECT_TRUE(bankName->isVisible());  // a cheque
        save(*add, s("receipt_new") + suffix);
        add->state().setInstType(s("DIGITAL"));
        EXPECT_FALSE(bankName->isVisible());
        // Changing to a digital receipt hides the bank name but keeps the typed text in the state.
        EXPECT_EQ(add->state()._bankNameController, s("Punjab Bank"));
        // Destroyed before the saved receipt is opened, so that one screen at a time has the focus
        // and the keys.
        add.reset();

        auto view = std::make_unique<ReceiptScreen>(test::processSources(), kPaymentScreenCo,
                                                    s("view"), int(id));
        view->resize(1280, 860);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        EXPECT_FALSE(view->form()->isEnabled());
        // Without this, the copy made in the English round would still be there in the Hindi one
        // and satisfy the F12 check by itself.
        VoucherHotkeys::copied().reset();
        // Sent straight to the hotkey widget so that the result does not depend on focus. None of
        // the three may change a saved receipt: no save, no account screen, no paste.
        for (const auto& [k, m] :
             {std::pair{Qt::Key_F2, Qt::NoModifier}, std::pair{Qt::Key_F3, Qt::NoModifier},
              std::pair{Qt::Key_F12, Qt::AltModifier}})
            QTest::keyClick(view->hotkeys(), k, m);
        // Still one in the second round too, since the new receipt above is filled in but not
        // saved.
        EXPECT_EQ(db_->scalar(s("SELECT COUNT(*) FROM payment_voucher_master"))->toInt(), 1);
        EXPECT_EQ(view->state()._partyCode, s("BETA"));
        QTest::keyClick(view->hotkeys(), Qt::Key_F12);  // F12 still copies
        ASSERT_TRUE(VoucherHotkeys::copied().has_value());
        // The copy carries its voucher type, which marks it as taken from a receipt and not from a
        // payment.
        EXPECT_EQ(VoucherHotkeys::copied()->voucherType, s("RECEIPT"));
        save(*view, s("receipt_view") + suffix);
        view.reset();

        QWidget parent;
        parent.show();
        const auto question = ReceiptScreen::reuseNumberDialog(&parent);
        question->show();
        save(*question, s("receipt_reuse_number") + suffix);
    }
}
