/*
 * Joins one portal view to a downloads object in both directions. Script messages and download
 * requests from the view go in through the returned hooks, while scripts to run and cookies to
 * read go back to the view over the "web_view" channel. Both sides hold guarded pointers, because
 * the view and the downloads object can end at different times.
 */
#include "screens/eservices/portal_download_hooks.h"

#include <QtCore/QPointer>
#include <QtNetwork/QNetworkCookie>

#include "platform/message_channel.h"
#include "utils/data_error.h"
#include "services/eservices/portal_downloads.h"

namespace orvanta {

namespace {

MessageChannel downloadsWebView() { return MessageChannel(QStringLiteral("web_view")); }

// A missing or non-text member gives an empty string, so callers need no check of their own.
QString downloadsText(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// The plug-in's cookie list as the downloads' GET sends them.
QList<QNetworkCookie> portalCookiesOf(const Json& list) {
    QList<QNetworkCookie> out;
    if (!list.is_array()) return out;
    for (const Json& c : list) {
        if (!c.is_object()) continue;
        QNetworkCookie cookie(downloadsText(c, "name").toUtf8(), downloadsText(c, "value").toUtf8());
        cookie.setDomain(downloadsText(c, "domain"));
        cookie.setPath(downloadsText(c, "path"));
        cookie.setSecure(c.value("secure", false));
        cookie.setHttpOnly(c.value("httpOnly", false));
        out.push_back(cookie);
    }
    return out;
}

Json downloadsCookieArgs(int viewId, const QUrl& url) {
    return Json{{"viewId", viewId}, {"url", url.toString().toStdString()}};
}

QCoro::Task<QList<QNetworkCookie>> readViewCookies(QPointer<PortalViewState> view, QUrl url) {
    // The view is used only before the wait; what the call needs is copied into args first.
    if (!view || !view->viewId()) throw DataError(QStringLiteral("no-view"));
    const Json args = downloadsCookieArgs(*view->viewId(), url);
    const ChannelResult read = co_await downloadsWebView().call(QStringLiteral("cookies"), args);
    if (!read.ok) throw DataError(read.errorCode);
    co_return portalCookiesOf(read.value);
}

}  // namespace

PortalDownloadHooks portalDownloadHooksFor(const PortalDownloadsSite& site) {
    QPointer<PortalViewState> view(site.view);
    PortalPageHooks page;
    page.runScript = [view](const QString& script) {
        // Before the view is made, or once it has gone, the script is dropped.
        if (!view || !view->viewId()) return;
        downloadsWebView().call(QStringLiteral("executeScript"),
                                Json{{"viewId", *view->viewId()}, {"script", script.toStdString()}});
    };
    page.readCookies = [view](QUrl url) { return readViewCookies(view, std::move(url)); };
    // The screen's own: it goes with the screen, and nothing is shown or saved after.
    auto* downloads = new PortalDownloads(
        site.popup ? PortalDownloads::Page::popup : PortalDownloads::Page::portal, std::move(page),
        site.screen);
    QObject::connect(downloads, &PortalDownloads::notice, site.screen, site.showNotice);
    // Qt emits destroyed before a QObject deletes its children, so downloads still exists when
    // this runs.
    QObject::connect(site.screen, &QObject::destroyed, downloads, [downloads]() { downloads->close(); });

    PortalDownloadHooks hooks;
    hooks.captureScript = downloads->captureScript();
    // The view keeps the hooks and may still deliver an event after the downloads object has gone.
    QPointer<PortalDownloads> alive(downloads);
    hooks.onScriptMessage = [alive](const QString& handler, const QString& message, const QUrl&) {
        if (alive) alive->onScriptMessage(handler, message);
    };
    hooks.onDownloadRequested = [alive](const Json& payload) {
        if (!alive) return;
        const QString url = downloadsText(payload, "url");
        // Stays unset when the event names no file, which keeps "no suggestion" apart from an
        // empty name.
        std::optional<QString> suggested;
        if (const auto it = payload.find("suggestedName"); it != payload.end() && it->is_string())
            suggested = QString::fromStdString(it->get<std::string>());
        alive->handleDownload(url, suggested);
    };
    return hooks;
}

}  // namespace orvanta
