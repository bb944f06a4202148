/*
 * Base fixture that clears process-wide services before and after a test, points the assets at the
 * source tree and fakes native channels. A derived fixture calls this SetUp before its own work
 * and this TearDown after it, so its objects are gone when the services are reset. The temporary
 * data root and the fakes live as long as the fixture object.
 */
#pragma once
// A fresh data root and fresh process-wide services for tests that build the program's screens.
#include <gtest/gtest.h>
#include <QtWidgets/QApplication>

#include "fakes/fake_channels.h"
#include "fakes/temp_dir.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/locks/company_window_lock.h"
#include "services/master_data/app_data_store.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "services/setup/installer_choice.h"
#include "widgets/bars/desktop_title_bar.h"

namespace orvanta::test {

class AppTestFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        reset();
        AppDataStore::setAssetsFolder(qEnvironmentVariable("ORVANTA_SOURCE_DIR"));
        fakes_.fakeAll({"window_control", "cloud_core"});
    }
    void TearDown() override {
        // The style sheet belongs to the application object and would otherwise restyle the
        // screens of the next test.
        qApp->setStyleSheet(QString());
        reset();
    }
    // Runs at both ends, so a test neither inherits state from another fixture nor leaves its own
    // behind.
    static void reset() {
        CompanyWindowLock::resetForTests();
        PreferenceStore::resetForTests();
        DesktopPaths::resetForTests();
        CompanyDataStore::resetForTests();
        AppLanguageNotifier::resetForTests();
        resetAppNotifiersForTests();
        DeploymentSettings::resetForTests();
        InstallerChoice::setFolderForTests({});
        DesktopTitleBar::company().setValue(QString());
    }
    // The preference store in SYSTEM, as the program has it after its folder step.
    static PreferenceStore& prefs() {
        DesktopPaths::init();
        return PreferenceStore::instance();
    }

    // Declared first, so the data root exists before SetUp runs and is removed after the fakes.
    TempDataRoot temp_;
    FakeChannels fakes_;
};

}  // namespace orvanta::test
