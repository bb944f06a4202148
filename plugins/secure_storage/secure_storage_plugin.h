#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Secrets in the credential store of the operating-system user, under the service name
// "Orvanta"; nothing is ever kept in a clear-text file. Methods on its channel, each with
// {"key": text}:
//   "save" (+ "value": text) -> true; "fetch" -> the value, or null when the key has none;
//   "erase" -> true (also when there was nothing); "hasKey" -> true or false.
// Errors: "unavailable" (no credential store can be reached), "denied" (the store refused),
// "storage-failed" (any other failure of the store), "bad-arguments".
void registerSecureStoragePlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
