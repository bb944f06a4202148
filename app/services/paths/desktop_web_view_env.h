#pragma once
// The one embedded-browser environment of the process, shared by the portal screens and the
// GSTIN check: a persistent profile in "WebView2" inside the application-support folder, so a
// portal's cookies are kept between windows and runs.
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

#include <optional>

namespace orvanta {

struct WebViewEnvironment {
    QString userDataFolder;  // the web-view plug-in's "userDataFolder"
};

class DesktopWebViewEnv {
  public:
    // The shared environment, made at the first call that succeeds (its folder created) and the
    // same afterwards. A failure prints "WebView2 environment error: " + reason to the debug
    // output, is forgotten (the next call tries again) and gives nullopt.
    static QCoro::Task<std::optional<WebViewEnvironment>> get();
    // Forgets the environment (tests that change the data root).
    static void resetForTests();
};

}  // namespace orvanta
