/*
 * Filters the key events of a text field and of its list, turning them into moves of the list's
 * current row or into the list's itemClicked signal. A key it wants comes twice: the
 * ShortcutOverride is accepted, then the KeyPress acts.
 */
#include "list_key_chooser.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

namespace orvanta {

void ListKeyChooser::attach(QLineEdit* field, QListWidget* list, EnterTakes enter) {
    // Nothing keeps the pointer: the list is the object's QObject parent and deletes it.
    new ListKeyChooser(field, list, enter);
}

ListKeyChooser::ListKeyChooser(QLineEdit* field, QListWidget* list, EnterTakes enter)
    : QObject(list), field_(field), list_(list), enter_(enter) {
    field_->installEventFilter(this);
    list_->installEventFilter(this);
    // Held in the field, the highlight is drawn as the current row without taking the focus.
    if (enter_ == EnterTakes::rowMovedTo) list_->setFocusPolicy(Qt::ClickFocus);
    connect(field_, &QLineEdit::textChanged, this, [this] { armed_ = false; });
}

bool ListKeyChooser::armed() const {
    return enter_ == EnterTakes::highlightedRow ? list_->currentItem() != nullptr : armed_;
}

bool ListKeyChooser::choose() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !list_->isVisible()) return false;
    Q_EMIT list_->itemClicked(item);
    return true;
}

bool ListKeyChooser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is dropped so that the keypad's Enter counts as a plain key; with Shift,
    // Ctrl or Alt held the key goes on to the widget.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods != Qt::NoModifier || !list_->isVisible() || list_->count() == 0) return false;
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    const bool ours = watched == field_ ? (k == Qt::Key_Down || k == Qt::Key_Up ||
                                           (enter && armed() && list_->currentItem()))
                                        : (enter || k == Qt::Key_Space);
    if (!ours) return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the press follows, here
        return true;
    }
    if (watched == list_ || enter) return choose();
    // Unarmed, the row counts as -1, so Down and Up both land on row 0. Armed on row 2 of 3, Down
    // stays at 2 and Up goes to 1: the ends do not wrap.
    const int row = armed() ? list_->currentRow() : -1;
    armed_ = true;
    const int last = list_->count() - 1;
    const int next = k == Qt::Key_Down ? (row < 0 ? 0 : std::min(row + 1, last))
                                       : (row <= 0 ? 0 : row - 1);
    list_->setCurrentRow(next);
    list_->scrollToItem(list_->item(next));
    return true;
}

}  // namespace orvanta
