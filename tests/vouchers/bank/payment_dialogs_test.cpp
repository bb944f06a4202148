// The payment and receipt dialogs and sections: the bill-by-bill dialog's keys (Space ticks,
// Enter redraws, Escape and a click beside it close keeping the edits), the challan dialog's
// digits-only fields and its checks, the TDS month section and the balance line; and PNGs of
// them in English and Hindi under <build>/screenshots.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include "fakes/app_theme_scope.h"
#include "fakes/books_fixture.h"
#include "fakes/legibility.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "services/db/database_helper.h"
#include "services/db/db_test_env.h"
#include "vouchers/bank/account_balance_line.h"
#include "vouchers/bank/payment_tds.h"
#include "vouchers/bank/tds_challan_dialog.h"
#include "vouchers/bank/tds_month_section.h"
#include "vouchers/common/dialogs/bill_by_bill_dialog.h"
#include "vouchers/common/dialogs/bill_wise_allocation.h"

using namespace orvanta;

namespace {

// The due is a whole number of paise, so 600000 is a bill of 6,000.00. The document type is fixed
// as an invoice, since these tests need no other kind.
OpenItem item(qint64 id, const char* no, const char* date, const char* drCr, qint64 due) {
    return {s("invoice"), id, s(no), s(date), s(drCr), due};
}

// A payment of `amount` to a supplier with two bills of 6,000.
BillWiseAllocation twoBills(const char* amount) {
    // The order matters: the party is chosen first, its open items are applied under the same
    // code, and suggest then spreads the amount over them, oldest first. With "10000" the first
    // bill gets 6,000 and the second 4,000.
    BillWiseAllocation a{s("PAYMENT")};
    a.chooseParty(s("SUPP"));
    OpenItemList items;
    items.add(item(1, "P-101", "2025-04-01", "DR", 600000));
    items.add(item(2, "P-102", "2025-04-02", "DR", 600000));
    a.applyOpenItems(s("SUPP"), std::move(items));
    a.suggest(s(amount));
    return a;
}

class PaymentDialogs : public ::testing::Test {
  protected:
    // The language is shared by the whole process, so it is reset before and after each test. The
    // window must be exposed before a test can rely on focus and on key or mouse events reaching
    // its dialogs.
    void SetUp() override {
        AppLanguageNotifier::resetForTests();
        screen_.resize(900, 700);
        screen_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&screen_));
    }
    void TearDown() override { AppLanguageNotifier::resetForTests(); }

    // Acts on the dialog the screen shows next.
    template <typename D>
    void onDialog(std::function<void(D&)> act) {
        // Call this before the dialog is started. The timer is only queued here; it fires once the
        // caller's waitFor runs the event loop, and then waits up to five seconds for a visible D
        // under screen_.
        QTimer::singleShot(0, &screen_, [this, act] {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return screen_.findChild<D*>() && screen_.findChild<D*>()->isVisible(); },
                5000));
            // act runs while the test body is still blocked in waitFor, so it may use the body's
            // locals by reference, and it has to close the dialog for the body to go on.
            act(*screen_.findChild<D*>());
        });
    }
    static void save(QWidget& w, const QString& name) {
        w.show();
        w.adjustSize();
        // Several passes let queued layout and paint events settle, as one pass can post further
        // events; otherwise the picture could show a half-laid-out widget.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        // Saving an image does not create folders, so the path is made first; mkpath also succeeds
        // when it already exists.
        QDir().mkpath(dir);
        ASSERT_TRUE(w.grab().toImage().save(QDir(dir).filePath(name)));
        // Comparing with an empty list, rather than testing a flag, makes a failure print the
        // faults beside the picture's name.
        EXPECT_EQ(test::legibilityFaults(&w), QStringList()) << name.toStdString();
    }

    QWidget screen_;
};

