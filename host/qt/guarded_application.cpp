/*
 * Delivers events through Qt's own notify and turns an exception from a handler into a log line,
 * except while painting.
 */
#include "guarded_application.h"

#include <QtCore/QDebug>

#include <exception>

namespace orvanta::host {

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::Paint) return QApplication::notify(receiver, event);
    QString message;
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // Copies the text, because the exception is gone once the catch block ends.
        message = QString::fromUtf8(e.what());
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    qDebug().noquote() << QStringLiteral("Event handler error: ") + message;
    return false;
}

}  // namespace orvanta::host
