#pragma once
// Keeps the mouse wheel from changing a drop-down the user is only scrolling past. While one of
// these objects is installed, a wheel turned over a drop-down that does not have the keyboard
// focus goes on to the widgets around it, so the page scrolls and the choice stays; a focused
// drop-down (reached by Tab or a click) still turns with the wheel. Drop-downs polished while it
// is installed take the focus from a click or Tab only, never from a turn of the wheel.
#include <QtCore/QObject>

namespace orvanta {

class DropDownWheelPass final : public QObject {
  public:
    // Watches the application's events while it lives.
    explicit DropDownWheelPass(QObject* parent = nullptr);
    ~DropDownWheelPass() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace orvanta
