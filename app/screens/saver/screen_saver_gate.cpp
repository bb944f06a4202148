#include "screens/saver/screen_saver_gate.h"

#include <QtCore/QEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include "screens/saver/saver_window.h"

namespace orvanta {

ScreenSaverGate::ScreenSaverGate(QWidget* covered, ScreenSaverState::Services services)
    : QObject(covered),
      covered_(covered),
      state_(std::make_unique<ScreenSaverState>(std::move(services))) {
    state_->changed = [this]() { update(); };
    state_->focusPassword = [this]() {
        if (window_) window_->focusPassword();
    };
    qApp->installEventFilter(this);
    state_->start();
}

SaverWindow* ScreenSaverGate::window() const {
    return window_.data();
}

ScreenSaverGate::~ScreenSaverGate() {
    qApp->removeEventFilter(this);
    state_->changed = nullptr;
    state_->focusPassword = nullptr;
    delete window_.data();
}

bool ScreenSaverGate::eventFilter(QObject* watched, QEvent* event) {
    Q_UNUSED(watched);
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // A key while the saver's face shows only wakes it: it is not handed on, so the
            // key that brings the password card up is not typed into the card's field.
            if (state_->shown() && !state_->cardShowing()) {
                state_->activity();
                return true;
            }
            state_->activity();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::HoverMove:
        case QEvent::Wheel:
            // An event passed up to a parent comes by again: counting it twice only restarts
            // the idle timer twice, and a second wake is ignored while the card shows.
            state_->activity();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void ScreenSaverGate::update() {
    if (state_->shown() && !window_) {
        focusBefore_ = QApplication::focusWidget();
        window_ = new SaverWindow(*state_, covered_);
        window_->show();
        window_->raise();
        window_->activateWindow();
        window_->setFocus(Qt::OtherFocusReason);
    } else if (!state_->shown() && window_) {
        window_->hide();
        window_->deleteLater();
        window_ = nullptr;
        if (focusBefore_) {
            focusBefore_->activateWindow();
            focusBefore_->setFocus(Qt::OtherFocusReason);
        }
    }
    if (window_) window_->refresh();
}

}  // namespace orvanta
