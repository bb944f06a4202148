#pragma once
// Watches the whole program for activity and lays the screen saver over `covered` (the main
// window) after 300 idle seconds. The saver is a frameless, application-modal window of its own
// above the main window and its open dialogs, so it covers them and takes their keys; when it
// goes, the window that had the focus gets it back. The filter sees every key (press, repeat,
// release) and pointer event (press, move, hover, wheel) of every window; it consumes only the
// keys pressed while the saver's face shows (they wake it and go no further).
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

#include "screens/saver/screen_saver_state.h"

class QWidget;

namespace orvanta {

class SaverWindow;

class ScreenSaverGate final : public QObject {
    Q_OBJECT
  public:
    ScreenSaverGate(QWidget* covered, ScreenSaverState::Services services);
    ~ScreenSaverGate() override;

    ScreenSaverState& state() { return *state_; }
    // The saver's window while it shows, else null.
    SaverWindow* window() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void update();

    QPointer<QWidget> covered_;
    std::unique_ptr<ScreenSaverState> state_;
    QPointer<SaverWindow> window_;
    QPointer<QWidget> focusBefore_;
};

}  // namespace orvanta
