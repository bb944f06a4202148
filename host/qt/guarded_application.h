#pragma once
// The application object of the Qt host. An exception that leaves a key, mouse, edit or timer
// handler would end the program mid-sentence; here every such event's delivery catches it, writes
// it to the debug output and goes on, so the user keeps the window and what was typed. Screens
// that owe the user a message beside a field catch their own errors first (runGuarded).
#include <QtWidgets/QApplication>

namespace orvanta::host {

class GuardedApplication final : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);

    // Delivers as QApplication does. An exception from the receiver's handler is written to the
    // debug output ("Event handler error: " and its message) and the event counts as not
    // handled (false). Paint events are delivered unguarded: a view that cannot be drawn is not
    // hidden behind a blank window (the engine's first frame reports it and ends the program).
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace orvanta::host
