#include "services/paths/desktop_web_view_env.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>

#include "services/paths/desktop_paths.h"

namespace orvanta {

namespace {

std::optional<WebViewEnvironment>& kept() {
    static std::optional<WebViewEnvironment> environment;
    return environment;
}

std::optional<WebViewEnvironment> create() {
    const QString support = DesktopPaths::applicationSupportFolder();
    if (support.isEmpty()) {
        qDebug().noquote() << "WebView2 environment error: no application-support folder";
        return std::nullopt;
    }
    const QString folder = QDir(support).filePath(QStringLiteral("WebView2"));
    if (!QDir().mkpath(folder)) {
        qDebug().noquote() << "WebView2 environment error: cannot create" << folder;
        return std::nullopt;
    }
    return WebViewEnvironment{folder};
}

}  // namespace

QCoro::Task<std::optional<WebViewEnvironment>> DesktopWebViewEnv::get() {
    // Making the folder does not wait, so no caller ever sees a creation half done.
    if (!kept()) kept() = create();
    // A copy: handed to co_return as it stands, the kept environment would be moved out to the
    // first caller, leaving every later one an environment without its folder.
    std::optional<WebViewEnvironment> environment = kept();
    co_return environment;
}

void DesktopWebViewEnv::resetForTests() {
    kept().reset();
}

}  // namespace orvanta
