// The income-tax computation screen in a real window: Tab to a regime card, Space or Enter to
// choose it, the live tax as the gross salary is typed, Esc back; and its pictures.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>

#include <functional>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "fakes/item_bill_books.h"
#include "fakes/pdf_tool.h"
#include "fakes/read_back.h"
#include "navigation/navigator_stack.h"
#include "screens/app_test_fixture.h"
#include "screens/incometax/annual_statement_dialog.h"
#include "screens/incometax/itr_computation_screen.h"
#include "services/master_data/tax_master_engine.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using F = ItrComputationState::Field;

namespace {

// Works the computation screen inside a shown window, on a navigator stack above a blank page,
// mostly with keys sent to whatever widget has the focus. The books are replaced by fixed amounts
// and the report service by one that stores its inputs, which the first test then renders to a PDF
// and reads back. The fixture holds the window, the stack and the stored report; open() must come
// first, since the key and picture helpers use its window. Amounts are checked in the drawn cards
// and fields, and the regime, mode and Form 16 record in the screen's state.
ItrAmountLoader itrAmount(double v) {
    return [v]() -> QCoro::Task<double> { co_return v; };
}

// Holds one window per test. The tax engine is reset on both sides of a test because its data is
// shared by the whole process and would carry over.
class ItrScreenTest : public orvanta::test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        TaxMasterEngine::resetForTests();
    }
    void TearDown() override {
        // The window goes first, while the engine and the base fixture are still in place: it owns
        // the screen, whose report service points back to this fixture. nav_ dangles from here on.
        window_.reset();
        TaxMasterEngine::resetForTests();
        AppTestFixture::TearDown();
    }
    // A window holding a page below the screen, so that Esc has somewhere to go back to.
    ItrComputationScreen* open(QString gstin = {}) {
        // Builds the window and shows the screen for a company that is salaried when gstin is
        // empty and a business otherwise. The caller gets a pointer the window owns.
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        nav_ = new NavigatorStack(window_.get());
        column->addWidget(nav_);
        nav_->push(new QWidget);
        ItrServices services = ItrServices::defaults(test::processSources());
        // Answers by the key's ending, so it holds for whatever company id is used; other
        // preferences read as empty.
        services.preference = [gstin](const QString& key) {
            return key.endsWith(QStringLiteral("_gstin")) ? gstin : QString();
        };
        // Keeps the inputs instead of producing a report, so a test can wait for reported_ to be
        // filled and inspect it.
        services.report = [this](ItrReportInputs in) -> QCoro::Task<> {
            reported_ = std::move(in);
            co_return;
        };
        // The fourth amount is the books' TDS. 15004 is not a multiple of ten, which lets the
        // report test see the refund being rounded.
        auto* screen = new ItrComputationScreen(
            QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
            QStringLiteral("2025-26"), QStringLiteral("c1"), itrAmount(1190000), itrAmount(5000000),
            itrAmount(3000000), itrAmount(15004), itrAmount(0), services);
        nav_->push(screen);
        window_->resize(900, 1400);
        window_->show();
        // Key presses go to the focus widget, and there is none without an active window.
        QApplication::setActiveWindow(window_.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        settle();
        return screen;
    }
    // QtTest's own QTRY macros report to QtTest, not to this test: wait here instead.
    static bool waitUntil(const std::function<bool()>& done, int ms = 5000) {
        QElapsedTimer t;
        t.start();
        // The condition is looked at before the clock, so one that comes true in the last pause
        // still counts. A timeout returns false and does not fail the test, so callers assert the
        // result.
        while (!done()) {
            if (t.elapsed() > ms) return false;
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        return true;
    }
    static void settle() {
        // Several rounds, since handling one event may post another. This does not wait for timers
        // or slow work; use waitUntil() for those.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void press(int key) {
        // Looked up afresh at each press, so repeated Tabs follow the focus and keys reach an open
        // dialog. With no focus the window takes the key.
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window_.get(), Qt::Key(key));
        settle();
    }
    void shoot(const QString& name) {
        settle();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
        // Saving an image does not create its folder.
        QDir().mkpath(dir);
        // A failed assertion here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(window_->grab().toImage().save(QDir(dir).filePath(name)));
    }

    std::unique_ptr<QWidget> window_;
    // Empty until the report service has run, which is how a test knows that the report was asked
    // for.
    std::optional<ItrReportInputs> reported_;
    // Owned by window_; set by open().
    NavigatorStack* nav_ = nullptr;
};

