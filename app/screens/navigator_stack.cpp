#include "navigator_stack.h"

namespace orvanta {

NavigatorStack::NavigatorStack(QWidget* parent) : QStackedWidget(parent) {
    setObjectName(QStringLiteral("navigator"));
}

void NavigatorStack::push(QWidget* page) {
    addWidget(page);
    showTop();
}

void NavigatorStack::pushReplacement(QWidget* page) {
    QWidget* old = top();
    addWidget(page);
    showTop();
    if (old) {
        removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

bool NavigatorStack::pop() {
    if (count() <= 1) return false;
    QWidget* old = top();
    removeWidget(old);
    old->hide();
    old->deleteLater();
    showTop();
    return true;
}

void NavigatorStack::showTop() {
    if (count() == 0) return;
    setCurrentIndex(count() - 1);
}

NavigatorStack* NavigatorStack::of(const QWidget* widget) {
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<NavigatorStack*>(w)) return nav;
    return nullptr;
}

}  // namespace orvanta
