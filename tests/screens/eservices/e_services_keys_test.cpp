// The e-services through the program's real window with the keys alone: the cards walked with
// Tab and Up/Down, Enter opening a card or its pencil, the login form's Tab order, the eye on
// Space, Enter saving, Esc leaving without storing; and a GST login entered from the shell's
// e-services menu, after which the GST card shows its pencil.
#include <gtest/gtest.h>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "fakes/counting_drive_sync.h"
#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/item_bill_books.h"
#include "screens/app_test_fixture.h"
#include "screens/desktop/shell_side_panel.h"
#include "screens/eservices/e_service_actions.h"
#include "screens/eservices/e_service_login_form_screen.h"
#include "screens/eservices/e_services_screen.h"
#include "services/cloud/drive_sync_service.h"
#include "services/config/deployment_settings.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

QString s(const char* text) {
    return QString::fromUtf8(text);
}

// Fixture that opens a company in the real shell and drives it by key. The secure store is backed
// by kept_, so a test plants a login there before opening the cards and reads the saved JSON back
// from the same map.
class EServiceKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        fakes_.fakeSecureStore(kept_);
        // A plain widget stands in for the portal. It needs a focus policy because the steps
        // recognise a page by the object name of the focused widget, such as "portal_gst".
        setEServicePortalFactory([](const EServiceCredential& c) {
            auto* page = new QWidget;
            page->setObjectName(s("portal_") + serviceType(c.serviceType()));
            page->setFocusPolicy(Qt::StrongFocus);
            return page;
        });
        DriveSyncService::setInstance(std::make_unique<CountingDriveSync>(sync_));
        company_ = std::make_unique<DashboardCompany>();
        // The login form fills its GSTIN and PAN from these preferences, so they are written
        // before the shell opens the company. The PAN is the part of the GSTIN after its two
        // leading digits.
        PreferenceStore::instance().setString(company_->id() + s("_gstin"), s("03ABCDE1234F1Z5"));
        PreferenceStore::instance().setString(company_->id() + s("_pan"), s("ABCDE1234F"));
        isGstApplicableNotifier().setValue(true);
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), s("Shree Traders"));
    }
    void TearDown() override {
        // The shell goes before the company it has open. The portal factory and the sync service
        // are process-wide, so they are put back for the next test.
        h_.reset();
        company_.reset();
        setEServicePortalFactory({});
        DriveSyncService::resetForTests();
        AppTestFixture::TearDown();
    }
    // Builds the name a login is stored under: company id, then kind, as in "eservice_<id>_gst".
    // It has to match the repository's own format, or the planted login is not found.
    std::string key(const char* kind) const {
        return "eservice_" + company_->id().toStdString() + "_" + kind;
    }
    // Returns as soon as the screen is showing, which can be before the saved logins have been
    // looked up. A test that needs a pencil has to wait for it separately.
    EServicesScreen* openCards() {
        auto* screen = new EServicesScreen(processSources(), MakerContact{}, company_->id());
        h_->shell()->content()->push(screen);
        HomeShellHarness::waitFor([screen] { return screen->pencil(EServiceType::gst) != nullptr ||
                                                    !screen->isHidden(); });
        HomeShellHarness::settle(100);
        return screen;
    }
    // Null when the page on top is of another type, which is why the checks assert on the result
    // before using it.
    template <typename T>
    T* top() {
        return dynamic_cast<T*>(h_->topPage());
    }

    std::map<std::string, std::string> kept_;
    CountingDriveSync::Log sync_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

