#include "print_plugin.h"

#include "plugin_support.h"

namespace orvanta::plugins {

void registerPrintPlugin(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, [](const std::string&, const Json&) -> Json {
        throw notImplemented();
    });
}

}  // namespace orvanta::plugins
