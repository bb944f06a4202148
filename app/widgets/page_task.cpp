#include "page_task.h"

#include <QtCore/QDebug>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <utility>

#include "utils/left_running.h"
#include "widgets/notice_bar.h"

namespace orvanta {

void startPageTask(QWidget* page, QCoro::Task<> task) {
    const QPointer<QWidget> shown(page);
    LeftRunningError onError = [shown](const QString& message) {
        if (shown) NoticeBar::of(shown)->post(message, NoticeBar::Tone::error);
        else qDebug().noquote() << QStringLiteral("A closed page's task failed: ") + message;
    };
    startLeftRunning(std::move(task), std::move(onError));
}

}  // namespace orvanta
