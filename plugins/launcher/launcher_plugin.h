#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Opens a web address or a file with the default program, or starts the calculator. Answers
// true when it was handed on.
void registerLauncherPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
