#pragma once
// What the GSTIN check dialog shows and its rules, apart from widgets: it drives one embedded
// web view on the GST portal's search page through the "web_view" channel, fills the GSTIN in
// after every page load, and accepts the first answer the portal itself gives for that GSTIN.
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

#include <optional>

#include "services/paths/desktop_web_view_env.h"
#include "platform/web_view_events.h"
#include "services/gst_lookup/gst_taxpayer.h"
#include "utils/json.h"

namespace orvanta {

class GstVerifyDialogState final : public QObject {
    Q_OBJECT
  public:
    // The user agent the portal is asked with: the portal serves its full page to it.
    static QString userAgent();
    // The pause between two runs of the fill script (700 ms; tests make it shorter).
    static int tickIntervalMs();
    static void setTickIntervalForTests(int ms);
    // Runs of the fill script per page load before it gives up.
    static constexpr int kMaxFillRuns = 20;

    // `gstin` is trimmed and upper-cased here; `portal` is the search page's address.
    GstVerifyDialogState(const QString& gstin, QUrl portal, QObject* parent = nullptr);
    ~GstVerifyDialogState() override;

    const QString& gstin() const { return gstin_; }
    bool ready() const { return ready_; }
    // The portal's error shown in the strip; nullopt while there is none.
    const std::optional<QString>& errorText() const { return error_; }
    bool answered() const { return answered_; }
    std::optional<int> viewId() const { return viewId_; }
    bool filling() const { return fillTimer_.isActive(); }
    // Fill ticks since the last page load.
    int fillCount() const { return fillCount_; }

    // Asks for the shared environment; `ready` and changed() follow.
    QCoro::Task<> prepare();
    // Creates the web view in the top-level window `window` (a native window id) at `geometry`
    // in that window, with the answer hook, and loads the portal. REQUIRES: ready().
    QCoro::Task<> openView(quint64 window, QRect geometry);
    // A page of the view finished loading: runs the hook again and starts filling.
    void pageLoaded();
    // A message the page posted to the answer handler, from the page at `pageUrl`. Ignored
    // after an accepted answer, from a page not of the portal's origin, when it is no JSON
    // object, or a taxpayer of another GSTIN; a taxpayer of this GSTIN is accepted (accepted()
    // once); an error answer becomes the error text.
    void onAnswer(const QString& message, const QUrl& pageUrl);
    // Stops filling and disposes of the view (the dialog closes).
    void close();

  Q_SIGNALS:
    void changed();
    void accepted(const orvanta::GstTaxpayer& taxpayer);

  private:
    void startFilling();
    QCoro::Task<> tick(int generation);
    void onEvent(const QString& event, const Json& payload);

    QString gstin_;
    QUrl portal_;
    std::optional<WebViewEnvironment> env_;
    bool ready_ = false;
    std::optional<int> viewId_;
    QTimer fillTimer_;
    int fillCount_ = 0;
    int generation_ = 0;
    std::optional<QString> error_;
    bool answered_ = false;
    bool closed_ = false;
    WebViewEvents::Subscription events_;
};

}  // namespace orvanta
