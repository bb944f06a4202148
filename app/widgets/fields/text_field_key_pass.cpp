/*
 * An event filter on the whole application that catches key events bound for a text field and
 * walks up the field's parents to the first KeyClaimer that claims the key. The application object
 * must exist before the filter is built.
 */
#include "text_field_key_pass.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

namespace orvanta {

TextFieldKeyPass::TextFieldKeyPass(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

TextFieldKeyPass::~TextFieldKeyPass() {
    // instance() is null once the application object is gone, and then there is no filter to
    // remove.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool TextFieldKeyPass::isTextField(const QWidget* w) {
    if (!w) return false;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w))
        return true;
    const auto* combo = qobject_cast<const QComboBox*>(w);
    return combo && combo->isEditable();
}

bool TextFieldKeyPass::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* field = qobject_cast<QWidget*>(watched);
    // A text edit's key events arrive at its viewport's owner; a combo's at its line edit.
    if (!isTextField(field)) return false;
    const auto& key = static_cast<const QKeyEvent&>(*event);
    QWidget* claimant = nullptr;
    for (QWidget* w = field->parentWidget(); w && !claimant; w = w->parentWidget()) {
        if (const auto* claimer = dynamic_cast<const KeyClaimer*>(w)) {
            if (claimer->claimsKey(key)) {
                if (claimer->servesKeysInField()) return false;  // its filter on the field acts
                claimant = w;
            }
        }
        // Tested after the claim, so the window itself is still asked, but a dialog's parent
        // window beyond it is not.
        if (w->isWindow()) break;
    }
    if (!claimant) return false;
    if (event->type() == QEvent::ShortcutOverride) return false;  // the press follows
    // The copy runs through this same filter again, and isTextField() lets it pass when the
    // claimant is no text field. The result is true whether or not the claimant accepted the copy,
    // so the field does not get a claimed press as well.
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.nativeScanCode(),
                   key.nativeVirtualKey(), key.nativeModifiers(), key.text(), key.isAutoRepeat(),
                   static_cast<quint16>(key.count()));
    QCoreApplication::sendEvent(claimant, &copy);
    return true;
}

}  // namespace orvanta
