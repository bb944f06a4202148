#include "button_enter_press.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QDialog>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

namespace orvanta {

namespace {

// Whether Qt already gives Enter on `button` a meaning of its own.
bool enterHasItsOwnMeaning(const QPushButton& button) {
    if (button.autoDefault() || button.isDefault()) return true;
    const auto* dialog = qobject_cast<const QDialog*>(button.window());
    if (!dialog) return false;
    for (const QPushButton* other : dialog->findChildren<QPushButton*>())
        if (other->isDefault() && other->window() == dialog) return true;
    return false;
}

}  // namespace

ButtonEnterPress::ButtonEnterPress(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

ButtonEnterPress::~ButtonEnterPress() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool ButtonEnterPress::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter) return false;
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // A tool button (a small sign beside a field) takes Enter nowhere in Qt.
    auto* push = qobject_cast<QPushButton*>(watched);
    QAbstractButton* button = push ? static_cast<QAbstractButton*>(push)
                                   : qobject_cast<QToolButton*>(watched);
    if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible()) return false;
    if (push && enterHasItsOwnMeaning(*push)) return false;
    // A held key presses once, as a held Space does.
    if (!key.isAutoRepeat()) button->click();
    return true;
}

}  // namespace orvanta
