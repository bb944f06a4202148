#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Opens a web address or a file with the default program. Answers true when it was handed on.
void registerLauncherPlugin(engine::PluginRegistrar* registrar);
}
