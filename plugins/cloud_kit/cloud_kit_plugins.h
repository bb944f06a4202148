#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Our stand-in for the cloud client kit, which is not on this machine.
// core: "configure" {"project": settings} remembers the settings, "configuration" answers them.
void registerCloudCorePlugin(engine::PluginRegistrar* registrar);
// auth: nobody signs in: "signedInUser" and "signInToken" answer null.
void registerCloudAuthPlugin(engine::PluginRegistrar* registrar);
// documents: registered, no operations.
void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar);
}
