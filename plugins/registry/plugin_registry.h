#pragma once
#include <string>
#include <vector>

#include "orvanta/engine.h"

namespace orvanta::plugins {

// Registers the thirteen platform plug-ins with the engine in the fixed host order. Returns the
// names in the order they were registered.
std::vector<std::string> registerPlatformPlugins(engine::Engine& engine);

}  // namespace orvanta::plugins
