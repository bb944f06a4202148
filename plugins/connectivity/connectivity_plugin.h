#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Network state: "check" answers ["wifi"|"ethernet"|"mobile"|"other"|"none"]; a "changed"
// event carries the new list.
void registerConnectivityPlugin(engine::PluginRegistrar* registrar);
}
