// The home shell's keys before any company is open, in the program's real window under a window
// manager: the section cards are Tab stops, Up and Down go from card to card, and Enter opens
// a card's menu, so that the first company is made without the mouse.
#include <gtest/gtest.h>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "fakes/dashboard_company.h"
#include "fakes/fake_channels.h"
#include "fakes/home_shell_harness.h"
#include "fakes/qstring_print.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/app_test_fixture.h"
#include "screens/company/setup/company_setup_screen.h"
#include "screens/desktop/shell_side_panel.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

class ShellKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        h_ = std::make_unique<HomeShellHarness>();
    }
    void TearDown() override {
        h_.reset();
        AppTestFixture::TearDown();
    }

    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// With no company the Company card is the first Tab stop; the cards that need a company are
// passed over; Enter and Space open the card's menu, Esc gives the card the keys again, and the
// menu's "Add Company" opens the set-up in its first field. The card with the keys shows it.
TEST_F(ShellKeys, WithNoCompanyTheCompanyCardIsReachedByKeysAndItsMenuAddsTheFirstCompany) {
    ShellNavCard* card = h_->shell()->sidePanel()->card(DesktopSection::company);
    ShellNavCard* help = h_->shell()->sidePanel()->card(DesktopSection::help);
    help->setFocus(Qt::TabFocusReason);
    HomeShellHarness::settle();
    const QImage unfocused = card->grab().toImage();
    auto inField = [] {
        const QWidget* f = QApplication::focusWidget();
        return f && f->parentWidget() ? f->parentWidget()->objectName() : QString();
    };
    h_->run({
        {"", "dsk_nav_help"},
        {"Shift+Tab", "dsk_nav_company", [&] { EXPECT_NE(card->grab().toImage(), unfocused); }},
        {"Down", "dsk_nav_help"},
        {"Down", "dsk_nav_help"},
        {"Up", "dsk_nav_company"},
        {"Return", "DesktopFlyoutMenu_0"},
        {"Esc", "dsk_nav_company"},
        {"Space", "DesktopFlyoutMenu_0"},
        {"Return", "gstinField",
         [&] { EXPECT_NE(dynamic_cast<CompanySetupScreen*>(h_->topPage()), nullptr); }},
        // The company's name, the field after the GSTIN.
        {"Tab", "QLineEdit", [&] { EXPECT_EQ(inField(), s("nameField")); }},
        {"\"Shree Traders\"", "QLineEdit",
         [&] {
             auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
             EXPECT_EQ(field ? field->text() : QString(), s("SHREE TRADERS"));  // names are kept in capitals
         }},
    });
}

// A desktop without a credential store: e-Services, GST Portal, Open Portal cannot read the
// stored logins, and the shell says so instead of doing nothing.
TEST_F(ShellKeys, OpenPortalWhoseLoginsCannotBeReadSaysSoOnTheShell) {
    DashboardCompany company;
    isGstApplicableNotifier().setValue(true);
    fakes_.fake("secure_storage", [](const std::string&, const Json&) -> Json {
        throw FakeChannelFailure{"unavailable", "no credential store on this desktop"};
    });
    h_->openCompany(company.id(), s("Shree Traders"));
    h_->run({
        {"", "dsk_nav_company"},
        {"Down", "dsk_nav_control"},
        {"Down", "dsk_nav_transactions"},
        {"Down", "dsk_nav_reports"},
        {"Down", "dsk_nav_eservices"},
        {"Return", "DesktopFlyoutMenu_4"},
        {"Right", "DesktopFlyoutMenu_4"},  // GST Portal opens: Open Portal, Login Details
        {"Down", "DesktopFlyoutMenu_4"},
    });
    ASSERT_TRUE(h_->press("Return"));
    const NoticeBar* bar = NoticeBar::of(h_->shell());
    EXPECT_TRUE(HomeShellHarness::waitFor([&] {
        return bar->shownText().contains(s("credential store could not"));
    })) << bar->shownText().toStdString();
    EXPECT_EQ(h_->depth(), 1);
    isGstApplicableNotifier().setValue(false);
}
