#pragma once
// The application's start: the steps of StartupSteps in their order.
#include <qcoro/qcorotask.h>

#include "startup_steps.h"

class QWidget;

namespace orvanta {

class AppMain {
  public:
    // Awaits steps 1 to 12 in order, starts step 13 without awaiting it, then shows the root
    // (step 14). When step 6 finds no free window slot it shows the too-many-windows page and
    // ends there: none of steps 7 to 14 runs. A step that raises is written to the debug
    // output with the step's name and start-up goes on; a raising slot check counts as no slot.
    static QCoro::Task<> run(StartupSteps steps);

    // The entry's call: the default steps for the engine's view, started and left running.
    static void start(QWidget* viewHost);
};

}  // namespace orvanta
