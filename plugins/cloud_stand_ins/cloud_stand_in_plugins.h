#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// The cloud client channels the program registers, answered here: no cloud client library is
// on this machine, so nobody is signed in and nothing is stored in the cloud.
// core: "configure" {"project": settings} remembers the settings, "configuration" answers them.
void registerCloudCorePlugin(engine::PluginRegistrar* registrar);
// auth: nobody signs in: "signedInUser" and "signInToken" answer null.
void registerCloudAuthPlugin(engine::PluginRegistrar* registrar);
// documents: registered, no operations.
void registerCloudDocumentsPlugin(engine::PluginRegistrar* registrar);
}
