#include "startup_steps.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>
#include <qcoro/qcorotimer.h>

#include <chrono>

#include "platform/message_channel.h"
#include "screens/my_app.h"
#include "screens/too_many_windows_app.h"
#include "services/config/deployment_settings.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/preference_store.h"
#include "theme/app_colors.h"
#include "widgets/brand_footer.h"
#include "window_setup.h"

namespace orvanta {

namespace {

// Step 1: the host registers its plug-ins right after the application's entry returns, so the
// channels answer from the event loop's next turn on.
QCoro::Task<> awaitBindings() { co_await QCoro::sleepFor(std::chrono::milliseconds(0)); }

// Step 2. Stand-in for DesktopDataMigration::run, which copies an older support tree; this
// build has no older tree to copy, so there is nothing to do.
QCoro::Task<> migrateDataStandIn() { co_return; }

QCoro::Task<> redirectSupportFolder() {
    DesktopPaths::init();
    co_return;
}

// Step 4. Stand-in for CompanyDataStore::splitLegacyDatabaseIfNeeded; no legacy single
// database exists in this build.
QCoro::Task<> splitLegacyDatabaseStandIn() { co_return; }

QCoro::Task<> prepareWindow() { co_await WindowSetup::run(); }

// Step 6. Stand-in for CompanyWindowLock::acquireWindowSlot: every window gets a slot.
QCoro::Task<bool> acquireWindowSlotStandIn() { co_return true; }

QCoro::Task<> callCloudCore(MessageChannel core, QString method, Json args) {
    const ChannelResult r = co_await core.call(method, std::move(args));
    if (!r.ok)
        qDebug().noquote() << QString::fromLatin1("Cloud client error: ") + r.errorMessage;
}

// Step 7: the cloud client takes the deployment's project settings. (The arguments are built
// outside the coroutine: GCC 12 rejects braced JSON literals inside coroutine bodies.)
QCoro::Task<> startCloudClient() {
    return callCloudCore(MessageChannel(QStringLiteral("cloud_core")),
                         QStringLiteral("initializeApp"),
                         Json{{"options", DeploymentSettings::instance().cloudProject}});
}

QCoro::Task<> openPreferenceStore() {
    PreferenceStore::instance();
    co_return;
}

// Step 9. Stand-in for InstallerChoice::apply, which reads "setup.ini".
QCoro::Task<> applyInstallerChoiceStandIn() { co_return; }

// Step 10. Stand-in for AppLanguageStore::load: English stays in force.
QCoro::Task<> loadLanguageStandIn() { co_return; }

// Step 11. Stand-in for CompanyGstHelper::refreshNotifier: the flags keep their first values.
QCoro::Task<> refreshTaxNotifiersStandIn() { co_return; }

// Step 12. Stand-in for VoucherConfigPrefs::migrateToPerCompany.
QCoro::Task<> migrateVoucherConfigStandIn() { co_return; }

// Step 13. Stand-in for AppDataStore::dailyCheck.
QCoro::Task<> startDailyCheckStandIn() { co_return; }

void putRoot(QWidget* host, QWidget* root) {
    if (QLayout* layout = host->layout())
        layout->addWidget(root);
    else
        root->resize(host->size());
    root->show();
}

}  // namespace

StartupSteps StartupSteps::defaults(QWidget* viewHost) {
    StartupSteps s;
    s.initBindings = awaitBindings;
    s.migrateData = migrateDataStandIn;
    s.initPaths = redirectSupportFolder;
    s.splitLegacyDatabase = splitLegacyDatabaseStandIn;
    s.setUpWindow = prepareWindow;
    s.acquireWindowSlot = acquireWindowSlotStandIn;
    s.showTooManyWindows = [viewHost]() { putRoot(viewHost, new TooManyWindowsApp(viewHost)); };
    s.initCloudClient = startCloudClient;
    s.openPreferences = openPreferenceStore;
    s.applyInstallerChoice = applyInstallerChoiceStandIn;
    s.loadLanguage = loadLanguageStandIn;
    s.refreshTaxNotifiers = refreshTaxNotifiersStandIn;
    s.migrateVoucherConfig = migrateVoucherConfigStandIn;
    s.startDailyCheck = startDailyCheckStandIn;
    s.showRoot = [viewHost]() { putRoot(viewHost, new MyApp(viewHost)); };
    return s;
}

// Stand-in for AppStrings::of: the English texts of the keys the start-up screens use.
QString standInText(const QString& key) {
    static const QHash<QString, QString> english = {
        {QStringLiteral("dsk_tagline_simple"), QStringLiteral("Simple Accounting")},
        {QStringLiteral("dsk_tagline_smart"), QStringLiteral("Smart Business")},
        {QStringLiteral("dsk_window_limit_title"),
         QStringLiteral("Orvanta is already open in {count} windows")},
        {QStringLiteral("dsk_window_limit_body"),
         QStringLiteral("Close one Orvanta window and start again.")},
        {QStringLiteral("close"), QStringLiteral("Close")},
        {QStringLiteral("dterms_heading"), QStringLiteral("Terms & Conditions")},
        {QStringLiteral("dterms_subheading"),
         QStringLiteral("Please review and accept to continue")},
        {QStringLiteral("dterms_checkbox_label"),
         QStringLiteral("I accept the Terms and Conditions")},
        {QStringLiteral("dterms_next_button"), QStringLiteral("Next")},
    };
    return english.value(key, key);
}

// Stand-in for appLanguageNotifier's value.
QString standInLanguageCode() { return QStringLiteral("en"); }

// Stand-in for DesktopHomeShell: the page the shell will fill, with the maker's footer.
QWidget* standInHomeShell() {
    auto* page = new QWidget();
    page->setObjectName(QStringLiteral("homeShellPlace"));
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, AppColors::color(AppColors::background));
    page->setPalette(pal);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->addStretch(1);
    column->addWidget(new BrandFooter(page));
    return page;
}

// Stand-in for DesktopHomeShell::clearOpenCompany.
QCoro::Task<> standInClearOpenCompany() {
    PreferenceStore& prefs = PreferenceStore::instance();
    prefs.remove(QStringLiteral("active_company_id"));
    prefs.remove(QStringLiteral("active_company_name"));
    co_return;
}

}  // namespace orvanta
