#include "platform/web_view_events.h"

#include <map>

#include "platform/message_channel.h"

namespace orvanta {

namespace {

struct WebViewRoute {
    quint64 token = 0;
    WebViewEvents::Listener listener;
};

std::map<int, WebViewRoute>& webViewRoutes() {
    static std::map<int, WebViewRoute> routes;
    return routes;
}

quint64 g_nextWebViewToken = 1;

void routeWebViewEvent(const QString& event, const Json& payload) {
    if (!payload.is_object()) return;
    const auto id = payload.find("viewId");
    if (id == payload.end() || !id->is_number_integer()) return;
    const auto it = webViewRoutes().find(id->get<int>());
    if (it == webViewRoutes().end()) return;
    // A copy: the listener may end its own subscription.
    const WebViewEvents::Listener listener = it->second.listener;
    listener(event, payload);
}

// Set again at every new listener: the messenger in force may have changed (tests bring their
// own), and setting the same router twice does no harm.
void ensureWebViewRouting() {
    MessageChannel(QStringLiteral("web_view")).onEvent(routeWebViewEvent);
}

}  // namespace

WebViewEvents::Subscription WebViewEvents::listen(int viewId, Listener listener) {
    ensureWebViewRouting();
    const quint64 token = g_nextWebViewToken++;
    webViewRoutes()[viewId] = WebViewRoute{token, std::move(listener)};
    return Subscription(viewId, token);
}

WebViewEvents::Subscription::Subscription(Subscription&& other) noexcept
    : viewId_(other.viewId_), token_(other.token_) {
    other.token_ = 0;
}

WebViewEvents::Subscription& WebViewEvents::Subscription::operator=(
    Subscription&& other) noexcept {
    if (this != &other) {
        reset();
        viewId_ = other.viewId_;
        token_ = other.token_;
        other.token_ = 0;
    }
    return *this;
}

WebViewEvents::Subscription::~Subscription() { reset(); }

void WebViewEvents::Subscription::reset() {
    if (token_ == 0) return;
    const auto it = webViewRoutes().find(viewId_);
    // Only its own route: a later listener of the same view id stays.
    if (it != webViewRoutes().end() && it->second.token == token_) webViewRoutes().erase(it);
    token_ = 0;
}

}  // namespace orvanta
