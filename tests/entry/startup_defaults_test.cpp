// The real start-up steps in one process, with fakes on the plug-in channels.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QVBoxLayout>

#include "entry/app_main.h"
#include "screens/app_test_fixture.h"
#include "screens/shell/desktop_entry_gate.h"
#include "screens/shell/desktop_terms_screen.h"
#include "screens/shell/desktop_terms_texts.h"
#include "screens/shell/my_app.h"

using namespace orvanta;

namespace {

class DefaultStart : public test::AppTestFixture {
  protected:
    void SetUp() override {
        AppTestFixture::SetUp();
        exeFolder_ = temp_.file(QStringLiteral("exe"));
        QDir().mkpath(exeFolder_);
        InstallerChoice::setFolderForTests(exeFolder_);
        // The layout installs itself on host_, which then owns and deletes it.
        new QVBoxLayout(&host_);
    }
    // Stores values as an earlier run left them, then forgets the open store again.
    void storeBeforeStart(const QString& key, const QVariant& value) {
        prefs().set(key, value);
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
    }
    // Call this before start(). The text reaches the disk when `f` closes at the end of the
    // function. A failed ASSERT here leaves only this helper, and the test itself runs on.
    void writeSetupIni(const QByteArray& text) {
        QFile f(QDir(exeFolder_).filePath(QStringLiteral("setup.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Runs the whole start-up to its end, then looks for the gate among the descendants of host_.
    // The answer is null when no MyApp or no gate was built, so callers check it before use. The
    // gate stays owned by the widget tree.
    DesktopEntryGate* start() {
        QCoro::waitFor(AppMain::run(StartupSteps::defaults(&host_)));
        auto* app = host_.findChild<MyApp*>();
        return app ? app->findChild<DesktopEntryGate*>() : nullptr;
    }

    QString exeFolder_;
    QWidget host_;
};

}  // namespace

TEST_F(DefaultStart, AStoredHindiIsInForceOnTheFirstFrameOfTheTermsScreen) {
    storeBeforeStart(QStringLiteral("app_language"), QStringLiteral("hi"));
    DesktopEntryGate* gate = start();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->state().chosenScreen(), EntryScreen::terms);
    EXPECT_EQ(appLanguageNotifier().value(), AppLanguage::hindi);
    auto* terms = qobject_cast<QWidget*>(gate->chosenWidget());
    ASSERT_NE(terms, nullptr);
    const QString shown = terms->findChild<QTextBrowser*>()->toPlainText();
    // Comparing the rendered text with the Hindi title shows that the screen itself was built in
    // Hindi, which the notifier's value alone would not.
    EXPECT_TRUE(shown.startsWith(DesktopTermsTexts::hindi().title));

    const auto calls = fakes_.callsTo("window_control");
    // The size is checked first because front() on an empty list is undefined.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls.front(), "watchState");
    EXPECT_EQ(fakes_.callsTo("cloud_core"), std::vector<std::string>{"configure"});
    for (const auto& call : fakes_.calls()) {
        if (call.plugin == "cloud_core") {
            EXPECT_TRUE(call.args.at("project").contains("projectId"));
        }
    }
}

TEST_F(DefaultStart, SetupIniAcceptsTheTermsAndTheStartBeginsWithNoCompanyOpen) {
    storeBeforeStart(QStringLiteral("active_company_id"), QStringLiteral("OVCOMP001"));
    storeBeforeStart(QStringLiteral("active_company_name"), QStringLiteral("Shree Traders"));
    // The year is set beforehand so that the last check means something: it must go from 2024 to
    // no value, not merely have been empty all along.
    activeFYStartYearNotifier().setValue(2024);
    writeSetupIni("termsaccepted=1\n");

    DesktopEntryGate* gate = start();
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->state().chosenScreen(), EntryScreen::homeShell);
    EXPECT_EQ(gate->chosenWidget()->objectName(), QStringLiteral("DesktopHomeShell"));
    // The keys themselves have to be gone; an empty value left under them would still fail.
    EXPECT_FALSE(PreferenceStore::instance().contains(QStringLiteral("active_company_id")));
    EXPECT_FALSE(PreferenceStore::instance().contains(QStringLiteral("active_company_name")));
    EXPECT_FALSE(activeFYStartYearNotifier().value().has_value());
}

TEST_F(DefaultStart, WithoutSetupIniTheTermsShowOnEveryStartUntilAccepted) {
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        DesktopEntryGate* gate = start();
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->state().chosenScreen(), EntryScreen::terms);
        // start() takes the first MyApp it finds under host_, so the one from this run must go
        // before the next, or the second pass could examine the old gate.
        delete host_.findChild<MyApp*>();
        reset();
        // The fakes and the folder are set again after reset(), so the second run starts under the
        // same conditions as the first, still with no setup.ini written.
        fakes_.fakeAll({"window_control", "cloud_core"});
        InstallerChoice::setFolderForTests(exeFolder_);
    }
}
