/*
 * Drives a web view that lives behind the "web_view" message channel. prepare() obtains the
 * environment, openView() creates the view, registers scripts and handlers and only then loads the
 * first page, and onEvent() sorts what the view reports. Subclasses supply the settings, handler
 * names and reactions: the portal state fills in the login, the pop-up state attaches to a
 * requested window. Since a screen can go away during any wait, the coroutines hold a QPointer to
 * the state and test it, then closed_, before going on.
 */
#include "screens/eservices/e_service_web_view_state.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>

#include "platform/message_channel.h"
#include "screens/masters/gst_verify_dialog_state.h"
#include "services/eservices/e_service_portal.h"

namespace orvanta {

namespace {

const QString kBlobCaptured = QStringLiteral("orvantaBlobCaptured");
const QString kBlobDownload = QStringLiteral("orvantaBlobDownload");
const QString kFetchFallback = QStringLiteral("orvantaFetchFallback");

MessageChannel portalWebView() { return MessageChannel(QStringLiteral("web_view")); }

// The channel's arguments, built outside the coroutines (GCC cannot keep brace-initialised
// JSON of string literals in a coroutine frame).
Json portalViewArg(int id) { return Json{{"viewId", id}}; }
Json portalViewArg(int id, const char* key, const QString& value) {
    return Json{{"viewId", id}, {key, value.toStdString()}};
}
Json portalGeometry(Json args, const QRect& geometry) {
    args["x"] = geometry.x();
    args["y"] = geometry.y();
    args["width"] = geometry.width();
    args["height"] = geometry.height();
    return args;
}
// A missing or non-string entry gives an empty text, so a malformed event does not throw in the
// handler.
QString portalText(const Json& payload, const char* key) {
    const auto it = payload.find(key);
    return it != payload.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
}
// Messages under these names go to the download hooks, all other registered ones to
// onOwnMessage().
bool isDownloadHandler(const QString& name) {
    return name == kBlobCaptured || name == kBlobDownload || name == kFetchFallback;
}
bool startsClean(EServiceType type) {
    return type == EServiceType::eFiling || type == EServiceType::tdsEFiling;
}

}  // namespace

QString portalUserAgent() { return GstVerifyDialogState::userAgent(); }

PortalViewState::PortalViewState(QObject* parent) : QObject(parent) {}

PortalViewState::~PortalViewState() { close(); }

QCoro::Task<> PortalViewState::prepare() {
    QPointer<PortalViewState> self(this);
    auto env = co_await DesktopWebViewEnv::get();
    // The pointer is tested first, because closed_ is itself a member and cannot be read once the
    // object is gone.
    if (!self || closed_) co_return;
    env_ = std::move(env);
    environmentReady_ = true;
    Q_EMIT changed();
}

// The geometry is passed by value, so it stays valid across the waits and can be compared with a
// later placement.
QCoro::Task<> PortalViewState::openView(quint64 window, QRect geometry) {
    QPointer<PortalViewState> self(this);
    Json args = createSettings();
    args["window"] = window;
    args["userAgent"] = portalUserAgent().toStdString();
    if (env_) args["userDataFolder"] = env_->userDataFolder.toStdString();
    args = portalGeometry(std::move(args), geometry);
    const ChannelResult created = co_await portalWebView().call(QStringLiteral("create"), args);
    if (!self) co_return;
    if (!created.ok) {
        qDebug().noquote() << "Portal: web view not created:" << created.errorCode;
        co_return;
    }
    const int id = created.value.is_object() ? created.value.value("viewId", 0) : 0;
    // close() ran while the view was being made and had no ID to dispose of, so the new view is
    // disposed of here.
    if (closed_) {
        portalWebView().call(QStringLiteral("dispose"), portalViewArg(id));
        co_return;
    }
    // Has to be set before place() below, which only records the placement while there is no ID.
    // If the view was asked for at 800 wide and the body has since become 1000 wide, the recorded
    // 1000 is sent now.
    viewId_ = id;
    // The screen moved, or went under another page, while the view was being made.
    if (placement_ && (placement_->first != geometry || !placement_->second))
        place(placement_->first, placement_->second);
    // The listener is kept in events_ and ends when close() resets it; the QPointer covers an
    // event that comes after the object has gone.
    events_ = WebViewEvents::listen(id, [self](const QString& event, const Json& payload) {
        if (self) self->onEvent(event, payload);
    });
    // The script runs only in documents created after it is added, so it must be in place before
    // the first load; the same goes for the handlers a page may call.
    if (!downloads_.captureScript.isEmpty()) {
        const Json scriptArgs = portalViewArg(id, "script", downloads_.captureScript);
        co_await portalWebView().call(QStringLiteral("addScriptToExecuteOnDocumentCreated"),
                                      scriptArgs);
        if (!self || closed_) co_return;
    }
    const QStringList handlers = handlerNames();
    for (const QString& name : handlers) {
        const Json handlerArgs = portalViewArg(id, "name", name);
        co_await portalWebView().call(QStringLiteral("addScriptMessageHandler"), handlerArgs);
        if (!self || closed_) co_return;
    }
    // The last wait before the first request, where a subclass can prepare what that request must
    // already find, such as an emptied cookie jar.
    co_await beforeFirstLoad();
    if (!self || closed_) co_return;
    // Without a first page nothing is loaded from here.
    if (const auto page = firstPage())
        portalWebView().call(QStringLiteral("loadUrl"), portalViewArg(id, "url", page->toString()));
}

void PortalViewState::place(QRect geometry, bool shown) {
    if (closed_) return;
    // Recorded even before the view exists, so that openView() can catch up with a move or a hide
    // that came during creation.
    placement_ = std::make_pair(geometry, shown);
    if (!viewId_) return;
    Json args = portalGeometry(portalViewArg(*viewId_), geometry);
    args["shown"] = shown;
    portalWebView().call(QStringLiteral("place"), args);
}

// Can be called repeatedly: the screens call it and the destructor does so again. closed_ is set
// first, so a suspended coroutine stops at its next check, and the ID is dropped so that nothing
// more is sent to the view.
void PortalViewState::close() {
    if (closed_) return;
    closed_ = true;
    events_.reset();
    if (viewId_) portalWebView().call(QStringLiteral("dispose"), portalViewArg(*viewId_));
    viewId_.reset();
}

void PortalViewState::onEvent(const QString& event, const Json& payload) {
    if (closed_ || !viewId_) return;
    if (event == QStringLiteral("loadStarted")) {
        loading_ = true;
        Q_EMIT changed();
    } else if (event == QStringLiteral("loadFinished")) {
        // The flag is lowered and announced before the subclass reacts, so listeners already see
        // the page as loaded when a fill script is sent.
        loading_ = false;
        Q_EMIT changed();
        onLoadFinished(QUrl(portalText(payload, "url")));
    } else if (event == QStringLiteral("scriptMessage")) {
        const QString name = portalText(payload, "name");
        const QUrl page(portalText(payload, "url"));
        // Only names this state registered are accepted. A pop-up does not list the step-one
        // handler, so such a message ends here.
        if (!handlerNames().contains(name)) return;
        if (isDownloadHandler(name)) {
            if (downloads_.onScriptMessage)
                downloads_.onScriptMessage(name, portalText(payload, "message"), page);
        } else {
            onOwnMessage(name, page);
        }
    } else if (event == QStringLiteral("downloadRequested")) {
        if (downloads_.onDownloadRequested) downloads_.onDownloadRequested(payload);
    } else if (event == QStringLiteral("newWindowRequested")) {
        onNewWindow(payload);
    }
}

// start_ is derived from the member, not from the parameter, which has been moved from by then;
// credential_ must therefore stay declared before start_.
EServiceWebViewState::EServiceWebViewState(EServiceCredential credential, QObject* parent)
    : PortalViewState(parent),
      credential_(std::move(credential)),
      start_(EServicePortal::startPage(credential_.serviceType())) {}

Json EServiceWebViewState::createSettings() const {
    Json args = Json::object();
    args["scriptsInSubFrames"] = true;
    args["multipleWindows"] = true;
    args["deliverDownloads"] = true;
    return args;
}

QStringList EServiceWebViewState::handlerNames() const {
    return {EServicePortal::stepOneHandler(), kBlobCaptured, kBlobDownload, kFetchFallback};
}

QCoro::Task<> EServiceWebViewState::beforeFirstLoad() {
    // The income-tax portal starts signed out: every cookie goes before its first request (at
    // load start the clearing would race that request). The other portals share the one jar.
    if (!startsClean(credential_.serviceType()) || cookiesCleared_) co_return;
    // Set before the wait, so the cookies are cleared at most once for this state, even if the
    // clearing fails.
    cookiesCleared_ = true;
    QPointer<EServiceWebViewState> self(this);
    // The view names the shared environment whose cookies and cache go.
    const Json args = portalViewArg(viewId().value_or(0));
    const ChannelResult cleared =
        co_await portalWebView().call(QStringLiteral("deleteAllCookies"), args);
    if (!self) co_return;
    if (!cleared.ok) qDebug().noquote() << "Portal: cookies not cleared:" << cleared.errorCode;
    // A cache that cannot be cleared changes nothing of the sign-in.
    co_await portalWebView().call(QStringLiteral("clearCache"), args);
}

void EServiceWebViewState::onLoadFinished(const QUrl& page) {
    // Stored logins go only into the portal's own pages; the script checks the origin again in
    // the page, which may have moved on.
    if (!viewId() || !EServicePortal::isHome(page, start_)) return;
    // Runs after every finished load of a home page, not just the first; stepOneDone_ tells the
    // script whether the first sign-in step is already behind it.
    ++fillsRun_;
    const QString script =
        EServicePortal::fillScript(credential_.serviceType(), credential_.userId(),
                                   credential_.password(), stepOneDone_, start_);
    portalWebView().call(QStringLiteral("executeScript"), portalViewArg(*viewId(), "script", script));
}

void EServiceWebViewState::onOwnMessage(const QString& handler, const QUrl& page) {
    // Only the first step-one message counts. Later ones return here without another changed(),
    // and one from a page outside the portal's own is ignored just below.
    if (handler != EServicePortal::stepOneHandler() || stepOneDone_) return;
    if (!EServicePortal::isHome(page, start_)) return;
    stepOneDone_ = true;
    Q_EMIT changed();
}

void EServiceWebViewState::onNewWindow(const Json& payload) {
    const auto it = payload.find("windowId");
    // An ID that is missing or not an integer opens nothing, rather than a pop-up attached to an
    // invented window.
    if (it == payload.end() || !it->is_number_integer()) return;
    Q_EMIT popupRequested(it->get<int>());
}

EServicePopupWebViewState::EServicePopupWebViewState(int windowId, QObject* parent)
    : PortalViewState(parent), windowId_(windowId) {}

Json EServicePopupWebViewState::createSettings() const {
    Json args = Json::object();
    args["scriptsInSubFrames"] = true;
    args["deliverDownloads"] = true;
    // Ties the new view to the window the portal page requested, by the number its
    // newWindowRequested event carried.
    args["attachTo"] = windowId_;
    return args;
}

QStringList EServicePopupWebViewState::handlerNames() const {
    return {kBlobCaptured, kFetchFallback};
}

}  // namespace orvanta
