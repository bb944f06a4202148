#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Embedded web views inside the engine's view. Methods on its channel:
//   "create" {"x", "y", "width", "height"} (logical pixels in the view; all optional, the whole
//       view when left out) -> {"viewId": n}
//   "loadUrl" {"viewId", "url"} -> true once the page has loaded, false when loading failed
//   "addScriptToExecuteOnDocumentCreated" {"viewId", "script"} -> true; the script runs in
//       every page loaded afterwards before the page's own scripts
//   "addScriptMessageHandler" {"viewId", "name"} -> true; page scripts then call
//       window.<name>.postMessage(message) and the application receives the event
//       "scriptMessage" {"viewId", "name", "message"} (a message that is not text as JSON text)
//   "executeScript" {"viewId", "script"} -> the script's value as JSON (null when undefined; an
//       object's keys in no fixed order)
//   "dispose" {"viewId"} -> true
// Errors: "no-view" (unknown or disposed view), "bad-arguments"; calls still waiting when their
// view is disposed answer "disposed".
void registerWebViewPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
