#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// An embedded web view.
void registerWebViewPlugin(engine::PluginRegistrar* registrar);
}
