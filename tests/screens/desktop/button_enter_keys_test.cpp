// Enter on a focused button in the program's real window presses it, as Space does: on the
// pages of the program (where Qt gives a button's Enter no meaning), and in a dialog with no
// default button; a dialog's default button keeps Enter from a button it made non-default.
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>

#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/utf8_text.h"
#include "models/notifiers/app_notifiers.h"
#include "screens/app_test_fixture.h"
#include "screens/company/setup/company_setup_screen.h"
#include "screens/company/setup/company_setup_state.h"

using namespace orvanta;
using namespace orvanta::test;

namespace {

class ButtonEnterKeys : public AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        company_ = std::make_unique<DashboardCompany>();
        isGstApplicableNotifier().setValue(false);
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), s("Shree Traders"));
    }
    void TearDown() override {
        h_.reset();
        company_.reset();
        AppTestFixture::TearDown();
    }
    qint64 count(const char* sql) { return company_->db().scalar(s(sql))->toLongLong(); }

    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

// Add Item's SAVE and the company set-up's Save Details, reached by Tab, save on Enter.
TEST_F(ButtonEnterKeys, EnterOnAPagesFocusedButtonPressesIt) {
    h_->run({
        {"Alt+F2", "itemName"},
        {"\"Cotton Vest\"", "itemName"},
        {"Tab*itemUnit", "itemUnit"},
        {"\"BAG\"", "itemUnit"},
        {"Tab*itemSave", "itemSave"},
        // The item is stored and the master closes.
        {"Return", "dsk_nav_company",
         [&] {
             EXPECT_EQ(count("SELECT COUNT(*) FROM items WHERE item_name = 'Cotton Vest' "
                             "AND unit = 'BAG'"),
                       1);
         }},
    });
    // The set-up of the open company, as its card's Edit Company opens it.
    h_->shell()->content()->pushNamed(s("/setup"), company_->id());
    auto* setup = dynamic_cast<CompanySetupScreen*>(h_->topPage());
    ASSERT_NE(setup, nullptr);
    h_->run({{"Tab*saveButton", "saveButton"}});
    ASSERT_TRUE(setup->state()._fieldErrors.isEmpty());
    ASSERT_TRUE(h_->press("Return"));
    // The save ran: it found the empty required fields and took the focus to the first of them.
    EXPECT_TRUE(HomeShellHarness::waitFor([&] { return !setup->state()._fieldErrors.isEmpty(); }));
    EXPECT_NE(HomeShellHarness::focusName(), s("saveButton"));
}

// In a dialog: Enter on a button made non-auto-default presses the dialog's default button when
// it has one, and the focused button itself when it has none.
TEST_F(ButtonEnterKeys, InADialogTheDefaultButtonKeepsEnter) {
    for (const bool withDefault : {true, false}) {
        SCOPED_TRACE(withDefault ? "with a default button" : "without a default button");
        QDialog dialog(&h_->app());
        auto* row = new QHBoxLayout(&dialog);
        QStringList pressed;
        for (const char* name : {"first", "second"}) {
            auto* b = new QPushButton(s(name), &dialog);
            b->setObjectName(s(name));
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, &dialog, [&pressed, name] {
                pressed << s(name);
            });
            row->addWidget(b);
        }
        auto* first = dialog.findChild<QPushButton*>(s("first"));
        if (withDefault) dialog.findChild<QPushButton*>(s("second"))->setDefault(true);
        dialog.open();
        first->setFocus();
        ASSERT_TRUE(HomeShellHarness::settledOn(s("first")));
        ASSERT_TRUE(h_->press("Return"));
        EXPECT_EQ(pressed, QStringList{withDefault ? s("second") : s("first")});
        dialog.close();
        HomeShellHarness::settle();
    }
}
