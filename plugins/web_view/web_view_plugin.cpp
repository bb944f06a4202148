#include "web_view_plugin.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QUrl>
#include <QtNetwork/QNetworkCookie>
#include <QtWebChannel/QWebChannel>
#include <QtWebEngineCore/QWebEngineCookieStore>
#include <QtWebEngineCore/QWebEngineDownloadRequest>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>
#include <QtWebEngineCore/QWebEnginePage>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineWidgets/QWebEngineView>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <optional>
#include <memory>

#include "engine_qt.h"
#include "plugin_support.h"
#include "script_message_bridge.h"

namespace orvanta::plugins {

namespace {

constexpr quint32 kWorld = QWebEngineScript::MainWorld;

// Gives page scripts window.__orvantaBridge.post(name, message): messages wait until the web
// channel to the host is up, then go to the host object.
const char* const kBridgeScript = R"JS(
(function () {
  if (window.__orvantaBridge) return;
  var queue = [];
  var host = null;
  window.__orvantaBridge = {
    post: function (name, message) {
      if (typeof message !== 'string') message = JSON.stringify(message);
      if (host) host.postMessage(name, message); else queue.push([name, message]);
    }
  };
  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) { setTimeout(connect, 10); return; }
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.orvantaHost;
      queue.forEach(function (m) { host.postMessage(m[0], m[1]); });
      queue = [];
    });
  }
  connect();
})();
)JS";

// A handler name becomes a global of the page, so it must be a plain identifier.
bool isHandlerName(const QString& name) {
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    return identifier.match(name).hasMatch();
}

QString handlerScript(const QString& name) {
    return QStringLiteral("window.") + name +
           QStringLiteral(" = { postMessage: function (m) { window.__orvantaBridge.post('") + name +
           QStringLiteral("', m); } };");
}

QWebEngineScript documentCreationScript(const QString& name, const QString& source,
                                        bool subFrames = false) {
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(kWorld);
    script.setRunsOnSubFrames(subFrames);
    return script;
}

Json jsonOf(const QVariant& value) {
    if (!value.isValid()) return nullptr;
    const QJsonArray wrapped{QJsonValue::fromVariant(value)};
    const Json parsed = Json::parse(
        QJsonDocument(wrapped).toJson(QJsonDocument::Compact).toStdString(), nullptr, false);
    return parsed.is_array() && !parsed.empty() ? parsed[0] : Json(nullptr);
}

// An answer that comes later, given exactly once: when nobody gave it by the time the last
// holder lets go (its view was disposed, the page dropped the script's callback), it is "disposed".
class Pending {
  public:
    explicit Pending(engine::ReplyFn reply) : reply_(std::move(reply)) {}
    ~Pending() { answer(engine::ChannelReply::failure("disposed", "the view was disposed")); }
    Pending(const Pending&) = delete;
    Pending& operator=(const Pending&) = delete;
    void answer(engine::ChannelReply r) {
        if (reply_) {
            auto reply = std::move(reply_);
            reply_ = nullptr;
            reply(std::move(r));
        }
    }

  private:
    engine::ReplyFn reply_;
};

// What a profile's cookie store holds, kept from its own add and remove notices: Qt gives no
// way to read the store, nor to learn when a deletion is done.
class CookieMirror {
  public:
    explicit CookieMirror(QWebEngineCookieStore* store) : store_(store) {
        QObject::connect(store_, &QWebEngineCookieStore::cookieAdded, &guard_,
                         [this](const QNetworkCookie& c) { add(c); });
        QObject::connect(store_, &QWebEngineCookieStore::cookieRemoved, &guard_,
                         [this](const QNetworkCookie& c) { remove(c); });
        store_->loadAllCookies();
    }

    // The cookies a request to `url` would carry: by domain, path, secure flag and expiry.
    Json matching(const QUrl& url) const {
        Json out = Json::array();
        const QString host = url.host().toLower();
        const bool secure = url.scheme() == QStringLiteral("https");
        const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (const QNetworkCookie& c : cookies_) {
            QString domain = c.domain().toLower();
            const bool dotted = domain.startsWith(QLatin1Char('.'));
            if (dotted) domain = domain.mid(1);
            if (domain.isEmpty()) continue;
            if (host != domain && !(dotted && host.endsWith(QLatin1Char('.') + domain))) continue;
            const QString cp = c.path().isEmpty() ? QStringLiteral("/") : c.path();
            const bool pathFits =
                path == cp || (path.startsWith(cp) &&
                               (cp.endsWith(QLatin1Char('/')) || path.at(cp.size()) == QLatin1Char('/')));
            if (!pathFits || (c.isSecure() && !secure)) continue;
            if (!c.isSessionCookie() && c.expirationDate().toUTC() <= now) continue;
            out.push_back({{"name", c.name().toStdString()},
                           {"value", c.value().toStdString()},
                           {"domain", c.domain().toStdString()},
                           {"path", cp.toStdString()},
                           {"secure", c.isSecure()},
                           {"httpOnly", c.isHttpOnly()}});
        }
        return out;
    }

