#pragma once
// The guard where a screen's key and edit events reach its state. An exception that leaves a
// Qt slot or event handler ends the program; whatever a figure makes a state raise stays inside
// the callback instead, and the screen shows its message beside the field or in its notice.
#include <QtCore/QDebug>
#include <QtCore/QPoint>
#include <QtCore/QString>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <exception>
#include <utility>

#include "utils/data_error.h"

namespace orvanta {

// Runs `call`; true when it returned. An exception it raises is printed to the debug output
// after `where` and its message handed to `shown`; false then.
// REQUIRES: `shown` raises nothing.
template <typename Call, typename Shown>
bool runGuarded(const char* where, Call&& call, Shown&& shown) noexcept {
    QString message;
    try {
        std::forward<Call>(call)();
        return true;
    } catch (const std::exception& e) {
        message = messageOf(e);
    } catch (...) {
        message = QStringLiteral("unknown error");
    }
    qDebug().noquote() << QString::fromLatin1(where) + QStringLiteral(": ") + message;
    std::forward<Shown>(shown)(message);
    return false;
}

}  // namespace orvanta
