/*
 * Runs a stack of pages in a QStackedWidget and moves the keyboard focus along with the page on
 * top. On the way up, coverTop() saves the old page's focused control before the new page is
 * added, shown and focused. On the way down, removeTop() takes the page out, then shows and
 * focuses the one below. The awaiting calls rest on popped(), which carries a leaving page's
 * result to the PageLeft that waits for it.
 */
#include "navigation/navigator_stack.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>

#include <coroutine>
#include <memory>
#include <utility>

#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include "navigation/named_routes.h"
#include "widgets/fields/text_field_key_pass.h"

namespace orvanta {

namespace {

// Resumes its coroutine, from the event loop, once `page` has left `stack`, with the result it
// left with (none when the stack itself goes first). It listens directly: several pages may
// leave before control returns to the event loop, and each waiter must see its own page among
// them. (A queued signal wait would see only the first and then run on a finished frame.)
class PageLeft {
  public:
    PageLeft(NavigatorStack* stack, QWidget* page) : state_(std::make_shared<State>()) {
        const std::shared_ptr<State> state = state_;
        state->onPop = QObject::connect(
            stack, &NavigatorStack::popped, stack,
            [state, page](QWidget* gone, const QVariant& result) {
                if (gone == page) state->finish(result);
            },
            Qt::DirectConnection);
        // Once the stack is gone no popped() can come, so the waiter is released here with an
        // invalid result instead of hanging for good.
        state->onEnd = QObject::connect(stack, &QObject::destroyed, qApp,
                                        [state]() { state->finish(QVariant()); });
    }
    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(std::coroutine_handle<> waiter) { state_->waiter = waiter; }
    QVariant await_resume() const { return state_->result; }

  private:
    struct State {
        bool done = false;
        QVariant result;
        std::coroutine_handle<> waiter;
        QMetaObject::Connection onPop;
        QMetaObject::Connection onEnd;