    // Deletes every cookie and answers once the store's notices show them gone, at most 2 s.
    void deleteAll(engine::ReplyFn reply) {
        store_->deleteAllCookies();
        auto pending = std::make_shared<Pending>(std::move(reply));
        auto* timer = new QTimer(&guard_);
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        timer->setInterval(20);
        QObject::connect(timer, &QTimer::timeout, &guard_, [this, timer, pending, since]() {
            const bool gone = cookies_.empty();
            if (!gone && since->elapsed() < 2000) return;
            timer->stop();
            timer->deleteLater();
            pending->answer(gone ? replyOf(true)
                                 : engine::ChannelReply::failure("timeout",
                                                                 "cookies were still there"));
        });
        timer->start();
    }

  private:
    void add(const QNetworkCookie& c) {
        remove(c);
        cookies_.push_back(c);
    }
    void remove(const QNetworkCookie& c) {
        std::erase_if(cookies_, [&c](const QNetworkCookie& k) { return k.hasSameIdentifier(c); });
    }

    QWebEngineCookieStore* store_;  // the profile's, outlives this
    std::vector<QNetworkCookie> cookies_;
    QObject guard_;  // ends the connections and timers with the mirror
};

// A page made for the program: the web channel to the host with its bridge and scripts. Its
// messages name the view `*viewId`; none go out while that is 0 (a new window not yet attached).
struct HostedPage {
    QWebEnginePage* page = nullptr;
    ScriptMessageBridge* bridge = nullptr;  // a child of the page
    std::shared_ptr<int> viewId;
};

