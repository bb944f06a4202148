#pragma once
// A one-shot or repeating timer the screen saver's rules run on; QTimer in the program, a
// hand-driven one in tests.
#include <functional>
#include <memory>

namespace orvanta {

class SaverTimer {
  public:
    virtual ~SaverTimer() = default;
    // (Re)starts the timer: `fired` runs after `ms`, and again every `ms` when repeating.
    virtual void start(int ms) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    std::function<void()> fired;
};

// Makes a timer; `repeating` for the rotation and the clock.
using SaverTimerFactory = std::function<std::unique_ptr<SaverTimer>(bool repeating)>;

// QTimer-backed timers on the interface thread.
SaverTimerFactory qtSaverTimers();

}  // namespace orvanta
