#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// "openWebAddress" {"url"} (http, https or mailto only, else "bad-url") and
// "openInDefaultProgram" {"path"}: answer true when the address or file was handed on.
void registerLauncherPlugin(engine::PluginRegistrar* registrar);
}