HostedPage makeHostedPage(QWebEngineProfile* profile, QObject* parent,
                          engine::Messenger& messenger, const std::string& channel) {
    HostedPage out;
    out.viewId = std::make_shared<int>(0);
    auto* page = out.page = new QWebEnginePage(profile, parent);
    QPointer<QWebEnginePage> shown(page);
    auto deliver = [shown, id = out.viewId, &messenger, channel](const QString& name,
                                                                 const QString& message) {
        if (*id == 0) return;
        // The address of the page that posted it, so the application can tell whose it is.
        const std::string url = shown ? shown->url().toString().toStdString() : std::string();
        const Json payload = {{"viewId", *id},
                              {"name", name.toStdString()},
                              {"message", message.toStdString()},
                              {"url", url}};
        messenger.sendEvent(channel, "scriptMessage", payload.dump());
    };
    out.bridge = new ScriptMessageBridge(deliver, page);
    auto* webChannel = new QWebChannel(page);
    webChannel->registerObject(QStringLiteral("orvantaHost"), out.bridge);
    page->setWebChannel(webChannel, kWorld);

    QFile channelScript(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    channelScript.open(QIODevice::ReadOnly);
    page->scripts().insert(documentCreationScript(QStringLiteral("orvanta-web-channel"),
                                                  QString::fromUtf8(channelScript.readAll())));
    page->scripts().insert(documentCreationScript(QStringLiteral("orvanta-bridge"),
                                                  QString::fromUtf8(kBridgeScript)));
    return out;
}

struct ViewOptions {
    bool scriptsInSubFrames = false;
    bool deliverDownloads = false;
    bool multipleWindows = false;
};

class WebView {
  public:
    // `hosted` is the view's page (it becomes the view's child); `ownProfile`, when set, a
    // profile made for this view alone, which goes with it.
    WebView(int id, QWidget* parent, const QRect& geometry, engine::Messenger& messenger,
            std::string channel, HostedPage hosted, QWebEngineProfile* ownProfile,
            ViewOptions options)
        : options_(options), ownProfile_(ownProfile) {
        view_ = new QWebEngineView(parent);
        QWebEnginePage* page = page_ = hosted.page;
        bridge_ = hosted.bridge;
        *hosted.viewId = id;
        // The page is the view's child, so that the teardown can take it before its view.
        page->setParent(view_);
        view_->setPage(page);
        started_ = QObject::connect(page, &QWebEnginePage::loadStarted, view_,
                                    [page, &messenger, channel, id]() {
                                        const Json payload = {
                                            {"viewId", id},
                                            {"url", page->url().toString().toStdString()}};
                                        messenger.sendEvent(channel, "loadStarted",
                                                            payload.dump());
                                    });
        loaded_ = QObject::connect(page, &QWebEnginePage::loadFinished, view_,
                         [this, page, &messenger, channel, id](bool ok) {
                             if (load_) std::exchange(load_, nullptr)->answer(replyOf(ok));
                             const Json payload = {{"viewId", id},
                                                   {"url", page->url().toString().toStdString()},
                                                   {"ok", ok}};
                             messenger.sendEvent(channel, "loadFinished", payload.dump());
                         });
        if (geometry.isValid()) {
            view_->setGeometry(geometry);
        } else if (parent) {
            view_->setGeometry(parent->rect());
        }
        view_->show();
    }
    ~WebView() { tearDown(false); }
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Takes the view away: the page first, then the view, then a profile of the view's own. A
    // dispose can come from inside the page's own call (its script's message closes the dialog
    // that holds the view), so while the program runs they go by deleteLater, in that order,
    // once the call has returned; at the end (`later` false) at once. A view its window took
    // along is gone with its page already.
    void tearDown(bool later) {
        if (tornDown_) return;
        tornDown_ = true;
        load_.reset();
        // Nothing of the page reaches this object any more.
        QObject::disconnect(loaded_);
        QObject::disconnect(started_);
        QObject::disconnect(newWindows_);
        if (bridge_) bridge_->silence();
        if (view_) view_->hide();
        const auto drop = [later](QObject* object) {
            if (!object) return;
            if (later)
                object->deleteLater();
            else
                delete object;
        };
        drop(page_.data());
        drop(view_.data());
        drop(ownProfile_);
        ownProfile_ = nullptr;
    }

    void load(const QUrl& url, engine::ReplyFn reply) {
        // A load that another replaces did not finish.
        QWebEngineView* view = requireView();
        if (load_) load_->answer(replyOf(false));
        load_ = std::make_shared<Pending>(std::move(reply));
        view->load(url);
    }
    void addDocumentCreationScript(const QString& source) {
        requireView()->page()->scripts().insert(documentCreationScript(
            QStringLiteral("orvanta-user-") + QString::number(++scriptCount_), source,
            options_.scriptsInSubFrames));
    }
    void addHandler(const QString& name) {
        bridge_->addHandler(name);
        addDocumentCreationScript(handlerScript(name));
        requireView()->page()->runJavaScript(handlerScript(name), kWorld);  // the page shown now
    }
    void run(const QString& source, engine::ReplyFn reply) {
        QWebEnginePage* page = requireView()->page();
        auto pending = std::make_shared<Pending>(std::move(reply));
        page->runJavaScript(source, kWorld, [pending](const QVariant& value) {
            pending->answer(replyOf(jsonOf(value)));
        });
    }
    // Moves the view to `geometry` (in its window) and shows or hides it.
    void place(const std::optional<QRect>& geometry, std::optional<bool> shown) {
        QWebEngineView* view = requireView();
        if (geometry) view->setGeometry(*geometry);
        if (shown) view->setVisible(*shown);
    }

    QWebEngineProfile* profile() { return requireView()->page()->profile(); }
    QWebEnginePage* page() const { return tornDown_ ? nullptr : page_.data(); }
    bool hasOwnProfile() const { return ownProfile_ != nullptr; }
    const ViewOptions& options() const { return options_; }
    void setNewWindowConnection(QMetaObject::Connection c) { newWindows_ = std::move(c); }

  private:
    QWebEngineView* requireView() {
        if (!view_) throw PluginError{"no-view", "the view is gone"};
        return view_;
    }

    ViewOptions options_;
    QPointer<QWebEngineView> view_;
    QPointer<QWebEnginePage> page_;  // a child of the view
    QPointer<ScriptMessageBridge> bridge_;
    QMetaObject::Connection loaded_;
    QMetaObject::Connection started_;
    QMetaObject::Connection newWindows_;
    std::shared_ptr<Pending> load_;
    QWebEngineProfile* ownProfile_ = nullptr;
    int scriptCount_ = 0;
    bool tornDown_ = false;
};

class WebViews {
  public:
    // How long a page's new window waits for a view to "attachTo" it.
    static constexpr int kHoldNewWindowMs = 10 * 1000;

    explicit WebViews(engine::PluginRegistrar* registrar) : registrar_(registrar) {}
    ~WebViews() {
        // New windows nobody took, before the profiles they use.
        for (auto& [windowId, held] : held_) delete held.hosted.page.data();
        held_.clear();
    }

    int create(const Json& args) {
        // Chromium will not run its sandbox for the root user; without this it refuses to start.
        if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QRect geometry;
        if (args.contains("width") && args.contains("height"))
            geometry = QRect(args.value("x", 0), args.value("y", 0), args.at("width").get<int>(),
                             args.at("height").get<int>());
        QWidget* parent = engine::viewWidget(registrar_);
        if (args.contains("window")) {
            const auto& window = args.at("window");
            QWidget* host = window.is_number_unsigned()
                                ? QWidget::find(static_cast<WId>(window.get<std::uint64_t>()))
                                : nullptr;
            if (!host || !host->isWindow())
                throw PluginError{"bad-arguments", "window is no window of this program"};
            parent = host;
        }
        const QString userAgent = optionalText(args, "userAgent");
        const QString folder = optionalText(args, "userDataFolder");
        ViewOptions options;
        options.scriptsInSubFrames = flagOf(args, "scriptsInSubFrames");
        options.deliverDownloads = flagOf(args, "deliverDownloads");
        options.multipleWindows = flagOf(args, "multipleWindows");

        HostedPage hosted;
        QWebEngineProfile* ownProfile = nullptr;
        if (const auto attach = args.find("attachTo"); attach != args.end()) {
            // The page the browser already made for a new window: it keeps its opener's profile.
            const auto it = attach->is_number_integer() ? held_.find(attach->get<int>())
                                                        : held_.end();
            if (it == held_.end() || !it->second.hosted.page)
                throw PluginError{"no-window", "no such new window (dropped, or taken already)"};
            hosted.page = it->second.hosted.page.data();
            hosted.bridge = it->second.hosted.bridge;
            hosted.viewId = it->second.hosted.viewId;
            held_.erase(it);
        } else {
            QWebEngineProfile* profile = folder.isEmpty() ? nullptr : profileFor(folder);
            if (!profile && !userAgent.isEmpty()) profile = ownProfile = new QWebEngineProfile();
            if (!profile) profile = QWebEngineProfile::defaultProfile();
            if (!userAgent.isEmpty()) profile->setHttpUserAgent(userAgent);
            hosted = makeHostedPage(profile, nullptr, registrar_->messenger(),
                                    channelOf(registrar_));
        }
        const int id = ++lastId_;
        auto view = std::make_unique<WebView>(id, parent, geometry, registrar_->messenger(),
                                              channelOf(registrar_), hosted, ownProfile, options);
        // A view on a profile of its own cannot lend it to windows that outlive the view.
        if (options.multipleWindows && !view->hasOwnProfile()) {
            view->setNewWindowConnection(QObject::connect(
                hosted.page, &QWebEnginePage::newWindowRequested, &guard_,
                [this, id](QWebEngineNewWindowRequest& request) { holdNewWindow(id, request); }));
        }
        views_[id] = std::move(view);
        mirrorOf(*views_[id]);
        return id;
    }
    WebView& at(const Json& args) {
        const auto it = views_.find(args.value("viewId", 0));
        if (it == views_.end()) throw PluginError{"no-view", "no such web view"};
        return *it->second;
    }
    // The mirror of the cookie store of the view's profile, made with its first view.
    CookieMirror& mirrorOf(WebView& view) {
        QWebEngineProfile* profile = view.profile();
        std::unique_ptr<CookieMirror>& mirror = mirrors_[profile];
        if (!mirror) {
            mirror = std::make_unique<CookieMirror>(profile->cookieStore());
            watchDownloads(profile);
        }
        return *mirror;
    }
    void dispose(const Json& args) {
        const int id = args.value("viewId", 0);
        at(args).tearDown(true);
        views_.erase(id);
        // Its new windows that nobody took go with it.
        for (auto it = held_.begin(); it != held_.end();) {
            if (it->second.opener != id) {
                ++it;
                continue;
            }
            if (it->second.hosted.page) it->second.hosted.page->deleteLater();
            it = held_.erase(it);
        }
    }

  private:
    struct HeldWindow {
        int opener = 0;
        struct {
            QPointer<QWebEnginePage> page;
            ScriptMessageBridge* bridge = nullptr;
            std::shared_ptr<int> viewId;
        } hosted;
    };

    static bool flagOf(const Json& args, const char* key) {
        const auto it = args.find(key);
        return it != args.end() && it->is_boolean() && it->get<bool>();
    }

    // A page of `opener` opens a new window: the browser's page for it is made at once (the
    // opener's script gets its window object) and held for a view to attach to it; the
    // application hears "newWindowRequested". Unclaimed, it goes after kHoldNewWindowMs.
    void holdNewWindow(int opener, QWebEngineNewWindowRequest& request) {
        const auto it = views_.find(opener);
        if (it == views_.end() || !it->second->page()) return;
        HostedPage hosted = makeHostedPage(it->second->page()->profile(), nullptr,
                                           registrar_->messenger(), channelOf(registrar_));
        request.openIn(hosted.page);
        const int windowId = ++lastWindowId_;
        HeldWindow& held = held_[windowId];
        held.opener = opener;
        held.hosted.page = hosted.page;
        held.hosted.bridge = hosted.bridge;
        held.hosted.viewId = hosted.viewId;
        QTimer::singleShot(kHoldNewWindowMs, hosted.page, [this, windowId]() {
            const auto h = held_.find(windowId);
            if (h == held_.end()) return;
            if (h->second.hosted.page) h->second.hosted.page->deleteLater();
            held_.erase(h);
        });
        const Json payload = {{"viewId", opener},
                              {"windowId", windowId},
                              {"url", request.requestedUrl().toString().toStdString()}};
        registrar_->messenger().sendEvent(channelOf(registrar_), "newWindowRequested",
                                          payload.dump());
    }

    // A download of a view that delivers its downloads is the program's to make: the browser's
    // own is cancelled and the view's "downloadRequested" names it.
    void watchDownloads(QWebEngineProfile* profile) {
        QObject::connect(
            profile, &QWebEngineProfile::downloadRequested, &guard_,
            [this](QWebEngineDownloadRequest* download) {
                for (const auto& [id, view] : views_) {
                    if (!download->page() || view->page() != download->page() ||
                        !view->options().deliverDownloads)
                        continue;
                    download->cancel();
                    const Json payload = {
                        {"viewId", id},
                        {"url", download->url().toString().toStdString()},
                        {"suggestedName", download->suggestedFileName().toStdString()}};
                    registrar_->messenger().sendEvent(channelOf(registrar_), "downloadRequested",
                                                      payload.dump());
                    return;
                }
            });
    }
    static QString optionalText(const Json& args, const char* key) {
        const auto it = args.find(key);
        if (it == args.end()) return {};
        if (!it->is_string())
            throw PluginError{"bad-arguments", std::string(key) + " must be text"};
        return QString::fromStdString(it->get<std::string>());
    }
    // One persistent profile per storage folder: its cookies and logins survive the process.
    QWebEngineProfile* profileFor(const QString& folder) {
        std::unique_ptr<QWebEngineProfile>& profile = profiles_[folder];
        if (!profile) {
            const QString name = QStringLiteral("orvanta-") + QString::number(qHash(folder), 16);
            profile = std::make_unique<QWebEngineProfile>(name);
            profile->setPersistentStoragePath(folder);
            // Pages are cached in memory only, so that none a user saw outlives the program;
            // the disk cache earlier runs kept in the folder goes.
            profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
            profile->setCachePath(freshCachePath());
            QDir(folder + QStringLiteral("/cache")).removeRecursively();
        }
        return profile.get();
    }

  public:
    // Gives the profile of `view` an empty cache: a new cache folder makes the browser start its
    // network side afresh, and with it a new in-memory cache. The browser's own cache clearing
    // is not used: it can hold back every later page load of the profile for good. Only a
    // profile of a storage folder can be renewed; the others answer "unavailable".
    void renewCache(WebView& view) {
        QWebEngineProfile* profile = view.profile();
        const bool ours = std::any_of(profiles_.begin(), profiles_.end(),
                                      [profile](const auto& p) { return p.second.get() == profile; });
        const QString fresh = ours ? freshCachePath() : QString();
        if (fresh.isEmpty() || profile->isOffTheRecord() ||
            profile->httpCacheType() != QWebEngineProfile::MemoryHttpCache)
            throw PluginError{"unavailable", "this view's cache cannot be renewed"};
        profile->setCachePath(fresh);
    }

  private:
    // A cache folder used by no profile yet, inside a temporary folder that goes with the
    // program (an in-memory cache writes nothing there); empty when no such folder can be made.
    QString freshCachePath() {
        if (!cacheRoot_) cacheRoot_.emplace();
        if (!cacheRoot_->isValid()) return {};
        return cacheRoot_->path() + QStringLiteral("/cache-") + QString::number(++cacheCount_);
    }

    engine::PluginRegistrar* registrar_;
    std::optional<QTemporaryDir> cacheRoot_;  // outlives the profiles that name folders in it
    int cacheCount_ = 0;
    // Declared before the views so that every page is gone before its profile.
    std::map<QString, std::unique_ptr<QWebEngineProfile>> profiles_;
    // After the profiles, so that each goes before its store.
    std::map<QWebEngineProfile*, std::unique_ptr<CookieMirror>> mirrors_;
    QObject guard_;  // ends the profiles' and pages' connections with this object
    std::map<int, std::unique_ptr<WebView>> views_;
    std::map<int, HeldWindow> held_;
    int lastId_ = 0;
    int lastWindowId_ = 0;
};

QString textArg(const Json& args, const char* key) {
    const auto it = args.find(key);
    if (it == args.end() || !it->is_string())
        throw PluginError{"bad-arguments", std::string(key) + " must be text"};
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

void registerWebViewPlugin(engine::PluginRegistrar* registrar) {
    auto views = std::make_shared<WebViews>(registrar);
    installAsyncChannel(
        registrar,
        {
            {"create",
             [views](const Json& args, engine::ReplyFn reply) {
                 reply(replyOf({{"viewId", views->create(args)}}));
             }},
            {"loadUrl",
             [views](const Json& args, engine::ReplyFn reply) {
                 WebView& view = views->at(args);
                 const QUrl url(textArg(args, "url"), QUrl::StrictMode);
                 static const QStringList schemes = {QStringLiteral("http"), QStringLiteral("https"),
                                                     QStringLiteral("file"), QStringLiteral("about")};
                 if (!url.isValid() || !schemes.contains(url.scheme()))
                     throw PluginError{"bad-arguments", "not a web address"};
                 view.load(url, std::move(reply));
             }},
            {"addScriptToExecuteOnDocumentCreated",
             [views](const Json& args, engine::ReplyFn reply) {
                 views->at(args).addDocumentCreationScript(textArg(args, "script"));
                 reply(replyOf(true));
             }},
            {"addScriptMessageHandler",
             [views](const Json& args, engine::ReplyFn reply) {
                 WebView& view = views->at(args);
                 const QString name = textArg(args, "name");
                 if (!isHandlerName(name))
                     throw PluginError{"bad-arguments", "a handler name is a plain identifier"};
                 view.addHandler(name);
                 reply(replyOf(true));
             }},
            {"executeScript",
             [views](const Json& args, engine::ReplyFn reply) {
                 views->at(args).run(textArg(args, "script"), std::move(reply));
             }},
            {"clearCache",
             [views](const Json& args, engine::ReplyFn reply) {
                 views->renewCache(views->at(args));
                 reply(replyOf(true));
             }},
            {"deleteAllCookies",
             [views](const Json& args, engine::ReplyFn reply) {
                 views->mirrorOf(views->at(args)).deleteAll(std::move(reply));
             }},
            {"cookies",
             [views](const Json& args, engine::ReplyFn reply) {
                 WebView& view = views->at(args);
                 const QUrl url(textArg(args, "url"), QUrl::StrictMode);
                 if (!url.isValid() || url.host().isEmpty())
                     throw PluginError{"bad-arguments", "not a web address"};
                 reply(replyOf(views->mirrorOf(view).matching(url)));
             }},
            {"place",
             [views](const Json& args, engine::ReplyFn reply) {
                 std::optional<QRect> geometry;
                 if (args.contains("width") && args.contains("height"))
                     geometry = QRect(args.value("x", 0), args.value("y", 0),
                                      args.at("width").get<int>(), args.at("height").get<int>());
                 std::optional<bool> shown;
                 if (const auto it = args.find("shown"); it != args.end() && it->is_boolean())
                     shown = it->get<bool>();
                 views->at(args).place(geometry, shown);
                 reply(replyOf(true));
             }},
            {"dispose",
             [views](const Json& args, engine::ReplyFn reply) {
                 views->dispose(args);
                 reply(replyOf(true));
             }},
        });
}

}  // namespace orvanta::plugins
