/*
 * Drives an embedded web view over a message channel, from creation to disposal, and turns the
 * messages its pages post into one accepted taxpayer or an error text. prepare() must finish
 * before openView(), which creates the view, subscribes to its events, installs the scripts and
 * then loads the portal. Each finished load restarts a timer that runs the fill script until it
 * reports success or the run limit is reached. The coroutines can outlive the object, so they
 * check a guarded pointer before using members after a wait.
 */
#include "screens/masters/gst_verify_dialog_state.h"

#include <QtCore/QPointer>

#include "platform/message_channel.h"
#include "platform/web_view_events.h"
#include "services/gst_lookup/gst_portal_scripts.h"
#include "utils/outside_json.h"

namespace orvanta {

namespace {

constexpr const char* kPlugin = "web_view";
// A taxpayer answer is a few kilobytes.
constexpr std::size_t kMaxGstinAnswerBytes = 1 << 20;
// Read at construction and at each startFilling(), so a change affects the next page load, not a
// timer already running.
int g_tickMs = 700;

MessageChannel webView() {
    return MessageChannel(QString::fromLatin1(kPlugin));
}

// Scheme, host and port: what a page must share with the portal for its word to count.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) {
        return u.port(u.scheme() == QStringLiteral("https")  ? 443
                      : u.scheme() == QStringLiteral("http") ? 80
                                                             : -1);
    };
    // An empty address is invalid and so matches nothing, not even another empty one.
    return a.isValid() && b.isValid() && a.scheme() == b.scheme() &&
           a.host().toLower() == b.host().toLower() && port(a) == port(b);
}

// The channel's arguments, built outside the coroutines (GCC cannot keep brace-initialised
// JSON of string literals in a coroutine frame).
Json viewArg(int id) {
    return Json{{"viewId", id}};
}
Json viewArg(int id, const char* key, const QString& value) {
    return Json{{"viewId", id}, {key, value.toStdString()}};
}
Json createArgs(quint64 window, const QRect& geometry,
                const std::optional<WebViewEnvironment>& env) {
    Json args = {{"window", window},
                 {"x", geometry.x()},
                 {"y", geometry.y()},
                 {"width", geometry.width()},
                 {"height", geometry.height()},
                 {"userAgent", GstVerifyDialogState::userAgent().toStdString()}};
    // Without an environment the key is left out altogether.
    if (env) args["userDataFolder"] = env->userDataFolder.toStdString();
    return args;
}
int viewIdOf(const Json& value) {
    // Gives 0 when the reply is no object or has no id.
    return value.is_object() ? value.value("viewId", 0) : 0;
}

}  // namespace

QString GstVerifyDialogState::userAgent() {
    return QStringLiteral(
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
        "Chrome/120.0.0.0 Safari/537.36");
}

int GstVerifyDialogState::tickIntervalMs() {
    return g_tickMs;
}

void GstVerifyDialogState::setTickIntervalForTests(int ms) {
    g_tickMs = ms;
}

GstVerifyDialogState::GstVerifyDialogState(const QString& gstin, QUrl portal, QObject* parent)
    : QObject(parent), gstin_(gstin.trimmed().toUpper()), portal_(std::move(portal)) {
    fillTimer_.setInterval(g_tickMs);
    // The generation is read when the timer fires, so each tick carries the number of the page it
    // started on.
    connect(&fillTimer_, &QTimer::timeout, this, [this]() { tick(generation_); });
}

GstVerifyDialogState::~GstVerifyDialogState() {
    close();
}

QCoro::Task<> GstVerifyDialogState::prepare() {
    QPointer<GstVerifyDialogState> self(this);
    auto env = co_await DesktopWebViewEnv::get();
    if (!self || closed_) co_return;
    // Stored before changed is emitted, because a listener may call openView() directly from that
    // signal, and it reads env_.
    env_ = std::move(env);
    ready_ = true;
    Q_EMIT changed();
}

QCoro::Task<> GstVerifyDialogState::openView(quint64 window, QRect geometry) {
    QPointer<GstVerifyDialogState> self(this);
    const ChannelResult created =
        co_await webView().call(QString::fromLatin1("create"), createArgs(window, geometry, env_));
    if (!created.ok) {
        qDebug().noquote() << "GSTIN check: web view not created:" << created.errorMessage;
        co_return;
    }
    const int id = viewIdOf(created.value);
    // If the dialog closed while the view was being created, close() had no id to dispose of, so
    // the new view is released here.
    if (!self || closed_) {
        webView().call(QString::fromLatin1("dispose"), viewArg(id));
        co_return;
    }
    viewId_ = id;
    // Subscribed before the load starts, so the first "loadFinished" is not missed. The callback
    // holds a guarded pointer, as it may fire after this object is gone.
    events_ = WebViewEvents::listen(id, [self](const QString& event, const Json& payload) {
        if (self) self->onEvent(event, payload);
    });
    // The hook and the handler are awaited before loading, so that they are in place when the
    // first document is created.
    co_await webView().call(QString::fromLatin1("addScriptToExecuteOnDocumentCreated"),
                            viewArg(id, "script", GstPortalScripts::answerHook()));
    if (!self || closed_) co_return;
    co_await webView().call(QString::fromLatin1("addScriptMessageHandler"),
                            viewArg(id, "name", GstPortalScripts::handlerName()));
    if (!self || closed_) co_return;
    // The load's own answer is not awaited: every load reports through "loadFinished".
    webView().call(QString::fromLatin1("loadUrl"), viewArg(id, "url", portal_.toString()));
}

