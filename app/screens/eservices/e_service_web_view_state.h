#pragma once
// What the portal screen and its pop-ups show and do, apart from widgets: each drives one
// embedded web view through the "web_view" channel, hears only its own view's events, and the
// portal screen types the stored login into its own portal's login page after every load.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>
#include <optional>
#include <utility>

#include "models/e_service_credential.h"
#include "services/paths/desktop_web_view_env.h"
#include "platform/web_view_events.h"
#include "utils/json.h"

namespace orvanta {

// Where a view's file downloads plug in: the blob-capture script run at the start of every
// document in every frame, and what becomes of its messages and of the download requests.
// Empty members: no script, messages and requests dropped.
struct PortalDownloadHooks {
    QString captureScript;
    // (handler name, message, page address) for "orvantaBlobCaptured", "orvantaBlobDownload"
    // and "orvantaFetchFallback".
    std::function<void(const QString& handler, const QString& message, const QUrl& page)>
        onScriptMessage;
    // The "downloadRequested" payload {viewId, url, suggestedName}.
    std::function<void(const Json& payload)> onDownloadRequested;
};

// The part both screens share: one view, its loading flag, its events and its downloads.
class PortalViewState : public QObject {
    Q_OBJECT
  public:
    ~PortalViewState() override;

    bool environmentReady() const { return environmentReady_; }
    const std::optional<WebViewEnvironment>& environment() const { return env_; }
    bool loading() const { return loading_; }
    std::optional<int> viewId() const { return viewId_; }
    bool closed() const { return closed_; }

    // Before openView: where the downloads plug in.
    void setDownloadHooks(PortalDownloadHooks hooks) { downloads_ = std::move(hooks); }

    // Asks for the shared environment; environmentReady() and changed() follow.
    QCoro::Task<> prepare();
    // Makes the view in the native window `window` at `geometry`. REQUIRES: environmentReady().
    QCoro::Task<> openView(quint64 window, QRect geometry);
    // Moves the view to `geometry` in its window and shows or hides it (the screen was resized,
    // covered by another page, or shown again). Before the view is made: kept for it.
    void place(QRect geometry, bool shown);
    // Disposes of the view; later events and answers are dropped.
    void close();

  Q_SIGNALS:
    void changed();

  protected:
    explicit PortalViewState(QObject* parent);
    // The arguments of "create" beyond window, geometry and environment.
    virtual Json createSettings() const = 0;
    virtual QStringList handlerNames() const = 0;
    // After the handlers, before the first load (none for a pop-up, whose page is its own).
    virtual QCoro::Task<> beforeFirstLoad() { co_return; }
    virtual std::optional<QUrl> firstPage() const { return std::nullopt; }
    virtual void onLoadFinished(const QUrl& /*page*/) {}
    // A script message to a handler that is not a download's.
    virtual void onOwnMessage(const QString& /*handler*/, const QUrl& /*page*/) {}
    virtual void onNewWindow(const Json& /*payload*/) {}

  private:
    void onEvent(const QString& event, const Json& payload);

    std::optional<WebViewEnvironment> env_;
    bool environmentReady_ = false;
    bool loading_ = true;
    std::optional<int> viewId_;
    bool closed_ = false;
    std::optional<std::pair<QRect, bool>> placement_;  // the latest the screen asked for
    PortalDownloadHooks downloads_;
    WebViewEvents::Subscription events_;
};

class EServiceWebViewState final : public PortalViewState {
    Q_OBJECT
  public:
    explicit EServiceWebViewState(EServiceCredential credential, QObject* parent = nullptr);

    const EServiceCredential& credential() const { return credential_; }
    const QUrl& startPage() const { return start_; }
    bool cookiesCleared() const { return cookiesCleared_; }
    bool stepOneDone() const { return stepOneDone_; }
    // Fill scripts run so far (one per load of a page of the portal's own origin).
    int fillsRun() const { return fillsRun_; }

  Q_SIGNALS:
    // The page opened a new window: the screen shows it as a pop-up attached to `windowId`.
    void popupRequested(int windowId);

  protected:
    Json createSettings() const override;
    QStringList handlerNames() const override;
    QCoro::Task<> beforeFirstLoad() override;
    std::optional<QUrl> firstPage() const override { return start_; }
    void onLoadFinished(const QUrl& page) override;
    void onOwnMessage(const QString& handler, const QUrl& page) override;
    void onNewWindow(const Json& payload) override;

  private:
    EServiceCredential credential_;
    QUrl start_;
    bool cookiesCleared_ = false;
    bool stepOneDone_ = false;
    int fillsRun_ = 0;
};

class EServicePopupWebViewState final : public PortalViewState {
    Q_OBJECT
  public:
    explicit EServicePopupWebViewState(int windowId, QObject* parent = nullptr);
    int windowId() const { return windowId_; }

  protected:
    Json createSettings() const override;
    QStringList handlerNames() const override;

  private:
    int windowId_;
};

// The user agent every portal view asks with: the portals serve their full pages to it.
QString portalUserAgent();

}  // namespace orvanta
