#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Our stand-in for the cloud client kit, which is not on this machine.
// core: "initializeApp" remembers the options, "options" answers them.
void registerCloudCorePlugin(engine::PluginRegistrar* registrar);
// auth: nobody signs in: "currentUser" and "getIdToken" answer null.
void registerCloudAuthPlugin(engine::PluginRegistrar* registrar);
// documents: registered, no operations.
void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar);
}
