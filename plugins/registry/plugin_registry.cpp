/*
 * Registers the platform plug-ins with the engine and returns their names in the order used. The
 * sequence comes from host::kPluginOrder; the map only ties each name to its register function, so
 * the order of its entries has no effect.
 */
#include "plugin_registry.h"

#include <map>
#include <string_view>

#include "cloud_stand_in_plugins.h"
#include "connectivity_plugin.h"
#include "file_dialog_plugin.h"
#include "launcher_plugin.h"
#include "plugin_order.h"
#include "print_plugin.h"
#include "screen_info_plugin.h"
#include "secure_storage_plugin.h"
#include "unused_platform_plugins.h"
#include "web_view_plugin.h"
#include "window_control_plugin.h"

namespace orvanta::plugins {

std::vector<std::string> registerPlatformPlugins(engine::Engine& engine) {
    using Register = void (*)(engine::PluginRegistrar*);
    // A new plug-in needs an entry here and its name in the order list. An entry without a listed
    // name is never registered.
    static const std::map<std::string_view, Register> entries = {
        {"cloud_documents", &registerCloudDocumentsPlugin},
        {"connectivity", &registerConnectivityPlugin},
        {"file_dialog", &registerFileDialogPlugin},
        {"cloud_auth", &registerCloudAuthPlugin},
        {"cloud_core", &registerCloudCorePlugin},
        {"web_view", &registerWebViewPlugin},
        {"secure_storage", &registerSecureStoragePlugin},
        {"user_verification", &registerUserVerificationPlugin},
        {"permission", &registerPermissionPlugin},
        {"print", &registerPrintPlugin},
        {"screen_info", &registerScreenInfoPlugin},
        {"launcher", &registerLauncherPlugin},
        {"window_control", &registerWindowControlPlugin},
    };
    std::vector<std::string> order;
    for (std::string_view name : host::kPluginOrder) {
        const std::string n(name);
        // at() throws for a listed name without an entry, which ends the loop with the earlier
        // plug-ins already registered.
        entries.at(name)(engine.registrarForPlugin(n));
        order.push_back(n);
    }
    return order;
}

}  // namespace orvanta::plugins