TEST_F(EServiceKeys, CardsAndTheLoginFormTakeTheKeys) {
    // The lookup goes by the key, so the "x" inside the JSON does not keep the pencil away. The
    // entry has no mobile or GSTIN; the save at the end of the walk adds both.
    kept_[key("gst")] = R"({"companyId":"x","serviceType":"gst","userId":"gstuser","password":"old"})";
    EServicesScreen* cards = openCards();
    ASSERT_TRUE(HomeShellHarness::waitFor([cards] { return cards->pencil(EServiceType::gst); }));
    // Finds the field anew at each call, because the walk opens two different forms and neither
    // exists yet when the lambda is made.
    const auto password = [&] {
        auto* form = top<EServiceLoginFormScreen>();
        return form ? form->field(EServiceLoginFormState::Field::password) : nullptr;
    };
    // Each step gives a key, the widget that must then hold the focus, and an optional check; the
    // empty key tests the starting focus. Tab stops at a card's pencil before the next card, while
    // Up and Down go from card to card: Up from the e-way bill card lands on the GST card, not on
    // its pencil.
    h_->run({
        {"", "eServiceCard_gst"},
        {"Tab", "eServicePencil_gst"},
        {"Tab", "eServiceCard_e_way_bill"},
        {"Up", "eServiceCard_gst"},
        {"Down", "eServiceCard_e_way_bill"},
        {"Down", "eServiceCard_e_filing"},
        // No e-filing login yet: the form, its user ID the company's PAN, read-only.
        {"Return", "eServicePassword",
         [&] {
             auto* form = top<EServiceLoginFormScreen>();
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->field(EServiceLoginFormState::Field::userId)->text(), s("ABCDE1234F"));
         }},
        {"\"secret\"", "eServicePassword"},
        {"Esc", "eServiceCard_e_filing",
         [&] {
             // The same cards object is back on top, and the typed "secret" reached neither the
             // store nor a pencil.
             EXPECT_EQ(top<EServicesScreen>(), cards);
             EXPECT_EQ(kept_.count(key("e_filing")), 0u);
             EXPECT_EQ(cards->pencil(EServiceType::eFiling), nullptr);
         }},
        {"Up", "eServiceCard_e_way_bill"},
        {"Up", "eServiceCard_gst"},
        {"Tab", "eServicePencil_gst"},
        // The pencil: the form with the stored login.
        {"Return", "eServiceUserId",
         [&] {
             auto* form = top<EServiceLoginFormScreen>();
             ASSERT_NE(form, nullptr);
             EXPECT_EQ(form->field(EServiceLoginFormState::Field::userId)->text(), s("gstuser"));
         }},
        {"Tab", "eServicePassword"},
        {"Tab", "eServicePasswordEye"},
        {"Space", "eServicePasswordEye",
         [&] { EXPECT_EQ(password()->echoMode(), QLineEdit::Normal); }},
        {"Space", "eServicePasswordEye",
         [&] { EXPECT_EQ(password()->echoMode(), QLineEdit::Password); }},
        {"Tab", "eServiceMobile"},
        {"\"9876500000\"", "eServiceMobile"},
        {"Tab", "eServiceSaveButton"},
        {"Return", "portal_gst",
         [&] {
             // The mobile was typed, the user ID came from the planted login and the GSTIN from
             // the company's preferences, so the saved entry merges all three sources.
             const Json stored = Json::parse(kept_.at(key("gst")));
             EXPECT_EQ(stored.at("mobile"), "9876500000");
             EXPECT_EQ(stored.at("userId"), "gstuser");
             EXPECT_EQ(stored.at("gstin"), "03ABCDE1234F1Z5");
         }},
    });
}

TEST_F(EServiceKeys, AGstLoginEnteredFromTheShellMenuOpensThePortalAndShowsItsPencil) {
    QTest::mouseClick(h_->shell()->sidePanel()->card(DesktopSection::eServices), Qt::LeftButton);
    // The flyout menu of the e-services card (the fifth) takes the focus in its own time.
    const std::string menu = "DesktopFlyoutMenu_4";
    // The first four steps expect the menu itself as the focus, so they cannot tell which entry is
    // current. That the form opens on Return is what proves the right one was reached.
    h_->run({
        {"", menu},
        {"Home", menu},
        {"Right", menu},
        {"Down", menu},  // Open portal
        {"Return", "eServiceUserId",
         [&] {
             auto* form = top<EServiceLoginFormScreen>();
             ASSERT_NE(form, nullptr);
             // Filled from the preferences, as no GST login is stored yet.
             EXPECT_EQ(form->field(EServiceLoginFormState::Field::gstin)->text(),
                       s("03ABCDE1234F1Z5"));
         }},
        {"\"gst_user1\"", "eServiceUserId"},
        {"Tab", "eServicePassword"},
        {"\"pass'1\"", "eServicePassword"},
        {"Tab", "eServicePasswordEye"},
        {"Tab", "eServiceMobile"},
        {"Return", "portal_gst",
         [&] {
             // Return was pressed in the mobile field rather than on the save button, so this also
             // covers saving from a field. The count is asserted first because at() throws on a
             // missing key.
             ASSERT_EQ(kept_.count(key("gst")), 1u);
             const Json stored = Json::parse(kept_.at(key("gst")));
             EXPECT_EQ(stored.at("userId"), "gst_user1");
             EXPECT_EQ(stored.at("password"), "pass'1");
         }},
    });
    // Drops the portal and whatever else lies above the first page, so that a new cards screen
    // reads the store afresh.
    h_->shell()->content()->popToFirst();
    HomeShellHarness::settle(100);
    EServicesScreen* cards = openCards();
    EXPECT_TRUE(HomeShellHarness::waitFor([cards] { return cards->pencil(EServiceType::gst); }));
    // Logins are kept by kind: the GST login gives the e-way bill card no pencil, though both
    // cards depend on GST.
    EXPECT_EQ(cards->pencil(EServiceType::eWayBill), nullptr);
}
