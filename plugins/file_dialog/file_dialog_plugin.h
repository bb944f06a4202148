#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// File open and save dialogs. Answers the chosen path, or null when the user cancels.
void registerFileDialogPlugin(engine::PluginRegistrar* registrar);
}
