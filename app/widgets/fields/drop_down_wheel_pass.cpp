#include "drop_down_wheel_pass.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtWidgets/QComboBox>

namespace orvanta {

DropDownWheelPass::DropDownWheelPass(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

DropDownWheelPass::~DropDownWheelPass() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool DropDownWheelPass::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Polish:
            // A drop-down's own policy takes the focus on a turn of the wheel, before any filter
            // sees the turn: it would then count as focused and change.
            if (auto* combo = qobject_cast<QComboBox*>(watched);
                combo && combo->focusPolicy() == Qt::WheelFocus)
                combo->setFocusPolicy(Qt::StrongFocus);
            return false;
        case QEvent::Wheel: {
            const auto* combo = qobject_cast<const QComboBox*>(watched);
            if (!combo || combo->hasFocus()) return false;
            // Left unhandled, the turn travels on to the drop-down's parents (the scroll area).
            event->ignore();
            return true;
        }
        default:
            return false;
    }
}

}  // namespace orvanta
