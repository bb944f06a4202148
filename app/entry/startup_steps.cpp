#include "startup_steps.h"

#include <qcoro/qcorotimer.h>
#include <QtCore/QDebug>
#include <QtWidgets/QLayout>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <chrono>

#include "entry/program_desktop_sources.h"
#include "entry/program_sources.h"
#include "language/app_language_notifier.h"
#include "models/notifiers/app_notifiers.h"
#include "platform/message_channel.h"
#include "screens/cheques/cheque_print_dialog.h"
#include "screens/eservices/e_service_actions.h"
#include "screens/eservices/e_service_web_view_screen.h"
#include "screens/eservices/portal_download_hooks.h"
#include "screens/masters/account/add_account_screen.h"
#include "screens/masters/gst_verify_dialog.h"
#include "screens/shell/my_app.h"
#include "screens/shell/too_many_windows_app.h"
#include "services/cloud/drive_backup_service.h"
#include "services/company/company_data_store.h"
#include "services/config/deployment_settings.h"
#include "services/locks/company_window_lock.h"
#include "services/master_data/app_data_store.h"
#include "services/paths/desktop_data_migration.h"
#include "services/paths/desktop_paths.h"
#include "services/prefs/active_company.h"
#include "services/prefs/app_language_store.h"
#include "services/prefs/preference_store.h"
#include "services/prefs/voucher_config_prefs.h"
#include "services/setup/installer_choice.h"
#include "services/tax/gst/company_gst_helper.h"
#include "services/tax/returns/kept_totals_ahead.h"
#include "theme/app_colors.h"
#include "utils/money.h"
#include "utils/startup_log.h"
#include "vouchers/bank/payment_screen.h"
#include "widgets/bars/brand_footer.h"
#include "window_setup.h"

namespace orvanta {

namespace {

// The account master's Verify: the portal's answer for the GSTIN, handed to the form as its
// fills, with the result dialog to show once they are made.
QCoro::Task<std::optional<AddAccountState::VerifiedTaxpayer>> verifyGstinOnPortal(QWidget* parent,
                                                                                  QString gstin) {
    QCoro::Task<std::optional<GstTaxpayer>> shown = GstVerifyDialog::show(
        parent, std::move(gstin), DeploymentSettings::instance().gstPortalSearchUrl);
    const std::optional<GstTaxpayer> found = co_await std::move(shown);
    if (!found) co_return std::nullopt;
    AddAccountState::VerifiedTaxpayer v;
    v.gstin = found->gstin;
    v.active = found->isActive();
    v.displayName = found->displayName();
    v.addressLine = found->addressLine;
    v.city = found->city();
    v.state = found->state;
    v.pincode = found->pincode;
    v.showResult = [shown = *found](QWidget* p) { return showGstVerifyResult(p, shown); };
    co_return v;
}

// Step 1: the host registers its plug-ins right after the application's entry returns, so the
// channels answer from the event loop's next turn on.
QCoro::Task<> awaitBindings() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

QCoro::Task<> runDataMigration() {
    DesktopDataMigration::run();
    co_return;
}

QCoro::Task<> redirectSupportFolder() {
    DesktopPaths::init();
    co_return;
}

QCoro::Task<> prepareWindow() {
    co_await WindowSetup::run();
}

QCoro::Task<bool> takeWindowSlot() {
    co_return CompanyWindowLock::acquireWindowSlot();
}

QCoro::Task<> callCloudCore(MessageChannel core, QString method, Json args) {
    const ChannelResult r = co_await core.call(method, std::move(args));
    if (!r.ok) qDebug().noquote() << QString::fromLatin1("Cloud client error: ") + r.errorMessage;
}

// Step 7: the cloud client takes the deployment's project settings. (The arguments are built
// outside the coroutine: GCC 12 rejects braced JSON literals inside coroutine bodies.)
QCoro::Task<> startCloudClient() {
    // The drive backup talks to the account's drive from here on.
    DriveSyncService::setInstance(
        std::make_unique<DriveBackupService>([](SqliteDatabase& db, const QString& companyId) {
            KeptTotalsAhead::bringUpToDate(db, companyId);
        }));
    return callCloudCore(MessageChannel(QStringLiteral("cloud_core")), QStringLiteral("configure"),
                         Json{{"project", DeploymentSettings::instance().cloudProject}});
}

QCoro::Task<> openPreferenceStore() {
    PreferenceStore::instance();
    co_return;
}

QCoro::Task<> runInstallerChoice() {
    InstallerChoice::apply();
    co_return;
}

QCoro::Task<> loadStoredLanguage() {
    AppLanguageStore::load();
    qCDebug(lcStartup).noquote() << QStringLiteral("language ") +
                                        appLanguageCode(appLanguageNotifier().value());
    co_return;
}

// Step 11: the GST and TDS flags of the company the preferences still name as active.
QCoro::Task<> refreshCompanyTaxNotifiers() {
    CompanyGstHelper::refreshNotifier();
    co_return;
}

QCoro::Task<> moveVoucherConfigToCompanies() {
    VoucherConfigPrefs::migrateToPerCompany(PreferenceStore::instance());
    co_return;
}

void putRoot(QWidget* host, QWidget* root) {
    if (QLayout* layout = host->layout())
        layout->addWidget(root);
    else
        root->resize(host->size());
    root->show();
}

// A payment's cheque goes to the cheque print dialog with its first bank line's figures. The
// arguments are named before the await: GCC 12 destroys temporaries of an awaited call twice.
QCoro::Task<> printPaymentCheque(QWidget* screen, ChequePrintRequest request) {
    const QDate date = request.voucherDate.date();
    const QString payee = request.payee.trimmed();
    const double amount = money::fromPaise(request.amountPaise);
    QCoro::Task<> shown =
        showChequePrintDialog(screen, PreferenceStore::instance(), request.bankAccountCode,
                              request.companyId, date, payee, amount);
    co_await std::move(shown);
}

}  // namespace

StartupSteps StartupSteps::defaults(QWidget* viewHost) {
    StartupSteps s;
    s.initBindings = awaitBindings;
    s.migrateData = runDataMigration;
    s.initPaths = redirectSupportFolder;
    s.splitLegacyDatabase = CompanyDataStore::splitLegacyDatabaseIfNeeded;
    s.setUpWindow = prepareWindow;
    s.acquireWindowSlot = takeWindowSlot;
    s.showTooManyWindows = [viewHost]() { putRoot(viewHost, new TooManyWindowsApp(viewHost)); };
    s.initCloudClient = startCloudClient;
    s.openPreferences = openPreferenceStore;
    s.applyInstallerChoice = runInstallerChoice;
    s.loadLanguage = loadStoredLanguage;
    s.refreshTaxNotifiers = refreshCompanyTaxNotifiers;
    s.migrateVoucherConfig = moveVoucherConfigToCompanies;
    s.startDailyCheck = AppDataStore::dailyCheck;
    s.showRoot = [viewHost]() { putRoot(viewHost, new MyApp(programDesktopSources(), viewHost)); };
    AddAccountScreen::setGstinVerifier(verifyGstinOnPortal);
    PaymentScreen::setChequePrinter(printPaymentCheque);
    // A portal opens in the embedded browser, its downloads through the portal's own rules.
    setEServiceSources(&programItemBillSources());
    setEServicePortalFactory(
        [](const EServiceCredential& credential) { return new EServiceWebViewScreen(credential); });
    setPortalDownloadsProvider(portalDownloadHooksFor);
    return s;
}

}  // namespace orvanta
