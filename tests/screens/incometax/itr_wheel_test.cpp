// The mouse wheel over the tax computation's age drop-down, in the program's real window: a
// turn over the drop-down while it has no focus scrolls the page and leaves the age (and the
// tax worked out from it) as it was; once the drop-down has the focus, the wheel turns it.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QWheelEvent>
#include <QtTest/QSpontaneKeyEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/incometax/itr_computation_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/master_data/app_data_store.h"
#include "services/master_data/tax_master_engine.h"
#include "utils/money.h"

using namespace orvanta;
using namespace orvanta::test;
using F = ItrComputationState::Field;

namespace {

class ItrWheel : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        QFile::copy(qEnvironmentVariable("ORVANTA_SOURCE_DIR") +
                        QStringLiteral("/assets/data/tax_master_2026.csv"),
                    QDir(AppDataStore::assetsFolder())
                        .filePath(QStringLiteral("assets/data/tax_master_2026.csv")));
        TaxMasterEngine::resetForTests();
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), QStringLiteral("Shree Traders"));
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        DriveSyncService::resetForTests();
        TaxMasterEngine::resetForTests();
        AppTestFixture::TearDown();
    }
    ItrComputationScreen* screen() const {
        return dynamic_cast<ItrComputationScreen*>(h_->topPage());
    }

    // One notch of the wheel as the window system delivers it: to the widget under the pointer
    // at the middle of `over`, spontaneous, so that it travels up the parents until one takes
    // it. Positive turns away from the user (up).
    static void turn(QWidget* over, int notches) {
        QWidget* window = over->window();
        const QPoint inWindow = over->mapTo(window, over->rect().center());
        QWidget* target = window->childAt(inWindow);
        if (!target) target = window;
        QWheelEvent wheel(QPointF(target->mapFrom(window, inWindow)),
                          QPointF(window->mapToGlobal(inWindow)), QPoint(),
                          QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(target, &wheel);
        HomeShellHarness::settle();
    }

    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

TEST_F(ItrWheel, AWheelOverTheUnfocusedAgeDropDownScrollsThePage) {
    // The computation from the shell's e-services menu, the old regime with a salary typed.
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::eServices), Qt::LeftButton);
    HomeShellHarness::settle();
    h_->run({{"End", HomeShellHarness::focusName().toStdString()}, {"Return", "itrCardNew"}});
    ASSERT_NE(screen(), nullptr);
    ASSERT_TRUE(
        HomeShellHarness::waitFor([this] { return !screen()->state().checkingBusinessMode(); }));
    screen()->regimeCard(TaxRegime::old)->click();
    QLineEdit* gross = screen()->field(F::grossSalary);
    gross->setFocus();
    h_->press("\"1285000\"");
    HomeShellHarness::settle(100);
    const double oldTax = screen()->state().finalResult()->oldResult.totalTax;
    ASSERT_FALSE(money::samePaise(oldTax, 0));

    auto* age = screen()->findChild<QComboBox*>(QStringLiteral("itrAge"));
    auto* scroll = screen()->findChild<QScrollArea*>();
    ASSERT_TRUE(age && scroll);
    // The drop-down in view, with page to scroll both ways; the focus in the salary field.
    QScrollBar* bar = scroll->verticalScrollBar();
    scroll->ensureWidgetVisible(age, 0, 40);
    HomeShellHarness::settle();
    ASSERT_GT(bar->value(), 0);
    ASSERT_LT(bar->value(), bar->maximum());
    ASSERT_EQ(QApplication::focusWidget(), gross);
    const int at = age->currentIndex();

    for (const int notches : {-1, 1}) {
        SCOPED_TRACE(notches);
        const int scrolled = bar->value();
        turn(age, notches);
        EXPECT_EQ(age->currentIndex(), at);
        EXPECT_EQ(screen()->state().ageCategory(), AgeCategory::below60);
        EXPECT_TRUE(money::samePaise(screen()->state().finalResult()->oldResult.totalTax, oldTax));
        EXPECT_NE(bar->value(), scrolled);  // the page moved instead
        EXPECT_NE(QApplication::focusWidget(), age);
        EXPECT_EQ(QApplication::focusWidget(), gross);
    }

    // Given the focus (Tab from the last field before it), the drop-down turns with the wheel.
    scroll->ensureWidgetVisible(age);
    age->setFocus(Qt::TabFocusReason);
    HomeShellHarness::settle();
    ASSERT_EQ(QApplication::focusWidget(), age);
    turn(age, -1);
    EXPECT_EQ(age->currentIndex(), 1);
    EXPECT_EQ(screen()->state().ageCategory(), AgeCategory::senior60to79);
}

}  // namespace