TEST_F(ItrScreenTest, TabSpaceTypeAndEscThroughTheWindow) {
    ItrComputationScreen* screen = open();
    EXPECT_TRUE(screen->hintLabel()->isVisible());
    EXPECT_EQ(screen->field(F::tds)->text(), QStringLiteral("15004"));  // from the books
    shoot(QStringLiteral("itr_hint_en.png"));

    // The report asks for a regime first.
    screen->reportButton()->click();
    settle();
    EXPECT_EQ(NoticeBar::of(screen)->shownText(),
              QStringLiteral("First choose a regime and fill in the fields"));

    QPushButton* newCard = screen->regimeCard(TaxRegime::newRegime);
    // The bound makes an unreachable card fail the assertion below instead of looping for ever.
    for (int i = 0; i < 40 && QApplication::focusWidget() != newCard; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), newCard);
    press(Qt::Key_Space);
    ASSERT_EQ(screen->state().selectedRegime(), TaxRegime::newRegime);
    EXPECT_FALSE(screen->hintLabel()->isVisible());
    EXPECT_FALSE(screen->field(F::d80C)->isVisible());

    QLineEdit* gross = screen->field(F::grossSalary);
    for (int i = 0; i < 10 && QApplication::focusWidget() != gross; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), gross);
    QTest::keyClicks(gross, QStringLiteral("1285000"));
    settle();
    // 1285000 less 75000 is 1210000. The slabs give 61500, but tax may not exceed the 10000 earned
    // above 1200000; with 4 % cess that is 10400.
    EXPECT_TRUE(newCard->text().contains(QString::fromUtf8("Tax: ₹10400")))
        << newCard->text().toStdString();
    // The card not chosen is computed as well: 1285000 less the old regime's 50000 is 1235000,
    // whose slab tax of 183000 with 4 % cess is 190320.
    EXPECT_TRUE(
        screen->regimeCard(TaxRegime::old)->text().contains(QString::fromUtf8("Tax: ₹190320")));
    ASSERT_TRUE(screen->finalCard()->isVisible());
    // The relief behind the 10400, shown as a deduction: 61500 by the slabs less the 10000 allowed
    // is 51500.
    EXPECT_TRUE(screen->finalCard()->text().contains(QString::fromUtf8("₹-51500")));
    EXPECT_EQ(QApplication::focusWidget(), gross);  // typing keeps the field
    // Basic and DA, the employer NPS contribution's salary, is asked once one is typed.
    EXPECT_FALSE(screen->field(F::basicSalary)->isVisible());
    QTest::keyClicks(screen->field(F::employerNps), QStringLiteral("1"));
    settle();
    EXPECT_TRUE(screen->field(F::basicSalary)->isVisible());
    // A typed 0 must hide the salary question just as an empty field does, so the test goes by the
    // amount and not by whether there is text.
    screen->field(F::employerNps)->clear();
    QTest::keyClicks(screen->field(F::employerNps), QStringLiteral("0"));
    settle();
    EXPECT_FALSE(screen->field(F::basicSalary)->isVisible());
    gross->setFocus();
    shoot(QStringLiteral("itr_new_en.png"));

    // Enter on the other card switches; the old regime's fields appear with the typed amount kept.
    QPushButton* oldCard = screen->regimeCard(TaxRegime::old);
    oldCard->setFocus();
    press(Qt::Key_Return);
    ASSERT_EQ(screen->state().selectedRegime(), TaxRegime::old);
    EXPECT_TRUE(screen->field(F::d80C)->isVisible());
    EXPECT_EQ(gross->text(), QStringLiteral("1285000"));
    shoot(QStringLiteral("itr_old_en.png"));

    // The report button prints the chosen regime as typed, with the books' TDS.
    newCard->setFocus();
    // Back to the new regime, because the report follows the card chosen last.
    press(Qt::Key_Space);
    screen->reportButton()->setFocus();
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return reported_.has_value(); }));
    EXPECT_TRUE(reported_->isNewRegime);
    EXPECT_EQ(reported_->name, QStringLiteral("Sample Traders"));
    // The stored inputs go through the real generator, so the figures below are read from an
    // actual PDF.
    const test::PdfTool pdf(ItrComputationPdfGenerator::render(*reported_).bytes);
    const QString text = test::collapsedText(pdf.text()).simplified();
    // The tax of 10,400 less TDS of 15,004 leaves a refund of 4,604, rounded to the nearest ten as
    // 4,600.
    for (const char* part :
         {"Total Income 12,10,000", "Total 10,400", "Less : TDS/TCS 15,004",
          "Amount Refundable 4,604", "Amount Refundable Rounded Off u/s 288B 4,600"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;

    press(Qt::Key_Escape);
    // Only the blank page is left on the stack.
    EXPECT_EQ(nav_->depth(), 1);
}

TEST_F(ItrScreenTest, BusinessModeAndHindiPictures) {
    // Set before open(), so the screen is built in Hindi from the start.
    appLanguageNotifier().setValue(AppLanguage::hindi);
    ItrComputationScreen* screen = open(QStringLiteral("03ABCDE1234F1Z5"));
    ASSERT_TRUE(screen->state().isBusiness());
    EXPECT_TRUE(screen->itrFormLabel()->isVisible());
    EXPECT_TRUE(screen->itrFormLabel()->text().contains(QStringLiteral("ITR-3")));
    screen->regimeCard(TaxRegime::newRegime)->click();
    settle();
    EXPECT_TRUE(screen->field(F::jjaa)->isVisible());
    EXPECT_TRUE(screen->field(F::houseCount)->isVisible());  // a second house needs ITR-3
    QTest::keyClicks(screen->field(F::grossSalary), QStringLiteral("1250000"));
    settle();
    // In a business the typed amount is taxed whole: 1250000 is 50000 above 1200000, the tax is
    // held to that 50000, and 4 % cess makes 52000. A standard deduction would have brought it
    // under the limit and the tax to 0.
    EXPECT_TRUE(screen->finalCard()->text().contains(QString::fromUtf8("₹52000")));
    shoot(QStringLiteral("itr_business_hi.png"));
    screen->regimeCard(TaxRegime::old)->click();
    shoot(QStringLiteral("itr_old_hi.png"));
}

}  // namespace

