#pragma once
// Qt side of the engine, for plug-ins written on Qt: the view as a widget.
#include "orvanta/engine.h"

class QWidget;

namespace orvanta::engine {

// The engine's view widget behind a registrar (its window() is the host's top-level window).
QWidget* viewWidget(PluginRegistrar* registrar);

}  // namespace orvanta::engine
