#include "cloud_stand_in_plugins.h"

#include <memory>

#include "plugin_support.h"

namespace orvanta::plugins {

void registerCloudCorePlugin(engine::PluginRegistrar* registrar) {
    auto options = std::make_shared<Json>(nullptr);
    installSyncChannel(registrar, [options](const std::string& m, const Json& args) -> Json {
        if (m == "configure") {
            *options = args.value("project", Json::object());
            return true;
        }
        if (m == "configuration") return *options;
        throw notImplemented();
    });
}

void registerCloudAuthPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [](const std::string& m, const Json&) -> Json {
        if (m == "signedInUser" || m == "signInToken") return nullptr;
        throw notImplemented();
    });
}

void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [](const std::string&, const Json&) -> Json {
        throw notImplemented();
    });
}

}  // namespace orvanta::plugins
