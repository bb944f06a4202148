/*
 * Answers the cloud channels locally by comparing method names: core keeps the app options in
 * memory, auth reports no user, and documents refuses every method.
 */
#include "cloud_kit_plugins.h"

#include <memory>

#include "plugin_support.h"

namespace orvanta::plugins {

void registerCloudCorePlugin(engine::PluginRegistrar* registrar) {
    // Shared with the handler, which outlives this call. It starts as null, so "options" answers
    // null until "initializeApp" has run.
    auto options = std::make_shared<Json>(nullptr);
    installSyncChannel(registrar, [options](const std::string& m, const Json& args) -> Json {
        if (m == "initializeApp") {
            *options = args.value("options", Json::object());
            return Json{{"name", args.value("name", std::string("[DEFAULT]"))}};
        }
        if (m == "options") return *options;
        throw notImplemented();
    });
}

void registerCloudAuthPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [](const std::string& m, const Json&) -> Json {
        // Null is a successful answer here, unlike the error thrown for other names.
        if (m == "currentUser" || m == "getIdToken") return nullptr;
        throw notImplemented();
    });
}

void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [](const std::string&, const Json&) -> Json {
        throw notImplemented();
    });
}

}  // namespace orvanta::plugins
