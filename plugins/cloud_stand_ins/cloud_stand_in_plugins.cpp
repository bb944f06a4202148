/*
 * Answers the cloud channels from method tables, without any network: core holds the last settings
 * in memory, auth answers null, and documents has an empty table.
 */
#include "cloud_stand_in_plugins.h"

#include <memory>

#include "plugin_support.h"

namespace orvanta::plugins {

void registerCloudCorePlugin(engine::PluginRegistrar* registrar) {
    // Both handlers share this value beyond the call; before "configure" it is null.
    auto options = std::make_shared<Json>(nullptr);
    installSyncChannel(registrar, {
                                      {"configure",
                                       [options](const Json& args) -> Json {
                                           *options = args.value("project", Json::object());
                                           return true;
                                       }},
                                      {"configuration", [options](const Json&) { return *options; }},
                                  });
}

void registerCloudAuthPlugin(engine::PluginRegistrar* registrar) {
    const SyncMethod nobody = [](const Json&) -> Json { return nullptr; };
    installSyncChannel(registrar, {{"signedInUser", nobody}, {"signInToken", nobody}});
}

void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar) {
    // With no entries the channel still answers "ping", with an empty method list, and reports
    // other names as not implemented.
    installSyncChannel(registrar, {});
}

}  // namespace orvanta::plugins
