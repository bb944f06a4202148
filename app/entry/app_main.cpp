#include "app_main.h"

#include <QtCore/QDebug>

#include <exception>

namespace orvanta {

namespace {

void report(const char* step, const char* what) {
    qDebug().noquote() << QString::fromLatin1(step) + QStringLiteral(" error: ") +
                              QString::fromUtf8(what);
}

QCoro::Task<> guarded(const char* name, const StartupSteps::Step& step) {
    try {
        co_await step();
    } catch (const std::exception& e) {
        report(name, e.what());
    } catch (...) {
        report(name, "unknown error");
    }
}

QCoro::Task<bool> slotTaken(const StartupSteps& steps) {
    try {
        co_return co_await steps.acquireWindowSlot();
    } catch (const std::exception& e) {
        report("CompanyWindowLock.acquireWindowSlot", e.what());
    }
    co_return false;
}

}  // namespace

QCoro::Task<> AppMain::run(StartupSteps steps) {
    co_await guarded("Start-up bindings", steps.initBindings);
    co_await guarded("DesktopDataMigration", steps.migrateData);
    co_await guarded("DesktopPaths", steps.initPaths);
    co_await guarded("CompanyDataStore.splitLegacyDatabaseIfNeeded", steps.splitLegacyDatabase);
    co_await guarded("Window set-up", steps.setUpWindow);
    if (!co_await slotTaken(steps)) {
        steps.showTooManyWindows();
        co_return;
    }
    co_await guarded("Cloud client", steps.initCloudClient);
    co_await guarded("PreferenceStore", steps.openPreferences);
    co_await guarded("InstallerChoice", steps.applyInstallerChoice);
    co_await guarded("AppLanguageStore.load", steps.loadLanguage);
    co_await guarded("CompanyGstHelper.refreshNotifier", steps.refreshTaxNotifiers);
    co_await guarded("VoucherConfigPrefs.migrateToPerCompany", steps.migrateVoucherConfig);
    try {
        // Left running on its own: start-up never waits for it nor sees how it ends.
        [[maybe_unused]] auto background = steps.startDailyCheck();
    } catch (const std::exception& e) {
        report("AppDataStore.dailyCheck", e.what());
    }
    steps.showRoot();
}

void AppMain::start(QWidget* viewHost) { run(StartupSteps::defaults(viewHost)); }

}  // namespace orvanta
