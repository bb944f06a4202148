#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Print dialog, printers and direct printing of PDFs.
void registerPrintPlugin(engine::PluginRegistrar* registrar);
}
