/*
 * Records plug-in registrations without setting up any plug-in. Each register function passes its
 * own name and its registrar to record(), which appends a pair of names to one list shared by the
 * whole process. The list keeps the order of the calls, so a test can compare the complete
 * sequence at once. It grows until a test clears it, which has to happen before the window under
 * test is opened.
 */
#include "test_plugins.h"

#include "cloud_stand_in_plugins.h"
#include "connectivity_plugin.h"
#include "file_dialog_plugin.h"
#include "launcher_plugin.h"
#include "print_plugin.h"
#include "screen_info_plugin.h"
#include "secure_storage_plugin.h"
#include "unused_platform_plugins.h"
#include "web_view_plugin.h"
#include "window_control_plugin.h"

namespace orvanta::test_plugins {

// Returned by reference, so that tests can clear the same list that record() appends to.
std::vector<std::pair<std::string, std::string>>& registrations() {
    static std::vector<std::pair<std::string, std::string>> list;
    return list;
}

}  // namespace orvanta::test_plugins

namespace orvanta::plugins {

namespace {
// Reads the name from the registrar, which must therefore not be null.
void record(const char* entry, engine::PluginRegistrar* registrar) {
    test_plugins::registrations().emplace_back(entry, registrar->pluginName());
}
}  // namespace

// The order of these definitions does not matter; the list follows the order in which the host
// calls them.
void registerCloudDocumentsPlugin(engine::PluginRegistrar* r) {
    record("CloudDocumentsPlugin", r);
}
void registerConnectivityPlugin(engine::PluginRegistrar* r) {
    record("ConnectivityPlugin", r);
}
void registerFileDialogPlugin(engine::PluginRegistrar* r) {
    record("FileDialogPlugin", r);
}
void registerCloudAuthPlugin(engine::PluginRegistrar* r) {
    record("CloudAuthPlugin", r);
}
void registerCloudCorePlugin(engine::PluginRegistrar* r) {
    record("CloudCorePlugin", r);
}
void registerWebViewPlugin(engine::PluginRegistrar* r) {
    record("WebViewPlugin", r);
}
void registerSecureStoragePlugin(engine::PluginRegistrar* r) {
    record("SecureStoragePlugin", r);
}
void registerUserVerificationPlugin(engine::PluginRegistrar* r) {
    record("UserVerificationPlugin", r);
}
void registerPermissionPlugin(engine::PluginRegistrar* r) {
    record("PermissionPlugin", r);
}
void registerPrintPlugin(engine::PluginRegistrar* r) {
    record("PrintPlugin", r);
}
void registerScreenInfoPlugin(engine::PluginRegistrar* r) {
    record("ScreenInfoPlugin", r);
}
void registerLauncherPlugin(engine::PluginRegistrar* r) {
    record("LauncherPlugin", r);
}
void registerWindowControlPlugin(engine::PluginRegistrar* r) {
    record("WindowControlPlugin", r);
}

}  // namespace orvanta::plugins
