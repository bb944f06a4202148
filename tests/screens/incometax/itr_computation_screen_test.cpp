// The income-tax computation screen in a real window: Tab to a regime card, Space or Enter to
// choose it, the live tax as the gross salary is typed, Esc back; and its pictures.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "screens/app_test_fixture.h"
#include "fakes/pdf_tool.h"
#include "screens/incometax/itr_computation_screen.h"
#include "screens/shell/navigator_stack.h"
#include "services/master_data/tax_master_engine.h"
#include "widgets/notice_bar.h"

using namespace orvanta;
using F = ItrComputationState::Field;

namespace {

ItrAmountLoader itrAmount(double v) {
    return [v]() -> QCoro::Task<double> { co_return v; };
}

class ItrScreenTest : public orvanta::test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        TaxMasterEngine::resetForTests();
    }
    void TearDown() override {
        window_.reset();
        TaxMasterEngine::resetForTests();
        AppTestFixture::TearDown();
    }
    // A window holding a page below the screen, so that Esc has somewhere to go back to.
    ItrComputationScreen* open(QString gstin = {}) {
        window_ = std::make_unique<QWidget>();
        auto* column = new QVBoxLayout(window_.get());
        column->setContentsMargins(0, 0, 0, 0);
        nav_ = new NavigatorStack(window_.get());
        column->addWidget(nav_);
        nav_->push(new QWidget);
        ItrServices services = ItrServices::defaults();
        services.preference = [gstin](const QString& key) {
            return key.endsWith(QStringLiteral("_gstin")) ? gstin : QString();
        };
        services.report = [this](ItrReportInputs in) -> QCoro::Task<> {
            reported_ = std::move(in);
            co_return;
        };
        auto* screen = new ItrComputationScreen(
            QStringLiteral("Sample Traders"), QStringLiteral("ABCDE1234F"),
            QStringLiteral("2025-26"), QStringLiteral("c1"), itrAmount(1190000), itrAmount(5000000),
            itrAmount(3000000), itrAmount(15004), itrAmount(0), nullptr, services);
        nav_->push(screen);
        window_->resize(900, 1400);
        window_->show();
        QApplication::setActiveWindow(window_.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        settle();
        return screen;
    }
    static void settle() {
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }
    void press(int key) {
        QWidget* target = QApplication::focusWidget();
        QTest::keyClick(target ? target : window_.get(), Qt::Key(key));
        settle();
    }
    void shoot(const QString& name) {
        settle();
        const QString dir =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        ASSERT_TRUE(window_->grab().toImage().save(QDir(dir).filePath(name)));
    }

    std::unique_ptr<QWidget> window_;
    std::optional<ItrReportInputs> reported_;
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
    EXPECT_TRUE(newCard->text().contains(QString::fromUtf8("Tax: ₹10400")))
        << newCard->text().toStdString();
    EXPECT_TRUE(
        screen->regimeCard(TaxRegime::old)->text().contains(QString::fromUtf8("Tax: ₹190320")));
    ASSERT_TRUE(screen->finalCard()->isVisible());
    EXPECT_TRUE(screen->finalCard()->text().contains(QString::fromUtf8("₹-51500")));
    EXPECT_EQ(QApplication::focusWidget(), gross);  // typing keeps the field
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
    press(Qt::Key_Space);
    screen->reportButton()->setFocus();
    press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(reported_.has_value(), 5000);
    EXPECT_TRUE(reported_->isNewRegime);
    EXPECT_EQ(reported_->name, QStringLiteral("Sample Traders"));
    const test::PdfTool pdf(ItrComputationPdfGenerator::render(*reported_).bytes);
    const QString text = pdf.text().replace(QChar(0xFB00), QStringLiteral("ff")).simplified();
    for (const char* part :
         {"Total Income 12,10,000", "Total 10,400", "Less : TDS/TCS 15,004",
          "Amount Refundable 4,604", "Amount Refundable Rounded Off u/s 288B 4,600"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;

    press(Qt::Key_Escape);
    EXPECT_EQ(nav_->depth(), 1);
}

TEST_F(ItrScreenTest, BusinessModeAndHindiPictures) {
    appLanguageNotifier().setValue(AppLanguage::hindi);
    ItrComputationScreen* screen = open(QStringLiteral("03ABCDE1234F1Z5"));
    ASSERT_TRUE(screen->state().isBusiness());
    EXPECT_TRUE(screen->itrFormLabel()->isVisible());
    EXPECT_TRUE(screen->itrFormLabel()->text().contains(QStringLiteral("ITR-3")));
    screen->regimeCard(TaxRegime::newRegime)->click();
    settle();
    EXPECT_TRUE(screen->field(F::jjaa)->isVisible());
    EXPECT_FALSE(screen->field(F::houseCount)->isVisible());
    QTest::keyClicks(screen->field(F::grossSalary), QStringLiteral("1250000"));
    settle();
    EXPECT_TRUE(screen->finalCard()->text().contains(QString::fromUtf8("₹52000")));
    shoot(QStringLiteral("itr_business_hi.png"));
    screen->regimeCard(TaxRegime::old)->click();
    shoot(QStringLiteral("itr_old_hi.png"));
}

}  // namespace
