#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Secrets in the credential store of the OS user.
void registerSecureStoragePlugin(engine::PluginRegistrar* registrar);
}
