#pragma once
// Starting a task and leaving it to run on after the caller has returned, without losing the
// error it may end with.
#include <QtCore/QString>

#include <functional>

#include <qcoro/qcorotask.h>

namespace orvanta {

// Receives the message of the exception a task left running ended with.
using LeftRunningError = std::function<void(const QString& message)>;

// Starts `task` (already running up to its first co_await) and returns; its coroutine frame
// ends by itself. An exception it ends with reaches `onError` with its message: a screen shows
// it in its red notice bar, a service prints it with its step's prefix. `onError` may run after
// the task's owner has gone: it checks its own guard (see lifeline.h). With no `onError` the
// message is printed to the debug output.
void startLeftRunning(QCoro::Task<> task, LeftRunningError onError);

// As above for a service's step: the error is printed as "<prefix> error: <message>".
void startLeftRunning(QCoro::Task<> task, const QString& debugPrefix);

}  // namespace orvanta
