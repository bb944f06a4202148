#pragma once
// A page's task left running: the user sees the error it ends with.
#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <utility>

#include <qcoro/qcorotask.h>

#include "utils/left_running.h"
#include "widgets/bars/notice_bar.h"

namespace orvanta {

// Starts `task` for `page` and returns. An exception it ends with is shown in the page's red
// notice bar while the page lives, and printed to the debug output once it has gone. The task
// guards itself (see utils/lifeline.h): this only keeps its error from being lost.
// REQUIRES: page is not null.
inline void startPageTask(QWidget* page, QCoro::Task<> task) {
    const QPointer<QWidget> shown(page);
    LeftRunningError onError = [shown](const QString& message) {
        if (shown) NoticeBar::of(shown)->post(message, NoticeBar::Tone::error);
        else qDebug().noquote() << QStringLiteral("A closed page's task failed: ") + message;
    };
    startLeftRunning(std::move(task), std::move(onError));
}

}  // namespace orvanta