// The outside figures by the keys: Tab to the Form 16 card, Space opens its dialog, the figures
// typed, Enter saves; then AIS/TIS with a salary that differs from Form 16's, the warning and
// Continue Anyway; Esc in a dialog changes nothing.
TEST_F(ItrScreenTest, Form16AndAisAreTypedInTheirDialogsAndCompared) {
    ItrComputationScreen* screen = open();
    QPushButton* form16 = screen->sourceCard(true);
    // The left card stands for Form 16 or for TDS and advance tax depending on the mode, so its
    // text is read once the mode is known.
    ASSERT_TRUE(waitUntil([&] { return !screen->state().checkingBusinessMode(); }));
    settle();
    EXPECT_TRUE(form16->text().startsWith(QStringLiteral("Form 16 (Manual Entry)\nTap to Enter")));
    EXPECT_TRUE(screen->compareTable()->isVisible());
    EXPECT_FALSE(screen->warningsBox()->isVisible());
    for (int i = 0; i < 40 && QApplication::focusWidget() != form16; ++i) press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form16);

    // Asked anew at each use, because every opening may be a different dialog; null when no entry
    // dialog is open.
    const auto dialog = [] {
        return qobject_cast<StatementEntryDialog*>(QApplication::activeModalWidget());
    };
    // press() has to return while the dialog is up, so the screen must open it without a nested
    // event loop.
    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    EXPECT_FALSE(screen->state()._form16.has_value());
    // The focus may return a little after the dialog has gone, so this is waited for.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == form16; }))
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString()
                                        : std::string("none"));

    press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Sample Employer"));
    // Selecting first makes the keys replace a prefilled or saved figure instead of adding to it.
    // A dialog must be open.
    const auto typeInto = [&](int field, const QString& text) {
        QLineEdit* e = dialog()->edits()[size_t(field)];
        e->setFocus();
        e->selectAll();
        QTest::keyClicks(e, text);
    };
    // Months and standard deduction are left at their prefilled values; 700000 + 20000 gives the
    // 720000 expected in the salary field.
    typeInto(2, QStringLiteral("700000"));
    typeInto(3, QStringLiteral("20000"));
    typeInto(5, QStringLiteral("15000"));
    shoot(QStringLiteral("itr_form16_dialog_en.png"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    settle();
    EXPECT_EQ(screen->field(F::grossSalary)->text(), QStringLiteral("720000"));
    // The Form 16 figure has replaced the 15004 that came from the books.
    EXPECT_EQ(screen->field(F::tds)->text(), QStringLiteral("15000"));
    EXPECT_TRUE(form16->text().contains(QStringLiteral("Linked")));
    ASSERT_TRUE(screen->warningsBox()->isVisible());
    EXPECT_EQ(screen->warningsBox()->text(),
              QString::fromUtf8("Form 16 का Net tax payable सही नहीं मिला।"));
    EXPECT_EQ(QApplication::focusWidget(), form16);  // the focus comes back to the card

    QPushButton* tis = screen->sourceCard(false);
    tis->setFocus();
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog() != nullptr; }));
    // The comparison uses the Form 16 gross alone, so 720000 differs although it equals the
    // screen's salary field.
    typeInto(0, QStringLiteral("720000"));  // Form 16 says 700000 gross
    typeInto(1, QStringLiteral("1000"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return dialog() == nullptr; }));
    settle();
    EXPECT_EQ(screen->field(F::otherSources)->text(), QStringLiteral("1000"));
    ASSERT_TRUE(screen->compareWarning()->isVisible());
    EXPECT_TRUE(screen->compareWarning()->text().contains(QStringLiteral("Form 16")));
    ASSERT_TRUE(screen->messagesBox()->isVisible());
    // This line appears because the Form 16 was saved before the AIS/TIS.
    EXPECT_TRUE(screen->messagesBox()->text().contains(QStringLiteral("Form 16 Gross Salary: ")));
    shoot(QStringLiteral("itr_compare_warning_en.png"));
    screen->continueButton()->setFocus();
    press(Qt::Key_Space);
    // Continue Anyway hides the warning together with its fix button; the typed figures are not
    // what changed.
    EXPECT_FALSE(screen->compareWarning()->isVisible());
    EXPECT_FALSE(screen->fixAisButton()->isVisible());
}