// The row is an index among the fields named "amount", which come in the order of the bills: 0 is
// P-101 and 1 is P-102. It must be within the list.
QLineEdit* amountOf(QWidget& d, int row) {
    return d.findChildren<QLineEdit*>(s("amount")).at(row);
}
QString status(QWidget& d) {
    return d.findChild<QLabel*>(s("status"))->text();
}

}  // namespace

TEST_F(PaymentDialogs, BillByBillKeysEditTheAllocationAndEveryCloseKeepsThem) {
    BillWiseAllocation a = twoBills("10000");
    // Counts the calls of the edit callback handed to run, to tell real edits from plain key
    // presses.
    int edits = 0;
    onDialog<BillByBillDialog>([&](BillByBillDialog& d) {
        // Focus starts on OK, so a field has to be focused by hand before keys are sent to it.
        EXPECT_EQ(QApplication::focusWidget(), d.findChild<QPushButton*>(s("ok")));
        EXPECT_EQ(d.findChild<QLabel*>(s("title"))->text(),
                  s("Bill-by-bill Adjustment — Supplier One"));
        EXPECT_EQ(status(d), s("Fully allocated ✓"));
        // Typed above the bill's due: cut to it once Enter redraws; 6,000 on both is refused.
        QLineEdit* second = amountOf(d, 1);
        second->setFocus();
        // keyClicks inserts at the cursor, so the suggested 4,000 is selected first and the digits
        // replace it.
        second->selectAll();
        QTest::keyClicks(second, s("7000"));
        QTest::keyClick(second, Qt::Key_Return);
        EXPECT_EQ(second->text(), s("6000.00"));
        EXPECT_EQ(
            status(d),
            s("Allocated ₹12000.00 is more than the amount ₹10000.00 — lower a bill's amount."));
        // Space in the first amount unticks it: its amount drops and the rest goes on account.
        amountOf(d, 0)->setFocus();
        QTest::keyClick(amountOf(d, 0), Qt::Key_Space);
        EXPECT_FALSE(d.findChildren<QCheckBox*>(s("tick")).at(0)->isChecked());
        EXPECT_EQ(amountOf(d, 0)->text(), s("0.00"));
        // Of 10,000, the first bill now takes 0 and the second keeps 6,000, which leaves 4,000.
        // The freed amount is not moved to another bill.
        EXPECT_EQ(status(d), s("On Account (New Ref): ₹4000.00"));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // waitFor runs an event loop until the dialog's task ends, and that loop is what lets the
    // queued act run.
    QCoro::waitFor(BillByBillDialog::run(a, s("Supplier One"), &screen_, [&] { ++edits; }));
    // Two matches one report for the amount entered with Enter and one for the untick; the four
    // typed digits and Escape add nothing.
    EXPECT_EQ(edits, 2);
    // The dialog edits the caller's allocation in place, so the result is read from a itself and
    // not from a return value.
    EXPECT_FALSE(a.rows()[0].selected);
    EXPECT_EQ(a.rows()[1].allocated, 600000);

    // A click beside the dialog closes it too.
    onDialog<BillByBillDialog>([&](BillByBillDialog& d) {
        // Same allocation, new dialog: it opens on the 4,000 left on account by the first one and
        // does not suggest afresh.
        EXPECT_EQ(status(d), s("On Account (New Ref): ₹4000.00"));
        // The click goes to the native window, near its top left corner, so it takes the route of
        // a real click outside the dialog instead of being handed straight to a widget.
        QTest::mouseClick(screen_.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
    });
    QCoro::waitFor(BillByBillDialog::run(a, s("Supplier One"), &screen_));
    // An object given to deleteLater goes away when its DeferredDelete event is handled. Sending
    // those events by hand makes the check below independent of when a loop next runs.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(screen_.findChild<BillByBillDialog*>(), nullptr);
}

TEST_F(PaymentDialogs, ChallanFieldsTakeDigitsOnlyAndSaveStaysOpenOnAnError) {
    onDialog<TdsChallanDialog>([](TdsChallanDialog& d) {
        auto* bsr = d.findChild<QLineEdit*>(s("bsr"));
        auto* no = d.findChild<QLineEdit*>(s("challanNo"));
        EXPECT_EQ(d.findChild<QDateEdit*>()->date(), QDate(2025, 5, 8));
        // The space and the letter are dropped, leaving 12345678, and the field stops at seven
        // digits: 1234567.
        QTest::keyClicks(bsr, s(" 12a345678"));
        EXPECT_EQ(bsr->text(), s("1234567"));
        QTest::keyClicks(no, s("1234"));
        QTest::mouseClick(d.findChild<QPushButton*>(s("save")), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.findChild<QLabel*>(s("error"))->text(), s("Challan No must be 5 digits"));
        // The refused save left the four digits in place, so one more key makes 12345 and the
        // second save goes through.
        QTest::keyClicks(no, s("5"));
        QTest::mouseClick(d.findChild<QPushButton*>(s("save")), Qt::LeftButton);
    });
    const auto saved = QCoro::waitFor(
        TdsChallanDialog::ask(&screen_, std::nullopt, QDate(2025, 5, 8), QDate(2026, 12, 15)));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->bsrCode, s("1234567"));
    EXPECT_EQ(saved->challanNo, s("12345"));

    // Escape is "Later"; a stored row fills the fields and its date.
    const QVariantMap stored{{s("bsr_code"), s("7654321")},
                             {s("challan_no"), s("54321")},
                             {s("challan_date"), s("2025-06-02")}};
    onDialog<TdsChallanDialog>([](TdsChallanDialog& d) {
        EXPECT_EQ(d.findChild<QLineEdit*>(s("bsr"))->text(), s("7654321"));
        // The stored date wins over the 8 May passed to ask, which is used when there is no stored
        // row.
        EXPECT_EQ(d.findChild<QDateEdit*>()->date(), QDate(2025, 6, 2));
        EXPECT_EQ(d.findChild<QDateEdit*>()->maximumDate(), QDate(2035, 1, 1));
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // Leaving without a save gives an empty optional, even though the fields were filled from a
    // stored row.
    EXPECT_FALSE(QCoro::waitFor(TdsChallanDialog::ask(&screen_, stored, QDate(2025, 5, 8),
                                                      QDate(2026, 12, 15)))
                     .has_value());
}

TEST_F(PaymentDialogs, MonthSectionOffersMonthsByLabelAndReportsTheChoice) {
    TdsMonthSection section(&screen_);
    QStringList chosen;
    // The listener is attached before the list is filled, so a report caused by the filling itself
    // would be caught.
    section.onMonthChosen([&](const QString& m) { chosen << m; });
    // May 2025 back to January 2024 would be 17 months without a gap. The 13 entries are the
    // recent months plus the earlier month passed in, which comes last.
    section.show(PaymentTds::monthOptions(QDate(2025, 5, 15), s("2024-01")), s("2025-04"),
                 s("Paid within due date — no interest"), false, std::nullopt);
    auto* months = section.findChild<QComboBox*>();
    ASSERT_EQ(months->count(), 13);
    EXPECT_EQ(months->currentText(), s("Apr 2025"));
    EXPECT_EQ(months->itemText(12), s("Jan 2024"));
    EXPECT_TRUE(chosen.isEmpty());  // filling chooses nothing
    // The section's own show takes arguments and hides the base one, so the base is named to make
    // the widget visible.
    section.QWidget::show();
    months->setFocus();
    // The list runs from newest to oldest, so Up from April 2025 lands on May 2025. The report
    // carries the "2025-05" key and not the label.
    QTest::keyClick(months, Qt::Key_Up);
    EXPECT_EQ(chosen, QStringList{s("2025-05")});
    EXPECT_TRUE(section.findChild<QLabel*>(s("challan"))->isHidden());
}

TEST_F(PaymentDialogs, BalanceLineReadsOnlyWhenTheAccountOrDateChanges) {
    // Declared first so that it is destroyed last, after the books and the balance line that work
    // on its database.
    test::DbTestEnv env;
    DatabaseHelper::instance().selectCompany(s("OVCOMP001"));
    test::Books books(*DatabaseHelper::instance().database());
    // Paying rent out of cash credits ACC_CASH with 250.50, which is why the line reads Cr on that
    // day.
    books.payment({.no = s("V1"),
                   .date = s("2025-05-08"),
                   .party = s("ACC_RENT"),
                   .bank = s("ACC_CASH"),
                   .total = 250.5});
    AccountBalanceLine line(s("OVCOMP001"), s("payment_balance_label"), &screen_);
    line.QWidget::show();
    auto* text = line.findChild<QLabel*>(s("balance"));
    const QDateTime date(QDate(2025, 5, 8), QTime(10, 0));
    line.showFor(QString(), date);
    EXPECT_TRUE(text->isHidden());
    line.showFor(s("ACC_CASH"), date);
    EXPECT_EQ(text->text(), s("Balance: ₹250.50 Cr"));
    EXPECT_TRUE(text->styleSheet().contains(s("#2E7D32")));  // green
    line.showFor(s("ACC_CASH"), date.addSecs(60));
    // Three calls have been made but two reads counted; the earlier day and the reload then add
    // one each, making four.
    EXPECT_EQ(line.reads(), 2);
    line.showFor(s("ACC_CASH"), date.addDays(-1));
    // The day before the payment nothing is posted to the account, and a zero balance is written
    // as Dr.
    EXPECT_EQ(text->text(), s("Balance: ₹0.00 Dr"));
    line.reload();
    EXPECT_EQ(line.reads(), 4);
}

TEST_F(PaymentDialogs, ScreenshotsInEnglishAndHindi) {
    const test::AppThemeScope theme;  // each picture is also checked for legibility
    for (const auto& [language, tag] :
         {std::pair{AppLanguage::english, "en"}, std::pair{AppLanguage::hindi, "hi"}}) {
        appLanguageNotifier().setValue(language);
        const QString suffix = QLatin1Char('_') + s(tag) + s(".png");
        // Against bills of 12,000 in all, 10,000 is used up, 15,000 leaves 3,000 on account, and
        // with no amount any allocation is too much.
        for (const auto& [amount, state] :
             {std::pair{"10000", "settled"}, std::pair{"15000", "on_account"},
              std::pair{"", "over"}}) {
            BillWiseAllocation a = twoBills(amount);
            if (s(state) == QLatin1String("over")) {
                // With no amount nothing is suggested, so the first bill is ticked and given 500
                // by hand to reach the over-allocated state.
                a.tick(0, true);
                a.typeAmount(0, s("500"));
            }
            BillByBillDialog d(a, s("Supplier One"), &screen_);
            d.setWindowFlags(Qt::Dialog);  // a popup would take the pointer from the next test
            save(d, s("bill_by_bill_") + s(state) + suffix);
        }
        std::vector<ExtraDebitLine> extras;
        // The note is made from the extra debit lines, so the interest has to be in them before
        // note reads them.
        PaymentTds::applyInterest(extras, 30000);
        TdsMonthSection section;
        section.show(PaymentTds::monthOptions(QDate(2025, 5, 8), std::nullopt), s("2025-04"),
                     PaymentTds::note(extras), true, s("BSR 1234567 · Challan 12345 · 2025-05-08"));
        save(section, s("tds_month_section") + suffix);
        TdsChallanDialog challan(std::nullopt, QDate(2025, 5, 8), QDate(2026, 12, 15), &screen_);
        // Six digits are one short of the seven needed, so save() fills the error label for the
        // picture.
        challan.findChild<QLineEdit*>(s("bsr"))->setText(s("123456"));
        challan.save();
        if (language == AppLanguage::hindi) {
            EXPECT_EQ(challan.findChild<QLabel*>(s("error"))->text(),
                      s("BSR कोड 7 अंकों का होना चाहिए"));
        }
        save(challan, s("tds_challan_error") + suffix);
    }
}
