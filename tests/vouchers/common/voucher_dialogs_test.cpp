// The voucher engine's Qt dialogs: Escape gives each question its plain answer, the raised
// button the other; and PNGs of the dialogs in English and Hindi under <build>/screenshots, each
// opened over the program's window and readable as drawn in its theme.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <qcoro/qcorotask.h>

#include "fakes/home_shell_harness.h"
#include "fakes/legibility.h"
#include "fakes/utf8_text.h"
#include "language/app_language_notifier.h"
#include "screens/app_test_fixture.h"
#include "services/vouchers/voucher_lock_helper.h"
#include "vouchers/common/dialogs/qt_voucher_dialogs.h"
#include "vouchers/common/dialogs/voucher_dialog_forms.h"
#include "vouchers/common/voucher_hotkeys.h"

using namespace orvanta;

namespace {

// Each question goes through a QtVoucherDialogs whose parent is screen_, and onDialog looks for
// the open dialog among the children of that same widget. The screen has to be shown in SetUp
// because a hidden one asks nothing.
class VoucherDialogsUi : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        screen_.resize(800, 600);
        screen_.show();
    }

    // Acts on the dialog the screen opens next, once it is shown.
    void onDialog(std::function<void(QDialog&)> act) {
        // The zero timer only queues the work, so onDialog must be called before the question is
        // asked. QCoro::waitFor then runs an event loop, the timer fires inside it, and act
        // answers the dialog that the waiting coroutine has opened.
        QTimer::singleShot(0, &screen_, [this, act] {
            // A failed ASSERT leaves only this lambda. After five seconds without a visible dialog
            // act is skipped, so the null result of findChild is never dereferenced.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return screen_.findChild<QDialog*>() &&
                           screen_.findChild<QDialog*>()->isVisible();
                },
                5000));
            act(*screen_.findChild<QDialog*>());
        });
    }
    // Shows the dialog, saves its picture and holds it to what it shows: every text readable.
    static void save(QDialog& dialog, const QString& name) {
        dialog.show();
        // Showing a widget queues layout and paint events that may queue more, so several rounds
        // run before the picture is taken.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(s("screenshots"));
        QDir().mkpath(dir);
        // A picture that can't be written ends save() but not the calling test, which goes on to
        // its next dialog without the legibility check for this one.
        ASSERT_TRUE(dialog.grab().toImage().save(QDir(dir).filePath(name)));
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the faults found.
        EXPECT_EQ(test::legibilityFaults(&dialog), QStringList()) << name.toStdString();
    }

    QWidget screen_;
};

}  // namespace

// Every question is preceded by its own onDialog, since one timer answers one dialog. Escape and
// the plain button must both give false and the raised button true; the financial year question is
// tried with Escape and the raised button only.
TEST_F(VoucherDialogsUi, EscapeAnswersChangeDateAndNo) {
    QtVoucherDialogs dialogs(&screen_);
    onDialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(QCoro::waitFor(dialogs.askSwitchFinancialYear(s("2025-26"), s("2024-25"))));
    onDialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(QCoro::waitFor(dialogs.askEwayBillCancelled()));

    onDialog([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(s("raised")), Qt::LeftButton);
    });
    EXPECT_TRUE(QCoro::waitFor(dialogs.askSwitchFinancialYear(s("2025-26"), s("2024-25"))));
    onDialog([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(s("plain")), Qt::LeftButton);
    });
    EXPECT_FALSE(QCoro::waitFor(dialogs.askEwayBillCancelled()));
    onDialog([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(s("raised")), Qt::LeftButton);
    });
    EXPECT_TRUE(QCoro::waitFor(dialogs.askEwayBillCancelled()));
    onDialog([](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_FALSE(QCoro::waitFor(dialogs.askUnlockInvoice()));
    onDialog([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(s("plain")), Qt::LeftButton);
    });
    EXPECT_FALSE(QCoro::waitFor(dialogs.askUnlockInvoice()));
    onDialog([](QDialog& d) {
        QTest::mouseClick(d.findChild<QPushButton*>(s("raised")), Qt::LeftButton);
    });
    EXPECT_TRUE(QCoro::waitFor(dialogs.askUnlockInvoice()));
    // Runs what the last dialog left in the event queue while `dialogs` and the screen still
    // exist.
    QApplication::processEvents();
}

