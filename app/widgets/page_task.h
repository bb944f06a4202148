#pragma once
// A page's task left running: the user sees the error it ends with.
#include <qcoro/qcorotask.h>

class QWidget;

namespace orvanta {

// Starts `task` for `page` and returns. An exception it ends with is shown in the page's red
// notice bar while the page lives, and printed to the debug output once it has gone. The task
// guards itself (see utils/lifeline.h): this only keeps its error from being lost.
// REQUIRES: page is not null.
void startPageTask(QWidget* page, QCoro::Task<> task);

}  // namespace orvanta
