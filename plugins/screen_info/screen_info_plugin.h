#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Displays: size, scale and DPI of each screen.
void registerScreenInfoPlugin(engine::PluginRegistrar* registrar);
}
