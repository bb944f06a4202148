#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Window management of the host's top-level window. Methods on its channel:
//   "watchState" (from then on the events "maximized" / "restored" follow the window's state;
//   a second call adds no second watcher), "readyToShow", "hideNativeTitleBar",
//   "isInFullScreen", "leaveFullScreen", "isMaximised", "isMinimised", "leaveMaximised",
//   "leaveMinimised", "pixelRatio", "setSmallestSize" {"width", "height", "pixelRatio"}
//   (logical pixels from 0 to 16,777,215, else "invalid-argument"), "retitle" {"title"},
//   "title", "maximise", "minimise", "reveal", "takeFocus", "closeWindow", "beginMove" (the
//   user moves the window with the pointer), "size", "smallestSize".
void registerWindowControlPlugin(engine::PluginRegistrar* registrar);
}
