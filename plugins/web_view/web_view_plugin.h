#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Embedded web views inside the engine's view. Methods on its channel:
//   "create" {"x", "y", "width", "height"} (logical pixels in the view; all optional, the whole
//       view when left out), "window" (optional: the native id of a top-level window of this
//       program, a dialog, that holds the view instead, the geometry then in that window),
//       "userAgent" (optional text), "userDataFolder" (optional: the folder of a persistent
//       profile; views with the same folder share cookies and storage; none: the default
//       profile) -> {"viewId": n}. The user agent applies to the view's profile.
//   "loadUrl" {"viewId", "url"} -> true once the page has loaded, false when loading failed
//   "addScriptToExecuteOnDocumentCreated" {"viewId", "script"} -> true; the script runs in
//       every page loaded afterwards before the page's own scripts
//   "addScriptMessageHandler" {"viewId", "name"} -> true; page scripts then call
//       window.<name>.postMessage(message) and the application receives the event
//       "scriptMessage" {"viewId", "name", "message", "url"} (a message that is not text as JSON
//       text; "url" the address of the main frame's page when the message arrived)
//   "executeScript" {"viewId", "script"} -> the script's value as JSON (null when undefined; an
//       object's keys in no fixed order)
//   "dispose" {"viewId"} -> true
// Events besides "scriptMessage": "loadFinished" {"viewId", "url", "ok"} after every page load.
// Errors: "no-view" (unknown or disposed view), "bad-arguments"; calls still waiting when their
// view is disposed answer "disposed".
void registerWebViewPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
