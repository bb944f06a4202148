#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Window management of the host's top-level window: frameless title bar, sizes, states, drag.
// Sends "maximized" / "restored" events on its channel when the window state changes.
void registerWindowControlPlugin(engine::PluginRegistrar* registrar);
}
