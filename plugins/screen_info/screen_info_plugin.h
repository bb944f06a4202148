#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Displays: "screens" -> [{"name", "bounds", "workArea", "pixelRatio", "dpi"}] (rectangles as
// {"x", "y", "width", "height"}; the work area leaves out panels and docks); "primaryScreen" ->
// the primary one, or null.
void registerScreenInfoPlugin(engine::PluginRegistrar* registrar);
}