// No onDialog is queued here, so a dialog that did open would have nobody to answer it. That both
// calls come back with false at all is part of the check.
TEST_F(VoucherDialogsUi, NoUserCheckNeverConfirmsAndAHiddenScreenAsksNothing) {
    QtVoucherDialogs dialogs(&screen_);
    EXPECT_FALSE(QCoro::waitFor(dialogs.confirmCompanyUser(s("OVCOMP001"), s("reason"))));
    screen_.hide();
    EXPECT_FALSE(QCoro::waitFor(dialogs.askEwayBillCancelled()));
    EXPECT_EQ(screen_.findChild<QDialog*>(), nullptr);
}

TEST_F(VoucherDialogsUi, CopySlotStartsEmptyAndKeepsTheLastCopy) {
    EXPECT_FALSE(VoucherHotkeys::copied().has_value());
    // copied() hands out the slot itself, so assigning through it changes what later calls see.
    // The reset at the end keeps this copy from reaching another test in the same process.
    VoucherHotkeys::copied() = VoucherCopy{.voucherType = s("JOURNAL")};
    EXPECT_EQ(VoucherHotkeys::copied()->voucherType, s("JOURNAL"));
    VoucherHotkeys::copied().reset();
}

TEST_F(VoucherDialogsUi, ScreenshotsInEnglishAndHindi) {
    // Four groups go in, but the label count below has room for three rows of two: 2 + 3 * 2 + 2 =
    // 10. The amount 0.004 is zero at two decimals.
    FyClosingResult closing;
    closing.fyStartYear = 2024;
    closing.netProfitLoss = 1234567.891;
    closing.groupBreakdown = {{s("GRP_SALES"), -2500000.0},
                              {s("GRP_PURCHASE"), 1200000.0},
                              {s("GRP_INDIRECT_EXPENSE"), 65432.1},
                              {s("GRP_DIRECT_INCOME"), 0.004}};
    screen_.hide();
    for (const auto& [language, tag] :
         {std::pair{AppLanguage::english, "en"}, std::pair{AppLanguage::hindi, "hi"}}) {
        // The language is set before the harness and the forms are built, so that they are created
        // with its texts.
        appLanguageNotifier().setValue(language);
        const QString suffix = QLatin1Char('_') + s(tag) + s(".png");
        // The dialogs stand over the page the program's window shows.
        test::HomeShellHarness h;
        QWidget* page = h.topPage();
        ASSERT_NE(page, nullptr);
        auto fy = VoucherDialogForms::fyMismatch(page, s("2025-26"), s("2024-25"));
        save(*fy, s("voucher_fy_mismatch") + suffix);
        auto summary =
            VoucherDialogForms::closingSummary(page, *VoucherLockHelper::closingSummary(closing));
        save(*summary, s("voucher_fy_closed_summary") + suffix);
        EXPECT_EQ(summary->findChildren<QLabel*>().size(), 2 + 3 * 2 + 2);
        auto eway = VoucherDialogForms::ewayWarning(page);
        save(*eway, s("voucher_eway_warning") + suffix);
        auto unlock = VoucherDialogForms::unlockInvoiceWarning(page);
        save(*unlock, s("sale_unlock_warning") + suffix);
        if (language == AppLanguage::hindi) {
            // A picture in the wrong language would still be saved without complaint, so one
            // button text is compared to prove that Hindi reached the form.
            EXPECT_EQ(fy->findChild<QPushButton*>(s("plain"))->text(), s("तारीख बदलें"));
        }
    }
}
