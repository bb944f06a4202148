#include "left_running.h"

#include <QtCore/QDebug>

#include <exception>
#include <utility>

namespace orvanta {

namespace {

// The frame that carries the task: it awaits it, so that its exception is caught here instead
// of dying with the task's promise.
QCoro::Task<> carry(QCoro::Task<> task, LeftRunningError onError) {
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

}  // namespace

void startLeftRunning(QCoro::Task<> task, LeftRunningError onError) {
    // The carrier is left running too: its frame ends when the task has ended.
    carry(std::move(task), std::move(onError));
}

void startLeftRunning(QCoro::Task<> task, const QString& debugPrefix) {
    LeftRunningError print = [debugPrefix](const QString& message) {
        qDebug().noquote() << debugPrefix + QStringLiteral(" error: ") + message;
    };
    startLeftRunning(std::move(task), std::move(print));
}

}  // namespace orvanta
