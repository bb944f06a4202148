#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Registered but unused by the application: every method answers "unavailable".
void registerUserVerificationPlugin(engine::PluginRegistrar* registrar);
void registerPermissionPlugin(engine::PluginRegistrar* registrar);
}
