#pragma once
// Prepares the host's window at start-up, through the window-control channel only.
#include <qcoro/qcorotask.h>

namespace orvanta {

class WindowSetup {
  public:
    static constexpr int kMinimumWidth = 1100;
    static constexpr int kMinimumHeight = 680;

    // In order, each awaited: initialise the plug-in, wait until the window can be shown, hide
    // the native title bar, leave full screen / unmaximise / restore where the window is in that
    // state, minimum size 1100 x 680 logical pixels (with the device pixel ratio), title
    // "Orvanta", then maximise, show and focus.
    static QCoro::Task<> run();
};

}  // namespace orvanta
