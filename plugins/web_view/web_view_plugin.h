#pragma once
#include "orvanta/engine.h"

namespace orvanta::plugins {
// Embedded web views inside the engine's view. Methods on its channel:
//   "create" {"x", "y", "width", "height"} (logical pixels in the view; all optional, the whole
//       view when left out), "window" (optional: the native id of a top-level window of this
//       program, a dialog, that holds the view instead, the geometry then in that window),
//       "userAgent" (optional text), "userDataFolder" (optional: the folder of a persistent
//       profile; views with the same folder share cookies and storage; none: the default
//       profile) -> {"viewId": n}. The user agent applies to the view's profile. Flags, all
//       optional: "scriptsInSubFrames" (added scripts run in every frame, not only the main
//       one), "deliverDownloads" (the browser saves nothing: each download is cancelled and
//       the event "downloadRequested" {"viewId", "url", "suggestedName"} names it),
//       "multipleWindows" (a page's new window is made at once and held 10 s; the event
//       "newWindowRequested" {"viewId", "windowId", "url"} names it; not for a view on a
//       profile of its own). "attachTo" (a windowId of that event): the view shows that
//       window's page, on its opener's profile; "no-window" when it was dropped or taken.
//   "loadUrl" {"viewId", "url"} -> true once the page has loaded, false when loading failed
//   "addScriptToExecuteOnDocumentCreated" {"viewId", "script"} -> true; the script runs in
//       every page loaded afterwards before the page's own scripts
//   "addScriptMessageHandler" {"viewId", "name"} -> true; page scripts then call
//       window.<name>.postMessage(message) and the application receives the event
//       "scriptMessage" {"viewId", "name", "message", "url"} (a message that is not text as JSON
//       text; "url" the address of the main frame's page when the message arrived)
//   "executeScript" {"viewId", "script"} -> the script's value as JSON (null when undefined; an
//       object's keys in no fixed order)
//   "place" {"viewId", "x", "y", "width", "height" (together, optional), "shown" (optional)}
//       -> true; moves the view in its window, shows or hides it
//   "cookies" {"viewId", "url"} -> [{"name", "value", "domain", "path", "secure", "httpOnly"}],
//       the cookies of the view's profile that a request to `url` would carry
//   "deleteAllCookies" {"viewId"} -> true once the profile's cookies are gone ("timeout" after
//       2 s); "clearCache" {"viewId"} -> true once the view's profile has an empty cache
//       (a profile of a "userDataFolder" only, whose pages are cached in memory alone: the
//       others answer "unavailable"); a load of that profile under way just then may fail
//   "dispose" {"viewId"} -> true; its new windows not yet attached go with it
// Events besides "scriptMessage": "loadStarted" {"viewId", "url"}, "loadFinished" {"viewId",
// "url", "ok"} after every page load.
// Errors: "no-view" (unknown or disposed view), "bad-arguments"; calls still waiting when their
// view is disposed answer "disposed".
void registerWebViewPlugin(engine::PluginRegistrar* registrar);
}  // namespace orvanta::plugins
