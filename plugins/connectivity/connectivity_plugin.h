#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Network state: "networkKind" answers "wireless", "wired", "cellular", "unknown" or "offline";
// a "networkChanged" event carries the new kind.
void registerConnectivityPlugin(engine::PluginRegistrar* registrar);
}
