#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// "openWebAddress" {"url"} (http, https or mailto only, else "bad-url") and
// "openInDefaultProgram" {"path"}: answer true when the address or file was handed on.
// "openCalculator" {"program"}: starts the calculator (calc.exe on Windows, else the
// deployment's program), true when it started.
void registerLauncherPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
