/*
 * Keeps pages in a stack, shows the last one added and reports arrivals and departures through
 * pushed and popped. The waiting variants are built on popped: they suspend until their own page
 * leaves and hand back its result. Pages that leave are deleted later through the event loop, so a
 * page can close itself from its own code.
 */
#include "navigator_stack.h"

#include <qcoro/qcorosignal.h>
#include <QtCore/QPointer>

#include "app_routes.h"

namespace orvanta {

NavigatorStack::NavigatorStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void NavigatorStack::push(QWidget* page) {
    addWidget(page);
    showTop();
    Q_EMIT pushed(page);
}

// Ignores pops of other pages. A replaced page also emits popped, so pushReplacement() ends the
// wait too.
QCoro::Task<QVariant> NavigatorStack::pushAndWait(QWidget* page) {
    if (!page) co_return QVariant();
    QPointer<NavigatorStack> self(this);
    push(page);
    while (self) {
        auto [gone, result] = co_await qCoro(self.data(), &NavigatorStack::popped);
        if (gone == page) co_return result;
    }
    co_return QVariant();
}

QWidget* NavigatorStack::pushNamed(const QString& name, const QVariant& argument) {
    QWidget* page = buildRoute(name, argument);
    if (page) push(page);
    return page;
}

QCoro::Task<QVariant> NavigatorStack::pushNamedAndWait(const QString& name,
                                                       const QVariant& argument) {
    return pushAndWait(buildRoute(name, argument));
}

// The new page goes in before the old one leaves, so the stack is never empty in between.
void NavigatorStack::pushReplacement(QWidget* page, const QVariant& result) {
    QWidget* old = top();
    addWidget(page);
    showTop();
    Q_EMIT pushed(page);
    if (old) {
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
    // The guard may take its time, so afterwards the stack and page must still exist and the page
    // still be on top; otherwise another page would be closed.
    QPointer<NavigatorStack> self(this);
    QPointer<QWidget> page(top());
    if (auto* guard = dynamic_cast<PageCloseGuard*>(page.data())) {
        const bool agreed = co_await guard->mayClose();
        if (!agreed || !self || !page || self->top() != page) co_return false;
    }
    co_return self->pop();
}

void NavigatorStack::popToFirst() {
    while (count() > 1) removeTop(QVariant());
}

void NavigatorStack::removeTop(const QVariant& result) {
    QWidget* old = top();
    removeWidget(old);
    old->hide();
    old->deleteLater();
    showTop();
    // Emitted once the page below shows; old is still a valid pointer here.
    Q_EMIT popped(old, result);
}

void NavigatorStack::showTop() {
    if (count() == 0) return;
    setCurrentIndex(count() - 1);
}

NavigatorStack* NavigatorStack::of(const QWidget* widget) {
    // Starts at the parent, so a navigator asking about itself gets the one around it.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigatorStack*>(w)) return nav;
    return nullptr;
}

}  // namespace orvanta
