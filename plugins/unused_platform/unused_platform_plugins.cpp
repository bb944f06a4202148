/*
 * Gives two plug-ins a channel with an empty method table and one fixed error, so that a call to
 * either is answered with "unavailable".
 */
#include "unused_platform_plugins.h"

#include "plugin_support.h"

namespace orvanta::plugins {

namespace {
void installUnavailable(engine::PluginRegistrar* registrar) {
    installSyncChannel(registrar, {},
                       PluginError{"unavailable", "This feature is not available on this system."});
}
}  // namespace

void registerUserVerificationPlugin(engine::PluginRegistrar* registrar) {
    installUnavailable(registrar);
}
void registerPermissionPlugin(engine::PluginRegistrar* registrar) { installUnavailable(registrar); }

}  // namespace orvanta::plugins