        void finish(const QVariant& value) {
            if (done) return;
            done = true;
            result = value;
            QObject::disconnect(onPop);
            QObject::disconnect(onEnd);
            // The page may leave before anything awaits it, while push() is still running. The
            // result is then kept, and await_ready() lets the coroutine go on without suspending.
            if (!waiter) return;
            // popped() is emitted in the middle of stack work, for instance inside the loop of
            // popToFirst(). The zero timer lets that work finish before the coroutine runs code
            // that may change the stack again.
            const std::coroutine_handle<> h = std::exchange(waiter, {});
            QTimer::singleShot(0, qApp, [h]() { h.resume(); });
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace

NavigatorStack::NavigatorStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void NavigatorStack::push(QWidget* page) {
    // This must come while the old page is still current, because coverTop() works on top(). On an
    // empty stack there is no top page and it does nothing.
    coverTop();
    addWidget(page);
    showTop();
    focusTop(true);
    Q_EMIT pushed(page);
}

QCoro::Task<QVariant> NavigatorStack::pushAndWait(QWidget* page) {
    if (!page) co_return QVariant();
    // The listener is in place before the push, so a page that is popped by a slot of pushed() is
    // still noticed.
    PageLeft left(this, page);
    push(page);
    co_return co_await left;
}

QWidget* NavigatorStack::pushNamed(const QString& name, const QVariant& argument) {
    QWidget* page = buildRoute(name, argument);
    if (page) push(page);
    return page;
}

QCoro::Task<QVariant> NavigatorStack::pushNamedAndWait(const QString& name,
                                                       const QVariant& argument) {
    // Only the page pointer enters the coroutine, by value, so `name` and `argument` need not
    // outlive this call.
    return pushAndWait(buildRoute(name, argument));
}

// The new page goes on top before the old one is taken out, so the page below is never shown in
// between. With A, B and a new C the stack goes A B, A B C, A C. On an empty stack this is a plain
// push.
void NavigatorStack::pushReplacement(QWidget* page, const QVariant& result) {
    QWidget* old = top();
    coverTop();
    addWidget(page);
    showTop();
    focusTop(true);
    Q_EMIT pushed(page);
    if (old) {
        // coverTop() has just saved a focus for `old`. The map is keyed by address, so an entry
        // left behind could be taken for that of a later page created at the same address.
        focusOfCovered_.erase(old);
        removeWidget(old);
        old->hide();
        old->deleteLater();
        Q_EMIT popped(old, result);
    }
}

QWidget* NavigatorStack::pushReplacementNamed(const QString& name, const QVariant& argument,
                                              const QVariant& result) {
    QWidget* page = buildRoute(name, argument);
    if (page) pushReplacement(page, result);
    return page;
}

bool NavigatorStack::pop(const QVariant& result) {
    if (count() <= 1) return false;
    removeTop(result);
    return true;
}

QCoro::Task<bool> NavigatorStack::maybePop() {
    if (count() <= 1) co_return false;
    // The answer may take long, and the stack or the page may be destroyed meanwhile. These
    // pointers then turn null, where `this` would dangle.
    QPointer<NavigatorStack> self(this);
    QPointer<QWidget> page(top());
    if (auto* guard = dynamic_cast<PageCloseGuard*>(page.data())) {
        const bool agreed = co_await guard->mayClose();
        // `self` is tested before it is used. The last test protects a page that came on top
        // during the question: if B is asked and C is pushed before it agrees, C must not be
        // popped in its place.
        if (!agreed || !self || !page || self->top() != page) co_return false;
    }
    co_return self->pop();
}

// Pages leave from the top down, each with its own popped(): from A, B, C first C goes, then B.
// Each waiter gets an invalid result.
void NavigatorStack::popToFirst() {
    while (count() > 1) removeTop(QVariant());
}

void NavigatorStack::removeTop(const QVariant& result) {
    QWidget* old = top();
    focusOfCovered_.erase(old);
    removeWidget(old);
    // removeWidget() leaves the page a child of the stack, so it has to be hidden and deleted
    // explicitly. The delayed deletion keeps it valid for the slots of popped() and for a page
    // that closes itself from its own key handler.
    old->hide();
    old->deleteLater();
    showTop();
    focusTop(false);
    // Emitted last, so that slots find the page below already current and focused.
    Q_EMIT popped(old, result);
}

void NavigatorStack::coverTop() {
    QWidget* page = top();
    if (!page) return;
    // The page's last focused control, also while a dialog over the window has the keys.
    if (QWidget* last = page->focusWidget(); last && page->isAncestorOf(last))
        focusOfCovered_[page] = last;
    // Hiding a focused control would pass the focus on to whatever follows it in the Tab
    // chain, the new page's frame for one: the new page chooses instead.
    QWidget* focus = QApplication::focusWidget();
    if (focus && page->isAncestorOf(focus)) focus->clearFocus();
}

namespace {

// The page itself does not count, since a widget is not its own ancestor. isVisible() also needs
// visible parents, which is why showTop() has to run before focusTop().
bool takesFocusNow(const QWidget* w, const QWidget* page) {
    return w && page->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
           w->focusPolicy() != Qt::NoFocus;
}

}  // namespace

bool NavigatorStack::focusFirstField(QWidget* page) {
    if (!page) return false;
    QWidget* firstControl = nullptr;
    // The focus chain is a ring through the whole window. The walk ends when it is back at `page`,
    // and takesFocusNow() drops the controls outside it.
    for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        if (!takesFocusNow(w, page) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        const auto* edit = qobject_cast<const QLineEdit*>(w);
        // A read-only line edit is passed over as a text field but may still be the fallback. With
        // a button, a read-only edit and an editable one, the editable one is chosen; without it,
        // the button.
        if (TextFieldKeyPass::isTextField(w) && !(edit && edit->isReadOnly())) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (!firstControl) firstControl = w;
    }
    if (!firstControl) return false;
    firstControl->setFocus(Qt::TabFocusReason);
    return true;
}

void NavigatorStack::pageLoaded(QWidget* page) {
    NavigatorStack* nav = of(page);
    // A page outside any navigator is let through; one covered by another page must not pull the
    // focus away.
    if (!page || !page->isVisible() || (nav && nav->top() != page)) return;
    QWidget* focus = QApplication::focusWidget();
    const bool onControl = takesFocusNow(focus, page) && (focus->focusPolicy() & Qt::TabFocus) &&
                           !qobject_cast<QAbstractScrollArea*>(focus);
    if (!onControl) focusFirstField(page);
}

void NavigatorStack::focusTop(bool fresh) {
    QWidget* page = top();
    if (!page || !isVisible()) return;
    // The holder goes before a saved focus and before the page's first field.
    if (count() == 1 && rootFocus_) {
        rootFocus_->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (fresh) {
        // A page that chose a control of its own while it was built keeps it.
        if (takesFocusNow(focus, page) && (focus->focusPolicy() & Qt::TabFocus)) return;
    } else {
        const auto it = focusOfCovered_.find(page);
        QPointer<QWidget> remembered = it == focusOfCovered_.end() ? nullptr : it->second;
        // A saved focus is used once. `remembered` is a copy, so it outlives the erased entry, and
        // it is null when the control has been deleted, which leads on to the first field.
        focusOfCovered_.erase(page);
        if (takesFocusNow(remembered, page)) {
            remembered->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // The page itself takes the focus only when nothing inside can take it or has it, so that keys
    // such as Esc still reach the page.
    if (!focusFirstField(page) && !takesFocusNow(focus, page)) page->setFocus();
}

void NavigatorStack::showTop() {
    if (count() == 0) return;
    // A page just added is last but not yet current, and top() returns the current one.
    setCurrentIndex(count() - 1);
}

NavigatorStack* NavigatorStack::of(const QWidget* widget) {
    // The search starts at the parent, so a stack nested in another finds the outer one, not
    // itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigatorStack*>(w)) return nav;
    return nullptr;
}

bool NavigatorStack::popOnEscape(const QWidget* page, QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier ||
        event->isAutoRepeat())
        return false;
    NavigatorStack* nav = of(page);
    if (!nav || nav->depth() <= 1) return false;
    // The task is not awaited: it goes on by itself if the page's guard suspends it. The key
    // counts as handled even when the page then refuses to close.
    nav->maybePop();
    event->accept();
    return true;
}

}  // namespace orvanta
