#pragma once
// Starting a task and leaving it to run on after the caller has returned, without losing the
// error it may end with.
#include <QtCore/QDebug>
#include <QtCore/QString>

#include <exception>
#include <functional>
#include <utility>

#include <qcoro/qcorotask.h>

namespace orvanta {

// Receives the message of the exception a task left running ended with.
using LeftRunningError = std::function<void(const QString& message)>;

namespace left_running_detail {

// The frame that carries the task: it awaits it, so that its exception is caught here instead
// of dying with the task's promise.
inline QCoro::Task<> carry(QCoro::Task<> task, LeftRunningError onError) {
    QString failure;
    try {
        co_await task;
        co_return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("an unknown error");
    }
    if (onError) onError(failure);
    else qDebug().noquote() << QStringLiteral("A task left running failed: ") + failure;
}

}  // namespace left_running_detail

// Starts `task` (already running up to its first co_await) and returns; its coroutine frame
// ends by itself. An exception it ends with reaches `onError` with its message: a screen shows
// it in its red notice bar, a service prints it with its step's prefix. `onError` may run after
// the task's owner has gone: it checks its own guard (see lifeline.h). With no `onError` the
// message is printed to the debug output.
inline void startLeftRunning(QCoro::Task<> task, LeftRunningError onError) {
    // The carrier is left running too: its frame ends when the task has ended.
    left_running_detail::carry(std::move(task), std::move(onError));
}

// As above for a service's step: the error is printed as "<prefix> error: <message>".
inline void startLeftRunning(QCoro::Task<> task, const QString& debugPrefix) {
    LeftRunningError print = [debugPrefix](const QString& message) {
        qDebug().noquote() << debugPrefix + QStringLiteral(" error: ") + message;
    };
    startLeftRunning(std::move(task), std::move(print));
}

}  // namespace orvanta
