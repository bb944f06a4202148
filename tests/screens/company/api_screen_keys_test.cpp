// The AI key screen in the program's real window, by the keys alone: opened from the control
// panel's menu, walked with Tab, a key typed and saved with Enter into the credential store, and
// the shell's keys working again once the page has closed; Esc leaves it as Skip does.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <map>
#include <string>

#include "fakes/dashboard_company.h"
#include "fakes/home_shell_harness.h"
#include "fakes/qstring_print.h"
#include "screens/app_test_fixture.h"
#include "screens/company/api_screen.h"
#include "widgets/bars/notice_bar.h"

using namespace orvanta;
using namespace orvanta::test;
using Step = HomeShellHarness::Step;

namespace {

// Drives the page inside the whole shell as a list of steps, each pairing the keys to send with
// the object name expected afterwards, some with a check. The fixture's map stands behind the
// credential store, so the checks can compare what the page shows with what was stored. One run
// opens the page twice, so the second visit starts from the key the first one saved.
QString kk(const char* text) {
    return QString::fromUtf8(text);
}

class ApiScreenKeys : public AppTestFixture {
  protected:
    // The fakes go in before the shell is built, so that opening the company already runs against
    // them.
    void SetUp() override {
        AppTestFixture::SetUp();
        fakes_.fakeAll({"launcher"});
        fakes_.fakeSecureStore(kept_);
        company_ = std::make_unique<DashboardCompany>();
        h_ = std::make_unique<HomeShellHarness>();
        h_->openCompany(company_->id(), kk("Shree Traders"));
    }
    // The shell goes before the company it has open, and both before the base fixture's teardown;
    // left to the members' destructors, they would outlive it.
    void TearDown() override {
        h_.reset();
        company_.reset();
        AppTestFixture::TearDown();
    }
    // Null when the top page is of another type, as it is once the page has closed.
    ApiScreen* screen() { return dynamic_cast<ApiScreen*>(h_->topPage()); }
    QString notice() { return NoticeBar::of(h_->topPage())->shownText(); }
    void shot(const char* name) {
        const QString folder =
            QDir(qEnvironmentVariable("ORVANTA_BUILD_DIR")).filePath(kk("screenshots"));
        // QImage::save does not create missing folders.
        QDir().mkpath(folder);
        EXPECT_TRUE(
            h_->app().grab().toImage().save(QDir(folder).filePath(QString::fromLatin1(name))));
    }

    std::map<std::string, std::string> kept_;
    std::unique_ptr<DashboardCompany> company_;
    std::unique_ptr<HomeShellHarness> h_;
};

}  // namespace

TEST_F(ApiScreenKeys, AKeyTypedAndSavedWithEnterIsStoredAndTheShellHasTheKeysAgain) {
    h_->run({
        {"Alt+F", "DesktopFlyoutMenu_1"},
        {"Down", "DesktopFlyoutMenu_1"},
        {"Return", "apiKeyField",
         [&] {
             // A failed ASSERT returns from this lambda only; it keeps the lines below from
             // dereferencing null.
             ASSERT_NE(screen(), nullptr);
             EXPECT_EQ(h_->depth(), 2);
             EXPECT_EQ(screen()->providerList()->currentText(), kk("Gemini"));
             EXPECT_TRUE(screen()->findChild<QLabel*>(kk("apiKeyLabel"))->isVisible());
             shot("api_screen.png");
         }},
        {"Shift+Tab", "apiProvider"},
        {"Tab", "apiKeyField"},
        {"Tab", "apiPaste"},
        {"Tab", "apiKeyLink"},
        {"Tab", "apiSave"},
        {"Tab", "apiSkip"},
        {"Tab*apiKeyField", "apiKeyField"},
        {"\"AIza-flow-key-1\"", "apiKeyField",
         [&] { EXPECT_EQ(screen()->keyField()->echoMode(), QLineEdit::Password); }},
        {"Return", "dsk_nav_company",
         [&] {
             EXPECT_EQ(kept_["ai_api_key_gemini"], "AIza-flow-key-1");
             EXPECT_EQ(h_->depth(), 1);
             // The page is gone by now, so the notice is read from the page beneath it.
             EXPECT_EQ(notice(), kk("Configuration Saved! ✓"));
         }},
        {"Alt+F", "DesktopFlyoutMenu_1"},
        {"Down", "DesktopFlyoutMenu_1"},
        {"Return", "apiKeyField",
         [&] { EXPECT_EQ(screen()->keyField()->text(), kk("AIza-flow-key-1")); }},
        {"\"-changed\"", "apiKeyField"},
        {"Esc", "dsk_nav_company",
         [&] {
             // The edit typed before Esc must not reach the store.
             EXPECT_EQ(kept_["ai_api_key_gemini"], "AIza-flow-key-1");
             EXPECT_EQ(h_->depth(), 1);
         }},
        {"Alt+F", "DesktopFlyoutMenu_1"},
    });
}