void GstVerifyDialogState::onEvent(const QString& event, const Json& payload) {
    if (closed_ || !viewId_ || !payload.is_object() || payload.value("viewId", -1) != *viewId_)
        return;
    // A missing or non-string field reads as empty text, which onAnswer() then drops, either as an
    // empty message or as a page of another origin.
    const auto text = [&payload](const char* key) {
        const auto it = payload.find(key);
        return it != payload.end() && it->is_string()
                   ? QString::fromStdString(it->get<std::string>())
                   : QString();
    };
    if (event == QStringLiteral("loadFinished")) {
        pageLoaded();
    } else if (event == QStringLiteral("scriptMessage") &&
               text("name") == GstPortalScripts::handlerName()) {
        onAnswer(text("message"), QUrl(text("url")));
    }
}

void GstVerifyDialogState::pageLoaded() {
    if (closed_ || !viewId_) return;
    webView().call(QString::fromLatin1("executeScript"),
                   viewArg(*viewId_, "script", GstPortalScripts::answerHook()));
    startFilling();
}

void GstVerifyDialogState::startFilling() {
    fillTimer_.stop();
    // Marks ticks still waiting for a script as belonging to an earlier page. If such a tick began
    // under generation 3 and this makes it 4, its "filled" no longer stops the timer.
    ++generation_;
    fillCount_ = 0;
    fillTimer_.setInterval(g_tickMs);
    // The first run comes one interval after the load; at 700 ms, the twentieth and last starts
    // after about 14 seconds.
    fillTimer_.start();
}

QCoro::Task<> GstVerifyDialogState::tick(int generation) {
    ++fillCount_;
    // The last run: stop now, so that no further tick starts while its script is awaited.
    if (fillCount_ >= kMaxFillRuns) fillTimer_.stop();
    bool stop = false;
    if (viewId_) {
        QPointer<GstVerifyDialogState> self(this);
        const ChannelResult r = co_await webView().call(
            QString::fromLatin1("executeScript"),
            viewArg(*viewId_, "script", GstPortalScripts::fillScript(gstin_)));
        if (!self) co_return;
        // A failed call or any other reply leaves the timer running, so the next tick tries again.
        stop = (r.ok && r.value.is_string() &&
                r.value.get<std::string>() == std::string_view("filled"));
    }
    // A tick of an earlier page must not stop the filling of the page shown now.
    if (stop && generation == generation_) fillTimer_.stop();
}

void GstVerifyDialogState::onAnswer(const QString& message, const QUrl& pageUrl) {
    if (answered_ || closed_ || message.isEmpty()) return;
    // Any page the user reaches runs the hook; only the portal's own pages may answer.
    if (!sameOrigin(pageUrl, portal_)) return;
    Json answer;
    try {
        answer = OutsideJson::parse(message.toUtf8(), kMaxGstinAnswerBytes);
    } catch (const OutsideJsonError&) {
        // Text that does not parse is dropped without touching the state, so the page can still
        // answer later.
        return;
    }
    if (!answer.is_object()) return;
    if (const auto taxpayer = GstTaxpayer::fromPortalJson(answer)) {
        // The user may look up another GSTIN on the page; that result is ignored and the dialog
        // goes on waiting.
        if (taxpayer->gstin != gstin_) return;
        // Set before the signal, whose receiver may close this object at once; later messages then
        // stop at the first check.
        answered_ = true;
        fillTimer_.stop();
        Q_EMIT accepted(*taxpayer);
        return;
    }
    if (const auto error = GstTaxpayer::errorOf(answer)) {
        // An error does not set answered_, so a later search on the same page can still be
        // accepted.
        error_ = error;
        Q_EMIT changed();
    }
}

void GstVerifyDialogState::close() {
    if (closed_) return;
    // Set first, which makes a second call harmless: the dialog calls this when it closes, and the
    // destructor calls it again.
    closed_ = true;
    fillTimer_.stop();
    // Ends the subscription before the disposal is sent, so events of the dying view are no longer
    // handled.
    events_.reset();
    if (viewId_) webView().call(QString::fromLatin1("dispose"), viewArg(*viewId_));
    viewId_.reset();
}

}  // namespace orvanta
