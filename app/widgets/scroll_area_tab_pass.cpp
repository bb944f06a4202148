#include "widgets/scroll_area_tab_pass.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QScrollArea>

namespace orvanta {

namespace {

// Whether Tab would stop at `w`: shown, enabled, taking Tab and not handing its focus on.
bool isTabStop(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

// The first Tab stop inside the area's widget; none when the area holds only texts.
bool holdsControl(const QScrollArea& area) {
    const QWidget* body = area.widget();
    if (!body) return false;
    for (const QWidget* w : body->findChildren<QWidget*>())
        if (isTabStop(w)) return true;
    return false;
}

// The next Tab stop after `from` in its window's focus chain, forwards or backwards.
QWidget* nextStop(QWidget* from, bool forwards) {
    QWidget* w = from;
    for (int guard = 0; guard < 2000; ++guard) {
        w = forwards ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return nullptr;
        if (w->window() == from->window() && isTabStop(w) &&
            !qobject_cast<QScrollArea*>(w))
            return w;
    }
    return nullptr;
}

}  // namespace

bool ScrollAreaTabPass::passesOver(const QWidget* w) {
    const auto* area = qobject_cast<const QScrollArea*>(w);
    return area && holdsControl(*area);
}

ScrollAreaTabPass::ScrollAreaTabPass(QObject* parent) : QObject(parent) {
    QCoreApplication::instance()->installEventFilter(this);
}

ScrollAreaTabPass::~ScrollAreaTabPass() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool ScrollAreaTabPass::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent&>(*event).key();
        tabKeyDown_ = key == Qt::Key_Tab || key == Qt::Key_Backtab;
        return false;
    }
    if (event->type() == QEvent::KeyRelease) {
        tabKeyDown_ = false;
        return false;
    }
    if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) return false;
    const auto reason = static_cast<const QFocusEvent&>(*event).reason();
    auto* widget = static_cast<QWidget*>(watched);
    if (auto* area = qobject_cast<QScrollArea*>(widget)) {
        // Only a Tab the user pressed: a page that gives its area the focus itself (a viewed
        // voucher with nothing to edit) keeps it there.
        if (tabKeyDown_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) &&
            holdsControl(*area)) {
            if (QWidget* next = nextStop(area, reason == Qt::TabFocusReason))
                next->setFocus(reason);
        }
        return false;
    }
    // A control reached by the keys (Tab, or a page moving its focus itself, as a grid does from
    // cell to cell) is scrolled into sight in every area around it, the innermost first.
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason &&
        reason != Qt::OtherFocusReason && reason != Qt::ShortcutFocusReason)
        return false;
    // The whole control, not only its cursor as QScrollArea::ensureWidgetVisible would for a
    // text field.
    for (QWidget* p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget)) continue;
        const QRect r(widget->mapTo(area->widget(), QPoint(0, 0)), widget->size());
        area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 8,
                            r.height() / 2 + 8);
    }
    return false;
}

}  // namespace orvanta
