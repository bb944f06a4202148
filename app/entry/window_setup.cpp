/*
 * Brings the host's window from whatever state it is in to a maximised, focused one, each step
 * starting only when the one before has finished.
 */
#include "window_setup.h"

#include "platform/window_control.h"

namespace orvanta {

QCoro::Task<> WindowSetup::run() {
    co_await WindowControl::watchWindowState();
    co_await WindowControl::untilReadyToShow();
    co_await WindowControl::hideTitleBar();
    // Separate checks rather than an else chain, since the window may need more than one of these
    // changes.
    if (co_await WindowControl::isFullScreen()) co_await WindowControl::leaveFullScreen();
    if (co_await WindowControl::isMaximized()) co_await WindowControl::leaveMaximised();
    if (co_await WindowControl::isMinimized()) co_await WindowControl::restore();
    const qreal ratio = co_await WindowControl::devicePixelRatio();
    co_await WindowControl::setMinimumSize(kMinimumWidth, kMinimumHeight, ratio);
    co_await WindowControl::setTitle(QStringLiteral("Orvanta"));
    co_await WindowControl::maximize();
    co_await WindowControl::show();
    co_await WindowControl::focus();
}

}  // namespace orvanta
