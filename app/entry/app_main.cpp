/*
 * Runs the application's start-up as one coroutine that awaits its steps strictly one after
 * another. The entry call installs the route table and the dialogs, then leaves that coroutine
 * running on the event loop. Plain steps go through a wrapper that turns an exception into a debug
 * line, so a failed step does not stop the next one. The window slot check is the one step whose
 * answer can end the sequence early.
 */
#include "app_main.h"

#include <QtCore/QDebug>

#include <exception>

#include "entry/app_routes.h"
#include "entry/screen_dialogs.h"
#include "utils/startup_log.h"
#include "utils/left_running.h"

namespace orvanta {

namespace {

void report(const char* step, const char* what) {
    qDebug().noquote() << QString::fromLatin1(step) + QStringLiteral(" error: ") +
                              QString::fromUtf8(what);
}

// Takes the step by reference, which holds because run keeps the steps in its own frame and awaits
// this at once. Left running on its own, it could outlive the step.
QCoro::Task<> guarded(int number, const char* name, const StartupSteps::Step& step) {
    // Logged before the step runs, so when start-up hangs the last line names the step it hangs
    // in.
    qCDebug(lcStartup).noquote()
        << QStringLiteral("step %1 %2").arg(number).arg(QString::fromLatin1(name));
    try {
        co_await step();
    } catch (const std::exception& e) {
        report(name, e.what());
    } catch (...) {
        report(name, "unknown error");
    }
}

// Kept apart from guarded because run needs the answer, not just the completion.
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
    co_await guarded(1, "Start-up bindings", steps.initBindings);
    co_await guarded(2, "DesktopDataMigration", steps.migrateData);
    co_await guarded(3, "DesktopPaths", steps.initPaths);
    co_await guarded(4, "CompanyDataStore.splitLegacyDatabaseIfNeeded", steps.splitLegacyDatabase);
    co_await guarded(5, "Window set-up", steps.setUpWindow);
    qCDebug(lcStartup) << "step 6 CompanyWindowLock.acquireWindowSlot";
    if (!co_await slotTaken(steps)) {
        qCDebug(lcStartup) << "no free window slot: too-many-windows page";
        steps.showTooManyWindows();
        co_return;
    }
    co_await guarded(7, "Cloud client", steps.initCloudClient);
    co_await guarded(8, "PreferenceStore", steps.openPreferences);
    co_await guarded(9, "InstallerChoice", steps.applyInstallerChoice);
    co_await guarded(10, "AppLanguageStore.load", steps.loadLanguage);
    co_await guarded(11, "CompanyGstHelper.refreshNotifier", steps.refreshTaxNotifiers);
    co_await guarded(12, "VoucherConfigPrefs.migrateToPerCompany", steps.migrateVoucherConfig);
    qCDebug(lcStartup) << "step 13 AppDataStore.dailyCheck (not awaited)";
    try {
        // Left running on its own: start-up never waits for it; its error is printed.
        startLeftRunning(steps.startDailyCheck(), QStringLiteral("AppDataStore.dailyCheck"));
    } catch (const std::exception& e) {
        // Reached only for an exception thrown while the check is being started; a later failure
        // inside the running task is reported under the label given above.
        report("AppDataStore.dailyCheck", e.what());
    }
    qCDebug(lcStartup) << "step 14 application root";
    steps.showRoot();
}

void AppMain::start(QWidget* viewHost) {
    // Pages open by name from here on, and the voucher screens ask the screens' dialogs.
    installAppRoutes();
    installScreenDialogs();
    // The steps catch their own errors; whatever else ends the start-up is printed.
    startLeftRunning(run(StartupSteps::defaults(viewHost)), QStringLiteral("AppMain.start"));
}

}  // namespace orvanta
