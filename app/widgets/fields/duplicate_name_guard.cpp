/*
 * Holds a set of normalised names and compares the field's text with it. A finished load replaces
 * the set, and both that and a text change end in onText(), which calls the owner when the answer
 * flips. Focus entering the field starts a new load; focus leaving it on a duplicate is sent back.
 */
#include "duplicate_name_guard.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>

namespace orvanta {

DuplicateNameGuard::DuplicateNameGuard(QLineEdit* field, Loader loader,
                                       std::function<void()> onChanged, QObject* parent)
    : QObject(parent),
      field_(field),
      loader_(std::move(loader)),
      onChanged_(std::move(onChanged)) {}

QString DuplicateNameGuard::normalize(const QString& text) {
    // simplified() trims and makes every run of white space (QChar::isSpace: blanks, tabs, line
    // breaks, no-break and em spaces) one blank; toLower() does not depend on the locale.
    return text.simplified().toLower();
}

void DuplicateNameGuard::attach() {
    if (disposed_ || !field_) return;
    textConnection_ = connect(field_, &QLineEdit::textChanged, this, [this]() { onText(); });
    field_->installEventFilter(this);
    reload();
}

QCoro::Task<> DuplicateNameGuard::reload() {
    if (disposed_ || !loader_) co_return;
    // The guard may be deleted while the load is awaited, so this pointer is tested before a
    // member is touched again.
    QPointer<DuplicateNameGuard> self(this);
    // The loader is copied into this frame: it must outlive its task even when the guard goes.
    const Loader loader = loader_;
    QCoro::Task<QStringList> load = loader();
    const QStringList loaded = co_await std::move(load);
    if (!self || self->disposed_) co_return;
    QSet<QString> names;
    for (const QString& name : loaded) {
        const QString n = normalize(name);
        if (!n.isEmpty()) names.insert(n);
    }
    self->names_ = std::move(names);
    self->onText();
}

bool DuplicateNameGuard::isDuplicate() const {
    if (!field_) return false;
    const QString n = normalize(field_->text());
    return !n.isEmpty() && names_.contains(n);
}

void DuplicateNameGuard::onText() {
    const bool now = isDuplicate();
    if (now == duplicate_) return;
    // Stored before the call, so the owner already reads the new state from duplicate().
    duplicate_ = now;
    if (onChanged_) onChanged_();
}

bool DuplicateNameGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && !disposed_) {
        if (event->type() == QEvent::FocusIn) {
            reload();
        } else if (event->type() == QEvent::FocusOut && isDuplicate()) {
            QPointer<QLineEdit> field(field_);
            // The return waits until the focus change under way is over, then tests again, since
            // the text or the names may have changed meanwhile.
            QTimer::singleShot(0, this, [this, field]() {
                if (!disposed_ && field && isDuplicate()) field->setFocus(Qt::OtherFocusReason);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void DuplicateNameGuard::dispose() {
    // Never reset: a later attach() or reload() returns at once, and a pending load or focus
    // return does nothing.
    disposed_ = true;
    disconnect(textConnection_);
    if (field_) field_->removeEventFilter(this);
}

}  // namespace orvanta
