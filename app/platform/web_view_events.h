#pragma once
// The "web_view" channel's events, handed to the listener of the view they name: the channel
// itself keeps one listener, and a portal screen, its pop-ups and a GSTIN check live at once.
#include <QtCore/QString>

#include <functional>

#include "utils/json.h"

namespace orvanta {

class WebViewEvents {
  public:
    using Listener = std::function<void(const QString& event, const Json& payload)>;

    // Listens for the events whose "viewId" is `viewId` while the returned object lives (a later
    // listener of the same view replaces the earlier one). Events of views nobody listens for
    // are dropped.
    class Subscription {
      public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept;
        Subscription& operator=(Subscription&& other) noexcept;
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription();
        void reset();
        bool active() const { return token_ != 0; }

      private:
        friend class WebViewEvents;
        Subscription(int viewId, quint64 token) : viewId_(viewId), token_(token) {}
        int viewId_ = 0;
        quint64 token_ = 0;
    };

    [[nodiscard]] static Subscription listen(int viewId, Listener listener);
};

}  // namespace orvanta
